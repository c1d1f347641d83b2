/*
 * Holds the fixed language table in the order of the language screen and looks codes up in it by
 * exact match. `pickLanguage` reduces each tag to its primary subtag and returns the first one the
 * table holds, with English as the fallback.
 */
#include "lang/language_table.h"

#include <array>

namespace icx::lang {

namespace {
// Only Arabic sets rtl; every other entry keeps the default false.
constexpr std::array<LanguageInfo, 14> kLanguages = {{
    {"da", "Danish", "Dansk", "latin"},
    {"de", "German", "Deutsch", "latin"},
    {"en", "English", "English", "latin"},
    {"es", "Spanish", "Espa\u00F1ol", "latin"},
    {"fr", "French", "Fran\u00E7ais", "latin"},
    {"pt", "Portuguese", "Portugu\u00EAs", "latin"},
    {"sv", "Swedish", "Svenska", "latin"},
    {"ru", "Russian", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439", "cyrillic"},
    {"ar", "Arabic", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "arabic", true},
    {"hi", "Hindi", "\u0939\u093F\u0928\u094D\u0926\u0940", "devanagari"},
    {"bn", "Bengali", "\u09AC\u09BE\u0982\u09B2\u09BE", "bengali"},
    {"zh", "Chinese", "\u7B80\u4F53\u4E2D\u6587", "han"},
    {"ja", "Japanese", "\u65E5\u672C\u8A9E", "han"},
    {"ko", "Korean", "\uD55C\uAD6D\uC5B4", "hangul"},
}};

// Covers the space character and tab through carriage return (tab, newline, vertical tab, form
// feed, CR).
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::span<const LanguageInfo> languages() { return kLanguages; }

const LanguageInfo* languageInfo(std::string_view code) {
  // A linear scan with a case-sensitive comparison, so "DE" gives null.
  for (const auto& l : kLanguages)
    if (l.code == code) return &l;
  return nullptr;
}

bool isSupported(std::string_view code) { return languageInfo(code) != nullptr; }

std::string pickLanguage(const std::vector<std::string>& tags) {
  for (const auto& tag : tags) {
    std::string_view t = tag;
    // Cutting before the first '-' or '_' and then trimming turns " DE_at.UTF-8" into "DE"; an
    // empty tag ends up empty and is skipped because no code matches it.
    t = t.substr(0, t.find_first_of("-_"));
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    std::string primary(t);
    for (char& c : primary)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (isSupported(primary)) return primary;
  }
  return "en";
}

}  // namespace icx::lang
