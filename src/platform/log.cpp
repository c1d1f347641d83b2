/*
 * Writes each message as one line on standard error and provides one process-wide logger for code
 * given none.
 */
#include "platform/log.h"

#include <cstdio>

namespace icx::platform {

void StderrLogger::write(LogLevel, std::string_view text) {
  // The precision argument prints exactly the view's characters, so the text needs no terminating
  // null; the level is not printed.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

Logger& defaultLogger() {
  // A function-local static: created on the first call and the same object for every later call.
  static StderrLogger logger;
  return logger;
}

}  // namespace icx::platform
