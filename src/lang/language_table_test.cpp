/*
 * Checks the language table's order and fields and its exact-code lookup, then `pickLanguage`'s
 * choice over lists of tags. It also checks the native back-end's basic plural rules and grapheme
 * clusters. Each table-driven test streams its case into the failure message, so the broken row is
 * named.
 */
#include "lang/language_table.h"

#include <gtest/gtest.h>

#include "lang/locale_services.h"

namespace icx::lang {
namespace {

TEST(LanguageTable, FourteenLanguagesInOrderArabicRightToLeft) {
  std::string codes;
  for (const auto& l : languages()) {
    codes += std::string(l.code) + " ";
    // rtl must hold for Arabic and for no other entry.
    EXPECT_EQ(l.rtl, l.code == "ar") << l.code;
  }
  EXPECT_EQ(codes, "da de en es fr pt sv ru ar hi bn zh ja ko ");
  ASSERT_NE(languageInfo("ru"), nullptr);
  EXPECT_EQ(languageInfo("ru")->script, "cyrillic");
  EXPECT_EQ(languageInfo("ja")->script, "han");
  EXPECT_EQ(languageInfo("de")->native, "Deutsch");
  // Lookup is exact, so an upper-case code and a full tag such as "pt-BR" are both unknown.
  EXPECT_EQ(languageInfo("DE"), nullptr);
  EXPECT_FALSE(isSupported("pt-BR"));
  EXPECT_EQ(marker("KEEP"), "KEEP");
}

TEST(LanguageTable, PickLanguage) {
  struct Case {
    std::vector<std::string> tags;
    const char* picked;
  };
  // The first tag whose primary subtag is supported wins ("pt-BR" gives "pt"); unknown subtags
  // such as "nb" are skipped, and an empty list or empty tags fall through to "en".
  const Case cases[] = {
      {{"pt-BR", "pt", "en-US"}, "pt"},
      {{"xx-YY", "tlh"}, "en"},
      {{}, "en"},
      {{"", "zh-Hans-CN"}, "zh"},
      {{" DE_at.UTF-8"}, "de"},
      {{"EN"}, "en"},
      {{"nb-NO", "sv"}, "sv"},
      {{"ar_EG", "fr"}, "ar"},
  };
  for (const auto& c : cases) EXPECT_EQ(pickLanguage(c.tags), c.picked) << ::testing::PrintToString(c.tags);
}

TEST(LocaleServices, BasicPluralRules) {
  struct Case {
    const char* code;
    double n;
    const char* category;
  };
  // Traced values: ru 11 is "many" because i % 100 == 11, and ru -2 is "few" because select uses
  // the absolute value. For ar, 110 has remainder 10 ("few") and 100 has remainder 0 ("other"). fr
  // 1.5 is "one" through its integer part 1, and hi 0 is "one" because 0 <= 1.
  const Case cases[] = {
      {"en", 1, "one"},   {"en", 0, "other"},  {"en", 1.5, "other"}, {"de", 2, "other"},
      {"fr", 0, "one"},   {"fr", 1.5, "one"},  {"fr", 2, "other"},   {"pt", 1, "one"},
      {"ru", 1, "one"},   {"ru", 21, "one"},   {"ru", 11, "many"},   {"ru", 3, "few"},
      {"ru", 13, "many"}, {"ru", 24, "few"},   {"ru", 5, "many"},    {"ru", 1.5, "other"},
      {"ar", 0, "zero"},  {"ar", 1, "one"},    {"ar", 2, "two"},     {"ar", 3, "few"},
      {"ar", 110, "few"}, {"ar", 11, "many"},  {"ar", 100, "other"}, {"hi", 0, "one"},
      {"ja", 1, "other"}, {"ru", -2, "few"},
  };
  for (const auto& c : cases) EXPECT_EQ(basicPluralRules(c.code)->select(c.n), c.category) << c.code << " " << c.n;
  EXPECT_EQ(basicPluralRules("xx"), nullptr);
}

TEST(LocaleServices, BasicGraphemes) {
  struct Case {
    std::string text;
    std::vector<std::string> clusters;
  };
  // The virama and the vowel sign attach to the letter before them, but no conjunct rule joins the
  // Hindi syllables. Four regional indicators pair into two flags, and a leading combining mark
  // stands alone because nothing precedes it.
  const Case cases[] = {
      {"ab", {"a", "b"}},
      {"e\u0301x", {"e\u0301", "x"}},
      {"\u0928\u092E\u0938\u094D\u0924\u0947", {"\u0928", "\u092E", "\u0938\u094D", "\u0924\u0947"}},  // Hindi
      {"\U0001F469\u200D\U0001F4BB!", {"\U0001F469\u200D\U0001F4BB", "!"}},
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},
      {"\r\n", {"\r\n"}},
      {"\u0301a", {"\u0301", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(basicGraphemes(c.text), c.clusters) << c.text;
}

}  // namespace
}  // namespace icx::lang
