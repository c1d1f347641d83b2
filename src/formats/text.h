#pragma once
// Small text helpers shared by the format layer.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace icx::formats {

// ASCII upper case (file names compare in upper case; other characters are kept as they are).
std::string upperAscii(std::string_view s);
bool endsWithNoCase(std::string_view s, std::string_view suffix);
// Each byte as the character of the same code (Latin-1), encoded as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
// The bytes as UTF-8 with every invalid sequence replaced by U+FFFD (like a decoder that does not
// throw), so names can always be shown and written as JSON.
std::string sanitizeUtf8(std::string_view bytes);
// Replaces every "{key}" in a template by its value.
std::string fillTemplate(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace icx::formats
