#pragma once
// The audio engine as the game state sees it: starting effect voices and moving their panning.
#include <optional>

#include "engine/sound.h"

namespace icx::game {

using engine::SoundOptions;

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
  // `smo`: the piece of the music list to play; stopMusic for `smo0` and `smf`.
  virtual void playMusic(const char* /*file*/) {}
  virtual void stopMusic() {}
  // The jet ambience of certain desert-arena hazards, panned −100 … 100.
  virtual void jet(int /*pan*/) {}
};

}  // namespace icx::game
