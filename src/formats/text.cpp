#include "formats/text.h"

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
  return upperAscii(s.substr(s.size() - suffix.size())) == upperAscii(suffix);
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = uint8_t(ch);
    if (c < 0x80) {
      r += char(c);
    } else {
      r += char(0xC0 | (c >> 6));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

std::string sanitizeUtf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  size_t i = 0;
  auto cont = [&](size_t k) { return k < s.size() && (uint8_t(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    auto c = uint8_t(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      r += char(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    }
    bool ok = n > 0;
    for (size_t k = 1; ok && k <= n; ++k) {
      if (!cont(i + k)) ok = false;
      else cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    }
    if (ok && ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (ok) {
      r.append(s.substr(i, n + 1));
      i += n + 1;
    } else {
      r += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return r;
}

std::string fillTemplate(std::string_view text,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string r;
  size_t i = 0;
  while (i < text.size()) {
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
