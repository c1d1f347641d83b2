#pragma once
// The desktop host's commands and events: a named command with JSON arguments is answered later with
// a JSON result or an error text; the host sends named events with a JSON payload. In a browser there
// is no host and every command fails with "not in the desktop host"; the operations below then use
// the page's own ways (a download, a new tab, the document's fullscreen).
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

  // What a save does without the host.
  enum class WithoutHost { DOWNLOAD, REJECT };
  // Saves a file the game made: the host writes it into the user's download folder and answers its
  // path; a browser offers it as a download named name and answers name, or, for a save that only
  // the host can make, fails with "not the desktop app".
  void saveFile(const std::string& name, std::vector<uint8_t> bytes, Saved done,
                WithoutHost without = WithoutHost::DOWNLOAD);

  // The window's fullscreen: with the host, the window operations of its shell; without, the
  // document's fullscreen (navigation UI hidden). `done` gets the real state once it has settled,
  // which may differ from the wish: the window system or the browser may refuse. Failures of the
  // window operations are logged; the state then reads as it is (false when it cannot be asked).
  // A framed page must not call these: its window is not its own.
  using State = std::function<void(bool fullscreen)>;
  void setFullscreen(bool on, Logger& log, State done);
  void isFullscreen(Logger& log, State done);
  void toggleFullscreen(Logger& log, State done);
  // Closes the host's window, which ends the program; false without the host, where the game goes to
  // its menu instead.
  bool quitApp(Logger& log);
  // Opens (or raises) the studio window; a browser opens the studio page in a new tab. A failure is
  // logged and otherwise ignored.
  void openStudio(Logger& log);

 protected:
  // The page's own ways, used when there is no host.
  virtual void download(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual void openPage(const std::string& url, const std::string& target, const std::string& features) = 0;
  virtual bool documentFullscreen() = 0;
  // Requests (or leaves) the document's fullscreen; `settled` gets the document's state once the
  // browser has changed it or refused.
  virtual void requestDocumentFullscreen(bool on, State settled) = 0;
};

inline constexpr const char* kNoHostError = "not in the desktop host";
// A save that only the host can make, asked for in a browser.
inline constexpr const char* kNotDesktopError = "not the desktop app";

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
  bool documentIsFullscreen = false;
  bool refuseDocumentFullscreen = false;             // the browser refuses the requests
  std::vector<std::function<void()>> fullscreenRequests;  // document requests waiting to settle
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
  // The browser settles the document's fullscreen requests, in order.
  void settleFullscreen() {
    auto requests = std::move(fullscreenRequests);
    fullscreenRequests.clear();
    for (auto& r : requests) r();
  }

 protected:
  void download(const std::string& name, const std::vector<uint8_t>& bytes) override { downloads.push_back({name, bytes}); }
  void openPage(const std::string& url, const std::string& target, const std::string& features) override {
    pages.push_back({url, target, features});
  }
  bool documentFullscreen() override { return documentIsFullscreen; }
  void requestDocumentFullscreen(bool on, State settled) override {
    fullscreenRequests.push_back([this, on, settled = std::move(settled)] {
      if (!refuseDocumentFullscreen) documentIsFullscreen = on;
      settled(documentIsFullscreen);
    });
  }

 private:
  EventHandlers handlers_;
};

// The page's bridge to the host's injected `icxHost` object. Only in the web build.
std::unique_ptr<HostBridge> makeBrowserHostBridge();

}  // namespace icx::platform
