#pragma once
// The game's 14 languages and the choice of one from a list of language tags.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace icx::lang {

struct LanguageInfo {
  std::string_view code;
  std::string_view english;
  std::string_view native;
  std::string_view script;  // decides fonts and layout
  bool rtl = false;
};

// In the order of the language screen.
std::span<const LanguageInfo> languages();
// Null when the code is not one of the table's (exact, lower-case codes).
const LanguageInfo* languageInfo(std::string_view code);
bool isSupported(std::string_view code);

// The first entry whose primary subtag (before the first '-' or '_', trimmed, lower case) is a
// supported code; "en" when none is.
std::string pickLanguage(const std::vector<std::string>& tags);

// Marks an English text for extraction; no effect at run time.
constexpr std::string_view marker(std::string_view text) { return text; }

}  // namespace icx::lang
