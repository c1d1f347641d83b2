#pragma once
// SOUNDS.DAT's effects, synthesized from the recipes in content/sounds/: the slot list (slots.txt,
// what each number is and where the game plays it) and one recipe per listed slot in the other files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sounds.h"

namespace icx::datagen {

struct SoundSlot {
  int number = 0;
  std::string name;  // lower case words joined by '-', used in preview file names
  std::string what, where;
};

// "NUMBER NAME | what | where" lines; '#' starts a comment line. Throws std::runtime_error
// "{path}:{line}: ..." for a malformed line, a number outside 0 … 298 or one listed twice.
std::vector<SoundSlot> parseSoundSlots(std::string_view path, std::string_view text);

// One layer of a recipe: a source (noise, tone, square, saw, ring of partials, dust of grains)
// shaped by an envelope, pitch and filter sweeps, and modulation. Times in seconds, frequencies in Hz.
struct SoundLayer {
  enum class Kind { Noise, Tone, Square, Saw, Ring, Dust };
  enum class Filter { Lowpass, Highpass, Bandpass };
  struct Cutoff {
    bool on = false;
    double from = 0, to = -1;  // to < 0: no sweep
  };

  Kind kind = Kind::Noise;
  int line = 0;
  double gain = 1, at = 0, len = -1;         // len < 0: to the end of the sound
  double freq = 440, freqTo = -1;            // freqTo < 0: no sweep
  double glide = 0, slide = 0;               // sweep: exponential approach (time constant) or linear (time)
  double attack = 0.002, hold = 0, decay = 0, release = 0.004;  // decay 0: sustained
  Cutoff cutoff[3];                          // indexed by Filter, applied high-pass, low-pass, band-pass
  double q = 0.707, fglide = 0;              // filter sweeps: exponential with fglide, else linear over len
  double vibratoRate = 0, vibratoDepth = 0;  // depth as a fraction of the frequency
  double tremoloRate = 0, tremoloDepth = 0;
  double wanderRate = 0, wanderDepth = 0;    // smooth random level changes
  std::vector<double> partials;              // ring: frequency ratios
  int voices = 1;
  double spread = 0;                         // voices detuned within ± spread (fraction)
  int repeat = 1;
  double every = 0, fade = 1, jitter = 0, pitchJitter = 0;
  double density = 0, grain = 0.002;         // dust: grains per second, each a decaying noise burst
  double drive = 0;
  double fmRatio = 0, fmIndex = 0, fmDecay = 0;
};

struct SoundRecipe {
  int number = 0;
  std::string name;
  std::string source;  // "path:line", for messages
  uint8_t rateKey = 0;
  size_t samples = 0;
  double peak = 0.9;
  uint64_t seed = 0;
  std::vector<SoundLayer> layers;
};

// Blocks "sound NUMBER NAME" followed by indented settings (rate, length, peak, seed) and layer lines
// ("noise gain 0.8 decay 0.05 lowpass 3000>800 ..."). Throws std::runtime_error "{path}:{line}: ..."
// for anything it cannot use.
std::vector<SoundRecipe> parseSoundRecipes(std::string_view path, std::string_view text);

// The recipe rendered to 8-bit samples: mixed, DC removed, faded at the end, normalized to its peak;
// silence at the end is cut off (one silent sample stays).
formats::Sound synthesizeSound(const SoundRecipe& recipe);

// Every slot of slots.txt with its recipe, checked against each other (a slot without a recipe, a
// recipe for no slot, or a name that differs throws).
struct SoundEffect {
  SoundSlot slot;
  formats::Sound sound;
};
std::vector<SoundEffect> soundEffects();

// A mono 8-bit PCM WAV file of the sound at its own rate.
std::vector<uint8_t> wavFile(const formats::Sound& sound);

}  // namespace icx::datagen
