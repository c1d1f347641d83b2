#pragma once
// Where the page's pads come from: the desktop host's pad service when it runs ("shell"), otherwise
// the browser's Gamepad API ("window"). While the host is asked ("pending") there are no pads, so that
// a pad does not change position when the host's list takes over.
#include <functional>
#include <memory>
#include <string>

#include "input/gamepad.h"
#include "input/host_pads.h"
#include "platform/clock.h"
#include "platform/host_bridge.h"
#include "platform/log.h"

namespace icx::input {

class HostPadBridge : public PadSource {
 public:
  enum class State { WINDOW, PENDING, SHELL };
  static const char* stateName(State s);

  // `browser`: the page's Gamepad API, null where there is none (native builds). Everything given
  // must outlive the bridge.
  HostPadBridge(platform::HostBridge& host, PadSource* browser, platform::Logger& logger,
                const platform::Clock& clock);
  ~HostPadBridge() override;
  HostPadBridge(const HostPadBridge&) = delete;
  HostPadBridge& operator=(const HostPadBridge&) = delete;

  // Asks the host for its pads (once): "window" at once without the host, else "pending" until the
  // host answers "pads_start".
  void start();
  // The page is hidden for good: the host's pad events are no longer wanted.
  void leave();
  State state() const { return state_; }

  std::vector<std::optional<Pad>> pads() override;
  void rumble(int index, double strength, int ms) override;

 private:
  void useWindow();
  void stopListening();
  void onPads(const nlohmann::json& payload);

  platform::HostBridge& host_;
  PadSource* browser_;
  platform::Logger& logger_;
  const platform::Clock& clock_;
  HostPads hostPads_;
  State state_ = State::WINDOW;
  bool started_ = false;
  bool warned_ = false;
  std::function<void()> unsubscribe_;
  // Answers may come after the bridge is gone: they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace icx::input
