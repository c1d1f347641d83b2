#pragma once
// The host's command layer: the page calls a command by name with a JSON object of named arguments
// (or, for "save_file", a raw byte body and headers) and gets one answer, a JSON result or an error
// text. The layer picks the handler by exact name, checks the arguments and refuses what does not fit
// with its own error; the shell only moves requests and answers between the web view and here.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostcore/services.h"

namespace icx::host {

// The answer of a failed command: its message is the text the page's call rejects with.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an environment variable; nothing when unset. Tests pass their own.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment processEnvironment();

struct CommandRequest {
  std::string name;
  nlohmann::json args;                          // an object of named arguments, or null for none
  std::optional<std::vector<uint8_t>> body;     // the raw body, when the call carried one
  std::map<std::string, std::string> headers;   // names lower-cased
  std::string window;                           // the label of the calling page's window
};

// A command's answer: exactly one of result / error (error empty on success).
using Answer = std::function<void(const nlohmann::json& result, const std::string& error)>;

// The shell's operations on its windows, by label. A window that is not there throws CommandError.
class Windows {
 public:
  virtual ~Windows() = default;
  // Asks the window system for fullscreen (or leaves it); `settled` gets the window's real state once
  // the window system has answered, or has kept it waiting too long.
  virtual void setFullscreen(const std::string& window, bool on, std::function<void(bool state)> settled) = 0;
  virtual bool isFullscreen(const std::string& window) = 0;
  virtual void close(const std::string& window) = 0;
};

// Named arguments of one call, each taken with its expected type. A missing key or a value of another
// type throws a CommandError naming the command and the key.
class Arguments {
 public:
  Arguments(const CommandRequest& request);
  std::string text(const char* key) const;
  uint32_t u32(const char* key) const;
  std::optional<uint32_t> u32OrNull(const char* key) const;
  double number(const char* key) const;
  bool flag(const char* key) const;
  std::vector<std::string> texts(const char* key) const;

 private:
  const nlohmann::json& value(const char* key) const;
  [[noreturn]] void wrong(const char* key, const char* expected) const;
  const CommandRequest& request_;
};

// Where a command runs: at once on the calling (GUI) thread, on the GUI thread but answered later
// (it touches windows), or on a blocking worker with the answer delivered back on the GUI thread.
enum class Runs { AT_ONCE, GUI, WORKER };

class Commands {
 public:
  using Handler = std::function<nlohmann::json(const CommandRequest&)>;
  // A command that answers later, through `answer`, on the thread that calls it.
  using LaterHandler = std::function<void(const CommandRequest&, Answer answer)>;
  struct Command {
    Runs runs;
    Handler handler;
    LaterHandler later;  // set instead of handler for a command that answers later (runs on the GUI thread)
  };

  // `windows` may be null (no window system): the window commands then fail with their own error.
  Commands(Services services, Environment env, Windows* windows = nullptr);

  // Adds or replaces a command (the shell adds those that need its windows).
  void add(const std::string& name, Runs runs, Handler handler);
  void addLater(const std::string& name, LaterHandler handler);

  // The command of that exact name; throws CommandError for an unknown one.
  const Command& find(const std::string& name) const;

  // find + run on the calling thread; a failure of any kind becomes a CommandError.
  nlohmann::json run(const CommandRequest& request) const;
  // Runs a command of either kind on the calling thread; `answer` is called exactly once.
  void call(const CommandRequest& request, Answer answer) const;

 private:
  Services services_;
  Environment env_;
  Windows* windows_;
  std::map<std::string, Command> commands_;
};

// A result as the JSON text the page receives; bytes that are not UTF-8 (a path, say) are replaced.
std::string answerText(const nlohmann::json& result);

// The operating system's preferred languages as tags, most preferred first: LANGUAGE (a colon-separated
// list), then LC_ALL, LC_MESSAGES and LANG. "C", "POSIX" and empty names are skipped, each tag once.
std::vector<std::string> osLanguages(const Environment& env);

// A POSIX locale name (language[_territory][.encoding][@modifier]) as a language tag, e.g.
// "de_DE.UTF-8" -> "de-DE"; empty for "C", "POSIX" and names that are not a language.
std::string localeToTag(std::string_view locale);

}  // namespace icx::host
