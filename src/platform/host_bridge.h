#pragma once
// The desktop host's commands and events: a named command with JSON arguments is answered later with
// a JSON result or an error text; the host sends named events with a JSON payload. In a browser there
// is no host and every command fails with "not in the desktop host"; the operations below then use
// the page's own ways (a download, a new tab).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/log.h"

namespace icx::platform {

class HostBridge {
 public:
  // Exactly one of result / error is meaningful: error is empty on success.
  using Reply = std::function<void(const nlohmann::json& result, const std::string& error)>;
  using EventHandler = std::function<void(const nlohmann::json& payload)>;
  virtual ~HostBridge() = default;

  using Headers = std::map<std::string, std::string>;
  // Where a saved file went (the host's full path, or the download's name); error empty on success.
  using Saved = std::function<void(const std::string& where, const std::string& error)>;

  virtual bool available() const = 0;
  virtual void call(const std::string& command, const nlohmann::json& args, Reply reply) = 0;
  // A command whose input is raw bytes with request headers instead of JSON arguments ("save_file").
  virtual void send(const std::string& command, std::vector<uint8_t> body, Headers headers, Reply reply) = 0;
  // Listens to an event; the returned function stops listening (also from inside the handler) and
  // must not outlive the bridge.
  virtual std::function<void()> on(const std::string& event, EventHandler handler) = 0;

  // Saves a file the game made: the host writes it into the user's download folder and answers its
  // path; a browser offers it as a download named name and answers name.
  void saveFile(const std::string& name, std::vector<uint8_t> bytes, Saved done);
  // Opens (or raises) the studio window; a browser opens the studio page in a new tab. A failure is
  // logged and otherwise ignored.
  void openStudio(Logger& log);

 protected:
  // The page's own ways, used when there is no host.
  virtual void download(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual void openPage(const std::string& url, const std::string& target, const std::string& features) = 0;
};

inline constexpr const char* kNoHostError = "not in the desktop host";

// The host's answer to a command it does not offer (or whose service is not there):
// "unknown command: NAME".
inline bool isUnknownCommand(const std::string& error) { return error.rfind("unknown command:", 0) == 0; }

// Event handlers by event name, in subscription order; the fake and the page's bridge share it.
class EventHandlers {
 public:
  std::function<void()> add(const std::string& event, HostBridge::EventHandler handler) {
    const int id = next_++;
    handlers_[event].emplace(id, std::move(handler));
    return [this, event, id] { handlers_[event].erase(id); };
  }
  void deliver(const std::string& event, const nlohmann::json& payload) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    // A handler may stop listening while it runs: walk a copy.
    auto handlers = it->second;
    for (auto& [id, h] : handlers) h(payload);
  }
  size_t count(const std::string& event) const {
    auto it = handlers_.find(event);
    return it == handlers_.end() ? 0 : it->second.size();
  }

 private:
  std::map<std::string, std::map<int, HostBridge::EventHandler>> handlers_;
  int next_ = 0;
};

// Scripted: tests answer commands with `answer` and deliver events with `emit`.
class FakeHostBridge : public HostBridge {
 public:
  struct Call {
    std::string command;
    nlohmann::json args;
    Reply reply;
    std::vector<uint8_t> body;
    Headers headers;
  };
  struct Download {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  bool hostPresent = true;
  std::vector<Call> calls;
  std::vector<Download> downloads;             // offered by the page without the host
  std::vector<std::vector<std::string>> pages;  // opened by the page: url, target, features

  bool available() const override { return hostPresent; }
  void call(const std::string& command, const nlohmann::json& args, Reply reply) override {
    if (!hostPresent) {
      reply(nullptr, kNoHostError);
      return;
    }
    calls.push_back({command, args, std::move(reply), {}, {}});
  }
  void send(const std::string& command, std::vector<uint8_t> body, Headers headers, Reply reply) override {
    if (!hostPresent) {
      reply(nullptr, kNoHostError);
      return;
    }
    calls.push_back({command, nullptr, std::move(reply), std::move(body), std::move(headers)});
  }
  std::function<void()> on(const std::string& event, EventHandler handler) override {
    return handlers_.add(event, std::move(handler));
  }
  void emit(const std::string& event, const nlohmann::json& payload) { handlers_.deliver(event, payload); }
  size_t listeners(const std::string& event) const { return handlers_.count(event); }

 protected:
  void download(const std::string& name, const std::vector<uint8_t>& bytes) override { downloads.push_back({name, bytes}); }
  void openPage(const std::string& url, const std::string& target, const std::string& features) override {
    pages.push_back({url, target, features});
  }

 private:
  EventHandlers handlers_;
};

// The page's bridge to the host's injected `icxHost` object. Only in the web build.
std::unique_ptr<HostBridge> makeBrowserHostBridge();

}  // namespace icx::platform
