#pragma once
// The desktop host's commands and events: a named command with JSON arguments is answered later with
// a JSON result or an error text; the host sends named events with a JSON payload. In a browser there
// is no host and every command fails with "not in the desktop host".
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace icx::platform {

class HostBridge {
 public:
  // Exactly one of result / error is meaningful: error is empty on success.
  using Reply = std::function<void(const nlohmann::json& result, const std::string& error)>;
  using EventHandler = std::function<void(const nlohmann::json& payload)>;
  virtual ~HostBridge() = default;

  virtual bool available() const = 0;
  virtual void call(const std::string& command, const nlohmann::json& args, Reply reply) = 0;
  // Listens to an event; the returned function stops listening (also from inside the handler) and
  // must not outlive the bridge.
  virtual std::function<void()> on(const std::string& event, EventHandler handler) = 0;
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
  };
  bool hostPresent = true;
  std::vector<Call> calls;

  bool available() const override { return hostPresent; }
  void call(const std::string& command, const nlohmann::json& args, Reply reply) override {
    if (!hostPresent) {
      reply(nullptr, kNoHostError);
      return;
    }
    calls.push_back({command, args, std::move(reply)});
  }
  std::function<void()> on(const std::string& event, EventHandler handler) override {
    return handlers_.add(event, std::move(handler));
  }
  void emit(const std::string& event, const nlohmann::json& payload) { handlers_.deliver(event, payload); }
  size_t listeners(const std::string& event) const { return handlers_.count(event); }

 private:
  EventHandlers handlers_;
};

// The page's bridge to the host's injected `icxHost` object. Only in the web build.
std::unique_ptr<HostBridge> makeBrowserHostBridge();

}  // namespace icx::platform
