#pragma once
// Where a reader sends a note about data it repairs rather than rejects (an oversized sprite, say).
// The format library does not depend on the platform layer and keeps no sink of its own: the caller
// passes one (the asset store routes it to the app's logger); an empty sink drops the note. Notes
// carry their area prefix ("[engine] ...").
#include <functional>
#include <string_view>

namespace icx::formats {

using LogSink = std::function<void(std::string_view)>;

}  // namespace icx::formats
