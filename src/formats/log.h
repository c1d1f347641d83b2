#pragma once
// The format layer's log line for data it repairs rather than rejects (an oversized sprite, say).
// The format library does not depend on the platform layer: the app points the sink at its logger;
// without a sink lines go to standard error. Lines carry their area prefix ("[engine] ...").
#include <functional>
#include <string_view>

namespace icx::formats {

using LogSink = std::function<void(std::string_view)>;
// Replaces the sink (an empty function restores standard error); returns the previous one.
LogSink setLogSink(LogSink sink);
void logLine(std::string_view text);

}  // namespace icx::formats
