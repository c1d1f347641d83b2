#pragma once
// The host's two long-lived services. Both live for the whole process and are shared by reference
// counting between command handlers and their own threads.
#include <atomic>
#include <cstdint>
#include <memory>

namespace icx::host {

// The LAN service. Stand-in: hosting, scanning and connections arrive with the LAN transport; for now
// it offers only what start-up calls on it, a reset that ends every connection and any hosting.
class Lan {
 public:
  void reset() { resets_.fetch_add(1); }
  unsigned resetCount() const { return resets_.load(); }

 private:
  std::atomic<unsigned> resets_{0};
};

// The gamepad service. Stand-in: the reader thread and its commands arrive with host gamepads; start-up
// only creates and registers it, and the reader is not started until the game asks for pads.
class Pads {
 public:
  bool started() const { return false; }
  // Whether the reader runs: never, so the game keeps to the page's own gamepads.
  bool start() { return false; }
  void rumble(uint32_t /*number*/, double /*strong*/, double /*weak*/, uint32_t /*ms*/) {}
};

struct Services {
  std::shared_ptr<Lan> lan;
  std::shared_ptr<Pads> pads;
};

}  // namespace icx::host
