/*
 * Supplies fallback plural rules, fallback grapheme segmentation and the native back-end built on
 * them. `basicPluralRules` picks one plain rule function per language code and wraps it in
 * FunctionRules, which reduces the number to its absolute value, a whole flag and an integer part
 * before the rule sees it. `basicGraphemes` walks the code points once and attaches each to the
 * previous cluster when it extends it, follows a zero-width joiner, completes CR LF or completes a
 * regional-indicator pair. NativeLocaleServices hands these out only while its test flags allow,
 * so tests can act as a platform without them.
 */
#include "lang/locale_services.h"

#include <cmath>

#include "formats/utf8.h"
#include "lang/language_table.h"

namespace icx::lang {

namespace {

using Rule = std::string (*)(double n, bool whole, long long i);

class FunctionRules : public PluralRules {
 public:
  explicit FunctionRules(Rule rule) : rule_(rule) {}
  std::string select(double n) const override {
    // NaN and the infinities always select "other".
    if (!std::isfinite(n)) return "other";
    // The sign is dropped before any rule runs, so -2 is treated as 2.
    double a = std::fabs(n);
    bool whole = a == std::floor(a);
    // The integer part is computed only below 9e15; larger values reach the rule with i = 0.
    long long i = a < 9e15 ? (long long)a : 0;
    return rule_(a, whole, i);
  }

 private:
  Rule rule_;
};

// Only exactly 1 is "one"; 0 and 1.5 are "other".
std::string oneIfOne(double n, bool, long long) { return n == 1 ? "one" : "other"; }
// Integer part 0 or 1, so 0, 1 and 1.5 are all "one".
std::string oneBelowTwo(double, bool, long long i) { return i == 0 || i == 1 ? "one" : "other"; }
// Every value up to 1, including 0 and 0.5, is "one".
std::string oneUpToOne(double n, bool, long long) { return n <= 1 ? "one" : "other"; }
std::string onlyOther(double, bool, long long) { return "other"; }
// Fractions are "other". For whole numbers, 21 gives d = 1 and h = 21, so "one"; 24 gives "few";
// 11, 13 and 5 give "many".
std::string russian(double, bool whole, long long i) {
  if (!whole) return "other";
  long long d = i % 10, h = i % 100;
  if (d == 1 && h != 11) return "one";
  if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return "few";
  return "many";
}
// 103 has h = 3, so "few"; 111 has h = 11, so "many"; 100 and 200 have h = 0, so "other";
// fractions are always "other".
std::string arabic(double n, bool whole, long long i) {
  if (!whole) return "other";
  if (n == 0) return "zero";
  if (n == 1) return "one";
  if (n == 2) return "two";
  long long h = i % 100;
  if (h >= 3 && h <= 10) return "few";
  if (h >= 11 && h <= 99) return "many";
  return "other";
}

bool inRange(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

// Characters that attach to the one before them.
bool isExtend(char32_t c) {
  // A fixed list of ranges; any code point outside it starts a new cluster unless another join
  // case applies.
  return inRange(c, 0x300, 0x36F) || inRange(c, 0x483, 0x489) || inRange(c, 0x591, 0x5BD) ||
         inRange(c, 0x610, 0x61A) || inRange(c, 0x64B, 0x65F) || c == 0x670 || inRange(c, 0x6D6, 0x6DC) ||
         inRange(c, 0x6DF, 0x6E4) || inRange(c, 0x6E7, 0x6E8) || inRange(c, 0x6EA, 0x6ED) ||
         inRange(c, 0x900, 0x903) || inRange(c, 0x93A, 0x93C) || inRange(c, 0x93E, 0x94F) ||
         inRange(c, 0x951, 0x957) || inRange(c, 0x962, 0x963) || inRange(c, 0x981, 0x983) || c == 0x9BC ||
         inRange(c, 0x9BE, 0x9C4) || inRange(c, 0x9C7, 0x9C8) || inRange(c, 0x9CB, 0x9CD) || c == 0x9D7 ||
         inRange(c, 0x9E2, 0x9E3) || inRange(c, 0x3099, 0x309A) || c == 0x200C || c == 0x200D ||
         inRange(c, 0x20D0, 0x20FF) || inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F) ||
         inRange(c, 0x1F3FB, 0x1F3FF) || inRange(c, 0xE0020, 0xE007F) || inRange(c, 0xE0100, 0xE01EF);
}
bool isRegionalIndicator(char32_t c) { return inRange(c, 0x1F1E6, 0x1F1FF); }

}  // namespace

std::unique_ptr<PluralRules> basicPluralRules(const std::string& code) {
  Rule rule = nullptr;
  if (code == "en" || code == "de" || code == "da" || code == "es" || code == "sv") rule = oneIfOne;
  else if (code == "fr" || code == "pt") rule = oneBelowTwo;
  else if (code == "hi" || code == "bn") rule = oneUpToOne;
  else if (code == "zh" || code == "ja" || code == "ko") rule = onlyOther;
  else if (code == "ru") rule = russian;
  else if (code == "ar") rule = arabic;
  if (!rule) return nullptr;
  return std::make_unique<FunctionRules>(rule);
}

std::vector<std::string> basicGraphemes(std::string_view text) {
  std::vector<std::string> out;
  char32_t prev = 0;
  int regional = 0;  // regional indicators in the current cluster
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t c = formats::nextCodePoint(text, pos);
    // A join needs an existing cluster, so a mark at the very start becomes its own cluster.
    bool join = !out.empty() &&
                (isExtend(c) || prev == 0x200D || (prev == '\r' && c == '\n') ||
                 (isRegionalIndicator(c) && isRegionalIndicator(prev) && regional == 1));
    if (join) {
      out.back().append(text.substr(start, pos - start));
      regional += isRegionalIndicator(c) ? 1 : 0;
    } else {
      out.emplace_back(text.substr(start, pos - start));
      // The indicator count restarts with each new cluster.
      regional = isRegionalIndicator(c) ? 1 : 0;
    }
    prev = c;
  }
  return out;
}

std::unique_ptr<PluralRules> NativeLocaleServices::pluralRules(const std::string& code) {
  // With hasPluralRules off, this returns null, as if the platform had no rules.
  return hasPluralRules ? basicPluralRules(code) : nullptr;
}

std::optional<std::vector<std::string>> NativeLocaleServices::graphemes(std::string_view text) {
  if (!hasSegmenter) return std::nullopt;
  return basicGraphemes(text);
}

std::optional<std::string> NativeLocaleServices::displayName(const std::string& code, const std::string& inLanguage) {
  const LanguageInfo* info = languageInfo(code);
  if (!info) return std::nullopt;
  if (inLanguage == "en") return std::string(info->english);
  // Only English names in English and native names in the language itself are known; any other
  // pair gives nothing.
  if (inLanguage == code) return std::string(info->native);
  return std::nullopt;
}

}  // namespace icx::lang
