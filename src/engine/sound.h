#pragma once
// What the engine asks of the audio: sound requests with their options, and the music list the
// `smo` tag chooses from. The engine only asks; whoever owns the audio plays.
#include <array>

namespace icx::engine {

struct SoundOptions {
  int volume = 127;  // 0 … 127
  int panning = 0;   // −100 left … 100 right
  int panningEnd = 0;
  int pitch = 0;  // percentage steps
  int fadeInMs = 0;
  int priority = 10;  // higher keeps its channel
  int channel = -1;   // −1: any; 0 … 2
  bool skipDuplicate = false;
  bool stopDuplicate = false;
  bool hasPanningSweep = false;  // the game sweeps the pan from `panning` to `panningEnd`
  int followObjectId = 0;        // the game pans the sound after this object
};

// Sound ids are 0 … kLastSoundId; requests outside are ignored.
inline constexpr int kLastSoundId = 299;

// The pieces `smo n` plays (n = 1 … 7; the first for a number out of range).
inline constexpr std::array<const char*, 7> kMusicList = {"END.PSM",    "MENU.PSM",   "ARENA0.PSM", "ARENA1.PSM",
                                                          "ARENA2.PSM", "ARENA3.PSM", "ARENA4.PSM"};

}  // namespace icx::engine
