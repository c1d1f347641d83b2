#pragma once
// Impacts: what a fight tells the effects, the audio's impact bass and the rumble about hits, blocks,
// wall slams, landings and knock-outs. The world owns the listener list; a replay that seeks
// switches sending off so that skipped ticks neither flash nor shake.
#include <functional>
#include <vector>

#include "platform/log.h"

namespace icx::engine {

struct ImpactEvent {
  enum Type { HIT = 1, BLOCK = 2, PROJECTILE_HIT = 3, HAZARD_HIT = 4, WALL_SLAM = 5, LANDING = 6, KO = 7 };
  Type type = LANDING;
  double x = 0, y = 0;
  double power = 0;
  int dir = 0;
  int playerId = 0;  // the robot that was hit (or landed)
  int sceneId = 0;   // the scene the fight runs in (arenas from 16)
  bool operator==(const ImpactEvent&) const = default;
};

class ImpactListeners {
 public:
  using Listener = std::function<void(const ImpactEvent&)>;

  // Failing listeners are reported to `logger`, which must outlive the list.
  explicit ImpactListeners(platform::Logger& logger) : logger_(&logger) {}

  // Registers a listener; the handle removes it again.
  int add(Listener listener);
  void remove(int handle);
  size_t size() const { return listeners_.size(); }

  // Every listener in the order they were added. One that throws is logged and the others still
  // run: an effect going wrong must not cost the rumble or the sound. Nothing is sent while
  // `suppressed`.
  void send(const ImpactEvent& event) const;

  bool suppressed = false;

 private:
  struct Entry {
    int handle;
    Listener listener;
  };
  platform::Logger* logger_;
  std::vector<Entry> listeners_;
  int lastHandle_ = 0;
};

}  // namespace icx::engine
