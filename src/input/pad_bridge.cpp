#include "input/pad_bridge.h"

#include <nlohmann/json.hpp>

namespace icx::input {

const char* HostPadBridge::stateName(State s) {
  switch (s) {
    case State::WINDOW: return "window";
    case State::PENDING: return "pending";
    case State::SHELL: return "shell";
  }
  return "window";
}

HostPadBridge::HostPadBridge(platform::HostBridge& host, PadSource* browser, platform::Logger& logger,
                             const platform::Clock& clock)
    : host_(host), browser_(browser), logger_(logger), clock_(clock) {
  hostPads_.log = [this](const std::string& line) { logger_.info("[pads] " + line); };
  hostPads_.rumbleCall = [this](uint32_t number, double strong, double weak, int ms) {
    // Rumble is best effort: the answer, an error included, is not waited for.
    host_.call("pads_rumble", {{"number", number}, {"strong", strong}, {"weak", weak}, {"ms", ms}},
               [](const nlohmann::json&, const std::string&) {});
  };
}

HostPadBridge::~HostPadBridge() {
  *alive_ = false;
  stopListening();
}

void HostPadBridge::stopListening() {
  if (unsubscribe_) unsubscribe_();
  unsubscribe_ = nullptr;
}

void HostPadBridge::useWindow() {
  stopListening();
  state_ = State::WINDOW;
}

void HostPadBridge::start() {
  if (started_) return;
  started_ = true;
  if (!host_.available()) return;
  state_ = State::PENDING;
  // Listening first: the host sends its first list as soon as its reader runs, maybe before it answers.
  unsubscribe_ = host_.on("pads", [this](const nlohmann::json& payload) { onPads(payload); });
  std::weak_ptr<bool> alive = alive_;
  host_.call("pads_start", nlohmann::json::object(), [this, alive](const nlohmann::json& result, const std::string& error) {
    if (alive.expired() || state_ != State::PENDING) return;
    if (!error.empty() && !platform::isUnknownCommand(error)) {
      logger_.error("[pads] the desktop app's gamepads: " + error);
      useWindow();
    } else if (error.empty() && result.is_boolean() && result.get<bool>()) {
      state_ = State::SHELL;
    } else {
      // The host does not read pads (its reader failed, or a host without the pad service): the
      // web view's own Gamepad API serves.
      useWindow();
    }
  });
}

void HostPadBridge::leave() {
  if (state_ == State::SHELL) stopListening();
}

void HostPadBridge::onPads(const nlohmann::json& payload) {
  auto states = readHostPadStates(payload);
  if (!states) {
    // The host sends lists often; one report is enough.
    if (!warned_) logger_.warn("[pads] the desktop app sent a pad list that does not fit; it is ignored");
    warned_ = true;
    return;
  }
  hostPads_.update(*states, clock_.nowMs());
}

std::vector<std::optional<Pad>> HostPadBridge::pads() {
  switch (state_) {
    case State::WINDOW: return browser_ ? browser_->pads() : std::vector<std::optional<Pad>>{};
    case State::PENDING: return {};
    case State::SHELL: return hostPads_.pads();
  }
  return {};
}

void HostPadBridge::rumble(int index, double strength, int ms) {
  if (state_ == State::WINDOW) {
    if (browser_) browser_->rumble(index, strength, ms);
  } else {
    hostPads_.rumble(index, strength, ms);
  }
}

}  // namespace icx::input
