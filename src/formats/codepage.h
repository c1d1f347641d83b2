#pragma once
// Code page 437, the character set of every text stored in the data files. In memory the game's
// texts are UTF-8; file bytes are converted when read and converted back when written.
#include <string>
#include <string_view>

namespace icx::formats {

// Bytes 0 … 127 as ASCII, 128 … 255 as the upper half of code page 437, encoded as UTF-8.
std::string fromCodePage(std::string_view bytes);
// The reverse; a character without a byte in the code page (and an invalid UTF-8 byte) becomes '?'.
std::string toCodePage(std::string_view text);
// The character's byte in the code page (its glyph in the classic fonts), −1 when it has none.
int fontCode(char32_t c);

}  // namespace icx::formats
