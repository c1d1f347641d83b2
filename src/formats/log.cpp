/*
 * Keeps one process-wide sink; logLine hands text to it, or prints it to stderr with a newline
 * when the sink is empty. setLogSink returns the previous sink so a caller can restore it.
 */
#include "formats/log.h"

#include <cstdio>
#include <utility>

namespace icx::formats {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

void logLine(std::string_view text) {
  if (sink()) return sink()(text);
  std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

}  // namespace icx::formats
