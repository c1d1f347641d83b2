/*
 * Decodes and encodes UTF-8 one code point at a time and builds length and lower-case helpers on
 * the decoder. Malformed input maps to U+FFFD instead of failing, and the decoder advances at
 * least one byte per call, so the loops in utf16Length and lowerCase always finish.
 */
#include "formats/utf8.h"

#include <cstdint>

namespace icx::formats {

char32_t nextCodePoint(std::string_view s, size_t& pos) {
  auto c = uint8_t(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  size_t n = 0;
  char32_t cp = 0;
  // C0 and C1 are excluded because they could only start overlong two-byte forms; leads above F4
  // would exceed U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3;
    cp = c & 0x07;
  } else {
    ++pos;
    return kReplacementChar;
  }
  // The bytes from pos on must number more than n: a lone E2 as the last byte (1 <= 2) yields
  // U+FFFD.
  if (s.size() - pos <= n) {
    ++pos;
    return kReplacementChar;
  }
  for (size_t k = 1; k <= n; ++k) {
    auto b = uint8_t(s[pos + k]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacementChar;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
    ++pos;
    return kReplacementChar;
  }
  pos += n + 1;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

size_t utf16Length(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size();) n += nextCodePoint(text, pos) > 0xFFFF ? 2 : 1;
  return n;
}

char32_t lowerCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // 0xD7, the multiplication sign, has no lower case; 0xDF is outside the range and kept.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) appendUtf8(out, lowerCase(nextCodePoint(text, pos)));
  return out;
}

}  // namespace icx::formats
