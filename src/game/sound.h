#pragma once
// The audio engine as the game state sees it: starting effect voices and moving their panning.
#include <optional>

namespace icx::game {

struct SoundOptions {
  int panning = 0;  // −100 left … 100 right
  int panningEnd = 0;
  bool hasPanningSweep = false;
  int followObjectId = 0;
  double pitch = 1;
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  struct Voice {
    int handle;
    double lengthMs;  // the sound's length at that pitch
  };
  // A started voice, or nothing when none started.
  virtual std::optional<Voice> play(int soundId, const SoundOptions& options) = 0;
  virtual void setPanning(int handle, int panning) = 0;
};

}  // namespace icx::game
