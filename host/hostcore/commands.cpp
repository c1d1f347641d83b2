/*
 * Holds the command table and its argument checks. The constructor registers each built-in command
 * under an exact name, together with where it runs. run and call look the name up in commands_ and
 * invoke the stored handler. Arguments wraps one request and converts each named JSON value to the
 * wanted type, or throws a CommandError naming the command and key. run serves only handlers that
 * answer at once and turns any std::exception into a CommandError; call also serves commands that
 * answer later and routes every failure to the Answer callback. The language helpers turn POSIX
 * locale names from the environment into tags, without duplicates.
 */
#include "hostcore/commands.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "hostcore/save_file.h"

namespace icx::host {

// getenv is called on each lookup, so the current value of the variable is read at call time; an
// unset name gives nullopt.
Environment processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

// ---------------------------------------------------------------------------------------------------
// Arguments

Arguments::Arguments(const CommandRequest& request) : request_(request) {}

// Always throws; the message joins command name, key and expected kind, e.g. "pads_rumble:
// argument ms must be an unsigned 32-bit number".
void Arguments::wrong(const char* key, const char* expected) const {
  throw CommandError(request_.name + ": argument " + key + " must be " + expected);
}

// A null or non-object args makes every key missing, so a call without arguments fails on the
// first key its handler asks for. The returned reference points into request_.args.
const nlohmann::json& Arguments::value(const char* key) const {
  const nlohmann::json& args = request_.args;
  if (!args.is_object() || !args.contains(key)) {
    throw CommandError(request_.name + ": missing argument " + key);
  }
  return args[key];
}

std::string Arguments::text(const char* key) const {
  const auto& v = value(key);
  if (!v.is_string()) wrong(key, "text");
  return v.get<std::string>();
}

uint32_t Arguments::u32(const char* key) const {
  const auto& v = value(key);
  // Negative, fractional and larger values are refused rather than cut to fit.
  bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
  // A value is whole when stored unsigned or as a non-negative signed integer; a float such as 2.5
  // is not. For example, -1 fails here, 4294967296 is whole but above the maximum, and 4294967295
  // passes.
  if (!whole || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) wrong(key, "an unsigned 32-bit number");
  return uint32_t(v.get<uint64_t>());
}

std::optional<uint32_t> Arguments::u32OrNull(const char* key) const {
  // A key present as null gives nothing, but a missing key still throws from value.
  if (value(key).is_null()) return std::nullopt;
  return u32(key);
}

double Arguments::number(const char* key) const {
  const auto& v = value(key);
  // Integers count as numbers and are converted to double; booleans and texts are refused.
  if (!v.is_number()) wrong(key, "a number");
  return v.get<double>();
}

bool Arguments::flag(const char* key) const {
  const auto& v = value(key);
  if (!v.is_boolean()) wrong(key, "true or false");
  return v.get<bool>();
}

std::vector<std::string> Arguments::texts(const char* key) const {
  const auto& v = value(key);
  if (!v.is_array()) wrong(key, "a list of texts");
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string()) wrong(key, "a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::string answerText(const nlohmann::json& result) {
  // Dumps compactly (indent -1) without escaping non-ASCII. Invalid UTF-8 is replaced instead of
  // throwing, so a path with odd bytes still gives an answer.
  return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------------
// Languages

std::string localeToTag(std::string_view locale) {
  // Encoding and modifier are not part of the tag.
  locale = locale.substr(0, locale.find_first_of(".@"));
  // After the cut, "ca_ES.UTF-8@valencia" is "ca_ES"; "C.UTF-8" becomes "C" and gives no tag.
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string_view language = locale.substr(0, locale.find('_'));
  // Everything after the first underscore is the territory; with no underscore the language is the
  // whole name and the territory is empty.
  std::string_view territory = language.size() < locale.size() ? locale.substr(language.size() + 1) : "";
  // True when the length is within [lo, hi] and every character is an ASCII letter, or also a
  // digit when alnum is set.
  auto letters = [](std::string_view s, size_t lo, size_t hi, bool alnum) {
    if (s.size() < lo || s.size() > hi) return false;
    for (char c : s) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (alnum && c >= '0' && c <= '9');
      if (!ok) return false;
    }
    return true;
  };
  // A language outside 2–8 letters discards the whole name, e.g. "/usr/share/locale" or "x".
  if (!letters(language, 2, 8, false)) return {};
  std::string tag;
  for (char c : language) tag += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // A territory that fails the check is dropped and the language alone is kept. "es_419" passes
  // with digits and gives "es-419"; "pt_br" gives "pt-BR".
  if (letters(territory, 2, 3, true)) {
    tag += '-';
    for (char c : territory) tag += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return tag;
}

std::vector<std::string> osLanguages(const Environment& env) {
  std::vector<std::string> tags;
  // Each tag keeps its first position, and a repeat from a later source is ignored. The order is
  // therefore the LANGUAGE entries, then LC_ALL, LC_MESSAGES and LANG.
  auto add = [&](std::string_view locale) {
    std::string tag = localeToTag(locale);
    if (tag.empty()) return;
    for (const auto& t : tags) {
      if (t == tag) return;
    }
    tags.push_back(std::move(tag));
  };
  if (auto language = env("LANGUAGE")) {
    std::string_view list = *language;
    while (true) {
      // Every colon-separated entry is passed on, including empty ones, which localeToTag maps to
      // nothing. The last entry has no colon and ends the loop.
      size_t colon = list.find(':');
      add(list.substr(0, colon));
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto v = env(name)) add(*v);
  }
  return tags;
}

// ---------------------------------------------------------------------------------------------------
// The table

Commands::Commands(Services services, Environment env, Windows* windows)
    : services_(std::move(services)), env_(std::move(env)), windows_(windows) {
  // These handlers capture this, so they depend on the Commands object that holds them.
  add("os_languages", Runs::AT_ONCE, [this](const CommandRequest&) { return nlohmann::json(osLanguages(env_)); });

  add("save_file", Runs::WORKER, [this](const CommandRequest& request) {
    // The path as text; the answer's JSON writer replaces bytes that are not UTF-8.
    return nlohmann::json(saveFile(request, env_).string());
  });

  // The service is checked on each call, so without it only the pads commands fail, each with this
  // message.
  auto pads = [this](const CommandRequest& request) -> Pads& {
    if (!services_.pads) throw CommandError(request.name + ": the gamepad service is not running");
    return *services_.pads;
  };
  add("pads_start", Runs::WORKER, [pads](const CommandRequest& request) { return nlohmann::json(pads(request).start()); });
  add("pads_rumble", Runs::AT_ONCE, [pads](const CommandRequest& request) {
    Arguments a(request);
    uint32_t number = a.u32("number");
    double strong = a.number("strong"), weak = a.number("weak");
    uint32_t ms = a.u32("ms");
    pads(request).rumble(number, strong, weak, ms);
    return nlohmann::json(nullptr);
  });

  // The page's own window: fullscreen answers the state the window really took, so that a refusal of
  // the window system is not mistaken for success.
  auto windowsOf = [this](const CommandRequest& request) -> Windows& {
    // Checked in order: no window system first, then a page without a window; an unknown label is
    // left to the Windows implementation to refuse.
    if (!windows_) throw CommandError(request.name + ": there are no windows here");
    if (request.window.empty()) throw CommandError(request.name + ": the calling page has no window");
    return *windows_;
  };
  addLater("window_fullscreen", [windowsOf](const CommandRequest& request, Answer answer) {
    bool on = Arguments(request).flag("on");
    // The answer moves into the settled callback and is sent only when the window system settles,
    // with the state it reports rather than the one asked for.
    windowsOf(request).setFullscreen(request.window, on,
                                   [answer = std::move(answer)](bool state) { answer(nlohmann::json(state), ""); });
  });
  add("window_is_fullscreen", Runs::GUI,
      [windowsOf](const CommandRequest& request) { return nlohmann::json(windowsOf(request).isFullscreen(request.window)); });
  add("window_close", Runs::GUI, [windowsOf](const CommandRequest& request) {
    windowsOf(request).close(request.window);
    return nlohmann::json(nullptr);
  });
  // The LAN commands (lan_info, lan_host, lan_unhost, lan_scan, lan_join, lan_send, lan_close) are not
  // in the table: the LAN service offers only its reset so far, and the LAN transport adds them. Until
  // then the layer refuses them as unknown commands.
}

void Commands::add(const std::string& name, Runs runs, Handler handler) {
  // operator[] assignment replaces any earlier command of the same name.
  commands_[name] = Command{runs, std::move(handler), nullptr};
}

void Commands::addLater(const std::string& name, LaterHandler handler) {
  // A later command always runs on the GUI thread and has no handler that answers at once.
  commands_[name] = Command{Runs::GUI, nullptr, std::move(handler)};
}

const Commands::Command& Commands::find(const std::string& name) const {
  // The lookup is exact and case-sensitive, so "OS_LANGUAGES" is unknown.
  auto it = commands_.find(name);
  // Names come from the page: keep an absurd one from flooding the answer.
  if (it == commands_.end()) throw CommandError("unknown command: " + name.substr(0, 64));
  return it->second;
}

nlohmann::json Commands::run(const CommandRequest& request) const {
  const Command& command = find(request.name);
  // run cannot wait for a later answer, so such commands are refused here rather than run.
  if (!command.handler) throw CommandError(request.name + ": answers later, not at once");
  try {
    return command.handler(request);
  } catch (const CommandError&) {
    // A CommandError passes through unchanged; any other std exception is rewrapped with only its
    // what() text.
    throw;
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
}

void Commands::call(const CommandRequest& request, Answer answer) const {
  const Command* command = nullptr;
  try {
    command = &find(request.name);
    // A handler that answers at once replies synchronously. Lookup and handler failures both reach
    // answer as an error with a null result.
    if (command->handler) {
      nlohmann::json result = command->handler(request);
      answer(result, "");
      return;
    }
  } catch (const std::exception& e) {
    answer(nullptr, e.what());
    return;
  }
  // A failure before the handler hands on its answer is answered here; one after it is the handler's.
  auto answered = std::make_shared<bool>(false);
  // answered is shared by the callback and the catch below. A handler that answers and then
  // throws, or answers twice, still yields exactly one answer.
  try {
    command->later(request, [answered, answer](const nlohmann::json& result, const std::string& error) {
      if (*answered) return;
      *answered = true;
      answer(result, error);
    });
  } catch (const std::exception& e) {
    // If the handler had already answered before throwing, the exception is dropped.
    if (!*answered) {
      *answered = true;
      answer(nullptr, e.what());
    }
  }
}

}  // namespace icx::host
