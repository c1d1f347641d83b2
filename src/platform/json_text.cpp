/*
 * Runs a bracket-counting scan before handing text to nlohmann-json, so text nested deeper than
 * the limit is refused without being parsed.
 */
#include "platform/json_text.h"

namespace icx::platform {

bool jsonDepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;  // skip the escaped character
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      // Closing brackets may take the depth below zero on unbalanced text; only openings are
      // checked, so "]]]][" passes a limit of 1.
      --depth;
    }
  }
  return true;
}

nlohmann::json parseJson(std::string_view text, int maxDepth) {
  if (!jsonDepthWithin(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  // With exceptions off, text that is not JSON yields a discarded value instead of throwing.
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace icx::platform
