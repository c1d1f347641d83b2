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
  virtual void on(const std::string& event, EventHandler handler) = 0;
};

inline constexpr const char* kNoHostError = "not in the desktop host";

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
  void on(const std::string& event, EventHandler handler) override { handlers_[event].push_back(std::move(handler)); }
  void emit(const std::string& event, const nlohmann::json& payload) {
    for (auto& h : handlers_[event]) h(payload);
  }

 private:
  std::map<std::string, std::vector<EventHandler>> handlers_;
};

// The page's bridge to the host's injected `icxHost` object. Only in the web build.
std::unique_ptr<HostBridge> makeBrowserHostBridge();

}  // namespace icx::platform
