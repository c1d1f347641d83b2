#pragma once
// Logging. Messages carry their bracketed area prefix themselves ("[engine] frame failed: ..."); the logger only routes them (standard error natively, the page console
// through the web glue, a list in tests).
#include <string>
#include <string_view>
#include <vector>

namespace icx::platform {

enum class LogLevel { INFO, WARN, ERROR };

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void write(LogLevel level, std::string_view text) = 0;

  void info(std::string_view text) { write(LogLevel::INFO, text); }
  void warn(std::string_view text) { write(LogLevel::WARN, text); }
  void error(std::string_view text) { write(LogLevel::ERROR, text); }
};

// One line per message on standard error.
class StderrLogger : public Logger {
 public:
  void write(LogLevel level, std::string_view text) override;
};

// Keeps every message (tests).
class MemoryLogger : public Logger {
 public:
  struct Entry {
    LogLevel level;
    std::string text;
  };
  void write(LogLevel level, std::string_view text) override { entries.push_back({level, std::string(text)}); }
  std::vector<Entry> entries;
};

// The process-wide default (a `StderrLogger`) for code that was given no logger.
Logger& defaultLogger();

}  // namespace icx::platform
