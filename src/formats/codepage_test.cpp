/*
 * Tests the code page 437 conversion in both directions, and fontCode, on chosen bytes. It also
 * checks that all 256 bytes become distinct characters that come back unchanged. Characters
 * outside the code page and invalid UTF-8 must become '?'. It also covers the UTF-8 helpers
 * utf16Length and lowerCase.
 */
#include "formats/codepage.h"

#include <gtest/gtest.h>

#include "formats/utf8.h"

namespace icx::formats {
namespace {

TEST(CodePage, KnownBytesBothWays) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},          {0x81, "\u00FC"},  // u with diaeresis
      {0x80, "\u00C7"},     {0x9E, "\u20A7"},  {0x9F, "\u0192"},  {0xA8, "\u00BF"},  {0xB0, "\u2591"},
      {0xC5, "\u253C"},     {0xDB, "\u2588"},  {0xE1, "\u00DF"},  {0xE6, "\u00B5"},  {0xEA, "\u03A9"},
      {0xF8, "\u00B0"},     {0xFE, "\u25A0"},  {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    std::string byte(1, char(c.byte));
    EXPECT_EQ(fromCodePage(byte), c.utf8) << int(c.byte);
    EXPECT_EQ(toCodePage(c.utf8), byte) << int(c.byte);
    size_t pos = 0;
    // nextCodePoint decodes the first character of the UTF-8 text, and fontCode must map that
    // character back to the original byte.
    EXPECT_EQ(fontCode(nextCodePoint(c.utf8, pos)), c.byte);
  }
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  std::string text = fromCodePage(all);
  EXPECT_EQ(toCodePage(text), all);
  // 256 distinct characters: no two bytes share one.
  size_t pos = 0, n = 0;
  while (pos < text.size()) nextCodePoint(text, pos), ++n;
  // Counting the code points checks that each byte became exactly one character.
  EXPECT_EQ(n, 256u);
}

TEST(CodePage, CharactersOutsideBecomeQuestionMarks) {
  EXPECT_EQ(toCodePage("5 \u20AC"), "5 ?");            // euro sign
  EXPECT_EQ(toCodePage("\U0001F600!"), "?!");          // one character above U+FFFF: one '?'
  EXPECT_EQ(toCodePage("a\xFF" "b\xC3"), "a?b?");      // invalid and truncated UTF-8
  EXPECT_EQ(toCodePage("\u0416"), "?");                // Cyrillic
  EXPECT_EQ(fontCode(U'\u20AC'), -1);
  EXPECT_EQ(fontCode(U'\U0001F600'), -1);
  EXPECT_EQ(fontCode(U'\n'), 10);
}

TEST(Utf8, LengthInUtf16UnitsAndLowerCase) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  // The first two characters take one UTF-16 unit each and the one above U+FFFF takes a surrogate
  // pair, so the length is 4.
  EXPECT_EQ(utf16Length("\u00FC\u0939\U0001F600"), 4u);
  // Each invalid byte counts as one unit.
  EXPECT_EQ(utf16Length("\xFF\xFE"), 2u);
  EXPECT_EQ(lowerCase("JAGUAR \u00C4\u0178\u0416\u0401\u03A3"), "jaguar \u00E4\u00FF\u0436\u0451\u03C3");
  EXPECT_EQ(lowerCase("\u00D7"), "\u00D7");  // the multiplication sign has no lower case
}

}  // namespace
}  // namespace icx::formats
