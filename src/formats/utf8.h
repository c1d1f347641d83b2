#pragma once
// UTF-8 decoding and encoding for the game's texts (std::string holds UTF-8 outside the data
// files). Invalid input never fails: each bad byte reads as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace icx::formats {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The code point at `pos`, advancing `pos` past it. An invalid or truncated sequence, an overlong
// form or a surrogate yields U+FFFD and advances by one byte. `pos` must be < text.size().
char32_t nextCodePoint(std::string_view text, size_t& pos);

void appendUtf8(std::string& out, char32_t cp);

// The length in UTF-16 code units, the measure the page's text functions use (characters above
// U+FFFF count 2).
size_t utf16Length(std::string_view text);

// Lower case for the scripts the game's names use (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic); other characters are kept.
char32_t lowerCase(char32_t c);
std::string lowerCase(std::string_view text);

}  // namespace icx::formats
