/*
 * Small text helpers for the format layer: ASCII upper-casing and a case-blind suffix test built
 * on it, Latin-1 and lenient UTF-8 re-encoding through appendUtf8 and nextCodePoint, and a "{key}"
 * template filler.
 */
#include "formats/text.h"
#include "formats/utf8.h"

#include <cstdint>

namespace icx::formats {

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (suffix.size() > s.size()) return false;
  // Both sides are upper-cased, so "arena.bk" ends with ".BK".
  return upperAscii(s.substr(s.size() - suffix.size())) == upperAscii(suffix);
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size());
  for (char ch : bytes) appendUtf8(r, char32_t(uint8_t(ch)));
  return r;
}

std::string sanitizeUtf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  // Each call to nextCodePoint moves pos forward, which ends the loop.
  for (size_t pos = 0; pos < s.size();) appendUtf8(r, nextCodePoint(s, pos));
  return r;
}

std::string fillTemplate(std::string_view text,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string r;
  size_t i = 0;
  while (i < text.size()) {
    // An unknown key, or a '{' without a later '}', copies just the '{' and rescans from the next
    // character. With a → 1, "{x{a}}" gives "{x1}". The first matching pair wins when a key
    // appears twice.
    if (text[i] == '{') {
      size_t close = text.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view key = text.substr(i + 1, close - i - 1);
        bool done = false;
        for (const auto& [k, v] : values) {
          if (k == key) {
            r += v;
            i = close + 1;
            done = true;
            break;
          }
        }
        if (done) continue;
      }
    }
    r += text[i++];
  }
  return r;
}

}  // namespace icx::formats
