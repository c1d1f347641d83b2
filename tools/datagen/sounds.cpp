// SOUNDS.DAT: original effects synthesized from readable recipes (content/sounds/). Only + - * /,
// sqrt and core/content_math.h reach the samples, so every machine writes the same bytes.
#include "sounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>

#include "content.h"
#include "datagen.h"
#include "core/content_math.h"
#include "formats/byte_writer.h"

namespace icx::datagen {

namespace {

// soundEffects reads every .txt file under this prefix as recipes, except the slot list below.
constexpr std::string_view kSoundsFolder = "sounds/";
constexpr std::string_view kSlotsFile = "sounds/slots.txt";

// Declared noreturn, so callers can end a branch with it and need no return value after it; the
// message is tied to the given path and line.
[[noreturn]] void fail(std::string_view path, size_t line, const std::string& what) { contentError(path, int(line), what); }

// Turns decimalNumber's optional into a bool; out is left untouched when the text is not a number.
bool parseNumber(std::string_view s, double& out) {
  auto v = decimalNumber(s);
  if (v) out = *v;
  return v.has_value();
}

// Accepts lower-case letters, digits and hyphens, with no hyphen at either end; an empty name
// fails, while doubled hyphens such as "a--b" pass.
bool validName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// The whole text must be the number, so "3x" fails while "003" gives 3. A minus sign parses but is
// rejected by n < 0. Every failure returns -1, and callers test for a negative result.
int parseSlotNumber(std::string_view s) {
  int n = -1;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 0 || n >= formats::kSoundCount) return -1;
  return n;
}

}  // namespace

// Each line is cut at its first two bars. Text after the second bar, further bars included,
// becomes where, so "003 a | one | fights | and more" has where "fights | and more". seen maps
// each number to the line that first listed it. The result is sorted by number whatever the file
// order.
std::vector<SoundSlot> parseSoundSlots(std::string_view path, std::string_view text) {
  std::vector<SoundSlot> slots;
  std::map<int, int> seen;
  ContentReader in(path, text);
  while (in.next()) {
    std::string_view l = in.line().body;
    // bar2 stays npos when there is no first bar, so one check covers a line with no bar and a
    // line with only one.
    size_t bar1 = l.find('|'), bar2 = bar1 == std::string_view::npos ? bar1 : l.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos) in.fail("expected NUMBER NAME | what | where");
    // Exactly two words must come before the first bar: the number and the name.
    auto head = contentWords(l.substr(0, bar1));
    if (head.size() != 2) in.fail("expected NUMBER NAME before the first '|'");
    SoundSlot s;
    s.number = parseSlotNumber(head[0]);
    if (s.number < 0) in.fail("slot number '" + std::string(head[0]) + "' is not 0 to 298");
    if (!validName(head[1])) in.fail("slot name '" + std::string(head[1]) + "' is not lower-case-words");
    s.name = head[1];
    s.what = trimmed(l.substr(bar1 + 1, bar2 - bar1 - 1));
    s.where = trimmed(l.substr(bar2 + 1));
    if (s.what.empty() || s.where.empty()) in.fail("slot " + std::to_string(s.number) + " needs what and where");
    // emplace does not overwrite an existing number; on a repeat its iterator points at the first
    // entry, whose line number goes into the message.
    if (auto [it, fresh] = seen.emplace(s.number, in.line().number); !fresh)
      in.fail("slot " + std::to_string(s.number) + " is listed twice (also line " + std::to_string(it->second) + ")");
    slots.push_back(std::move(s));
  }
  // soundEffects walks this list in order, so effects and previews come out sorted by slot number.
  std::sort(slots.begin(), slots.end(), [](const SoundSlot& a, const SoundSlot& b) { return a.number < b.number; });
  return slots;
}

namespace {

// The rate key whose rate is exactly `hz`, or -1.
int rateKeyFor(double hz) {
  // Tries all 256 keys and compares the rates exactly, so a recipe must give a key's rate to the
  // hertz, for example 11111 for key 166. The first matching key wins.
  for (int k = 0; k < 256; ++k)
    if (double(formats::soundRate(uint8_t(k))) == hz) return k;
  return -1;
}

// A cursor over the words of one layer line. w[0] is the layer kind, so i starts at 1. parseLayer
// steps i past each setting word before calling a reader, so key() is the setting word and w[i] is
// its value. Each reader consumes its words and moves i on.
struct LayerParser {
  std::string_view path;
  size_t line;
  std::vector<std::string_view> w;
  size_t i = 1;

  [[noreturn]] void bad(const std::string& what) const { fail(path, line, what); }
  std::string_view key() const { return w[i - 1]; }
  // Reads w[i] as a number and advances; a line that ends right after the setting, such as "noise
  // gain", fails here.
  double number() {
    if (i >= w.size()) bad("'" + std::string(key()) + "' needs a value");
    double v;
    if (!parseNumber(w[i], v)) bad("'" + std::string(w[i]) + "' after '" + std::string(key()) + "' is not a number");
    ++i;
    return v;
  }
  double positive() {
    // The key is copied before number() advances i, because after that key() would return the
    // value word instead of the setting's name. atLeast0 and integer do the same.
    std::string k(key());
    double v = number();
    if (v <= 0) bad("'" + k + "' must be above 0");
    return v;
  }
  double atLeast0() {
    std::string k(key());
    double v = number();
    if (v < 0) bad("'" + k + "' must not be negative");
    return v;
  }
  // "A" or "A>B", both above 0.
  void sweep(double& from, double& to) {
    // "300" sets from to 300 and to to -1, meaning no sweep. "300>200" sets 300 and 200. "300>x"
    // and any value at or below 0 fail.
    if (i >= w.size()) bad("'" + std::string(key()) + "' needs a value");
    std::string_view v = w[i];
    size_t arrow = v.find('>');
    std::string_view a = v.substr(0, arrow), b = arrow == std::string_view::npos ? "" : v.substr(arrow + 1);
    if (!parseNumber(a, from) || (arrow != std::string_view::npos && !parseNumber(b, to)))
      bad("'" + std::string(v) + "' after '" + std::string(key()) + "' is not a frequency or FROM>TO");
    if (arrow == std::string_view::npos) to = -1;
    if (from <= 0 || (arrow != std::string_view::npos && to <= 0)) bad("'" + std::string(key()) + "' must be above 0 Hz");
    ++i;
  }
  int integer(int lo, int hi) {
    std::string k(key());
    double v = number();
    // Accepts 3 or 3.0 but rejects 2.5 and anything outside lo to hi; voices 20 fails against 1 to
    // 16.
    if (v != std::floor(v) || v < lo || v > hi)
      bad("'" + k + "' must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return int(v);
  }
};

SoundLayer parseLayer(std::string_view path, size_t line, const std::vector<std::string_view>& w) {
  static const std::map<std::string_view, SoundLayer::Kind> kinds = {
      {"noise", SoundLayer::Kind::Noise}, {"tone", SoundLayer::Kind::Tone}, {"square", SoundLayer::Kind::Square},
      {"saw", SoundLayer::Kind::Saw},     {"ring", SoundLayer::Kind::Ring}, {"dust", SoundLayer::Kind::Dust}};
  SoundLayer L;
  // The caller passes only lines whose first word is one of these six, so at() finds the kind.
  L.kind = kinds.at(w[0]);
  L.line = int(line);
  LayerParser p{path, line, w};
  // Settings may come in any order. A repeated setting overwrites the earlier value, except a
  // filter type, which is rejected on its second use.
  while (p.i < w.size()) {
    std::string_view k = w[p.i++];
    if (k == "gain") L.gain = p.atLeast0();
    else if (k == "at") L.at = p.atLeast0();
    else if (k == "len") L.len = p.positive();
    else if (k == "freq") p.sweep(L.freq, L.freqTo);
    else if (k == "glide") L.glide = p.positive();
    else if (k == "slide") L.slide = p.positive();
    else if (k == "attack") L.attack = p.atLeast0();
    else if (k == "hold") L.hold = p.atLeast0();
    else if (k == "decay") L.decay = p.positive();
    else if (k == "release") L.release = p.atLeast0();
    else if (k == "highpass" || k == "lowpass" || k == "bandpass") {
      auto f = k == "highpass" ? SoundLayer::Filter::Highpass
               : k == "lowpass" ? SoundLayer::Filter::Lowpass
                                : SoundLayer::Filter::Bandpass;
      // cutoff is indexed by the Filter enum value; filters in renderLayer use the same index.
      auto& c = L.cutoff[int(f)];
      if (c.on) p.bad("'" + std::string(k) + "' given twice");
      c.on = true;
      p.sweep(c.from, c.to);
    } else if (k == "q") L.q = p.positive();
    else if (k == "fglide") L.fglide = p.positive();
    else if (k == "vibrato") L.vibratoRate = p.positive(), L.vibratoDepth = p.atLeast0();
    else if (k == "tremolo") {
      L.tremoloRate = p.positive();
      L.tremoloDepth = p.atLeast0();
      if (L.tremoloDepth > 1) p.bad("tremolo depth must be 0 to 1");
    } else if (k == "wander") {
      L.wanderRate = p.positive();
      L.wanderDepth = p.atLeast0();
      if (L.wanderDepth > 1) p.bad("wander depth must be 0 to 1");
    } else if (k == "partials") {
      // Only the kind from w[0] is known at this point, so the check holds wherever partials
      // appears on the line.
      if (L.kind != SoundLayer::Kind::Ring) p.bad("only a ring has partials");
      double v;
      // Ratios are taken until the first word that is not a number, so other settings may follow,
      // as in "partials 1 1.5 2 gain 0.5".
      while (p.i < w.size() && parseNumber(w[p.i], v)) {
        if (v <= 0) p.bad("partials must be above 0");
        L.partials.push_back(v);
        ++p.i;
      }
      if (L.partials.empty()) p.bad("'partials' needs at least one ratio");
    } else if (k == "voices") L.voices = p.integer(1, 16);
    else if (k == "spread") L.spread = p.atLeast0();
    else if (k == "repeat") L.repeat = p.integer(1, 64);
    else if (k == "every") L.every = p.positive();
    else if (k == "fade") L.fade = p.atLeast0();
    else if (k == "jitter") L.jitter = p.atLeast0();
    else if (k == "pjitter") L.pitchJitter = p.atLeast0();
    else if (k == "density") {
      if (L.kind != SoundLayer::Kind::Dust) p.bad("only dust has a density");
      L.density = p.positive();
    } else if (k == "grain") L.grain = p.positive();
    else if (k == "drive") L.drive = p.atLeast0();
    else if (k == "fm") L.fmRatio = p.positive(), L.fmIndex = p.atLeast0();
    else if (k == "fmdecay") L.fmDecay = p.positive();
    else p.bad("unknown layer setting '" + std::string(k) + "'");
  }
  // These checks need the whole line, so they run after the loop.
  if (L.kind == SoundLayer::Kind::Ring && L.partials.empty()) p.bad("a ring needs partials");
  if (L.kind == SoundLayer::Kind::Dust && L.density == 0) p.bad("dust needs a density");
  // With every at 0, all copies would share one start time.
  if (L.repeat > 1 && L.every == 0) p.bad("'repeat' needs 'every'");
  return L;
}

// Runs once a block is complete: before the next sound line and at the end of the file. The first
// message covers a block that gives neither rate nor length.
void checkRecipe(std::string_view path, size_t line, const SoundRecipe& r, double seconds) {
  if (r.rateKey == 0 && r.samples == 0) fail(path, line, "sound " + std::to_string(r.number) + " needs a rate and a length");
  if (r.samples == 0) fail(path, line, "sound " + std::to_string(r.number) + " needs a length");
  if (r.layers.empty()) fail(path, line, "sound " + std::to_string(r.number) + " has no layers");
  // At 11111 Hz this is 5555.5, printed as 5555.
  double nyquist = formats::soundRate(r.rateKey) / 2.0;
  for (const auto& L : r.layers) {
    // seconds is the length after rounding to whole samples.
    if (L.at >= seconds) fail(path, size_t(L.line), "the layer starts at or after the sound's end");
    bool pitched = L.kind != SoundLayer::Kind::Noise && L.kind != SoundLayer::Kind::Dust;
    // The highest pitch the layer asks for. freqTo is -1 when unswept, so max picks freq. spread
    // applies even to one voice. For "ring freq 2000 partials 1 3" at 11111 Hz the top is 6000,
    // which is above 5555.5 and fails. Noise and dust ignore freq, so only their cutoffs are
    // checked.
    double top = std::max(L.freq, L.freqTo) * (1 + L.spread);
    if (L.kind == SoundLayer::Kind::Ring) top *= *std::max_element(L.partials.begin(), L.partials.end());
    if (pitched && top >= nyquist)
      fail(path, size_t(L.line), "a frequency at or above half the rate (" + std::to_string(int(nyquist)) + " Hz)");
    for (const auto& c : L.cutoff)
      if (c.on && (c.from >= nyquist || c.to >= nyquist))
        fail(path, size_t(L.line), "a cutoff at or above half the rate (" + std::to_string(int(nyquist)) + " Hz)");
  }
}

}  // namespace

// Reads the file in one pass. A sound line closes the previous block through finish() and opens a
// new recipe; every other line changes recipes.back(). start keeps the sound line, so whole-block
// errors such as "has no layers" point to it rather than to the last line read.
std::vector<SoundRecipe> parseSoundRecipes(std::string_view path, std::string_view text) {
  std::vector<SoundRecipe> recipes;
  ContentReader in(path, text);
  size_t start = 0;  // line of the current "sound"
  double seconds = 0;
  auto finish = [&] {
    if (!recipes.empty()) checkRecipe(path, start, recipes.back(), seconds);
  };
  while (in.next()) {
    // Text after a remark is dropped, and lines left with no words, such as blank or remark-only
    // lines, are skipped.
    auto w = contentWords(beforeRemark(in.line().body));
    if (w.empty()) continue;
    size_t n = size_t(in.line().number);
    if (w[0] == "sound") {
      finish();
      if (w.size() != 3) fail(path, n, "expected: sound NUMBER NAME");
      SoundRecipe r;
      r.number = parseSlotNumber(w[1]);
      if (r.number < 0) fail(path, n, "sound number '" + std::string(w[1]) + "' is not 0 to 298");
      if (!validName(w[2])) fail(path, n, "sound name '" + std::string(w[2]) + "' is not lower-case-words");
      r.name = w[2];
      r.source = contentPlace(path, int(n));
      // Default seed derived from the number, so sounds differ without a seed line; sound 12 gets
      // 12 × 7919 + 1 = 95029. A later "seed" line replaces it.
      r.seed = uint64_t(r.number) * 7919 + 1;
      recipes.push_back(std::move(r));
      start = n;
      seconds = 0;
      continue;
    }
    if (recipes.empty()) fail(path, n, "'" + std::string(w[0]) + "' before the first sound");
    SoundRecipe& r = recipes.back();
    // A setting line must be the keyword and exactly one number.
    auto value = [&](double& out) {
      if (w.size() != 2 || !parseNumber(w[1], out)) fail(path, n, "expected: " + std::string(w[0]) + " NUMBER");
    };
    double v = 0;
    if (w[0] == "rate") {
      value(v);
      int key = rateKeyFor(v);
      // For the message only. below ends as the last scanned key rate under the request, and above
      // as the first one over it; for 11000 these are 10989 and 11111.
      if (key < 0) {
        int below = 0, above = 0;
        for (int k = 0; k < 256; ++k) {
          int hz = formats::soundRate(uint8_t(k));
          if (hz < v) below = hz;
          if (hz > v && above == 0) above = hz;
        }
        fail(path, n, "no rate key plays " + std::string(w[1]) + " Hz (nearest " + std::to_string(below) + " and " +
                          std::to_string(above) + ")");
      }
      r.rateKey = uint8_t(key);
    } else if (w[0] == "length") {
      value(v);
      // The length is converted to samples at the rate, so the rate must come first.
      if (r.rateKey == 0) fail(path, n, "give the rate before the length");
      // 0.1 s at 11111 Hz rounds to 1111 samples; 9 s at 8000 Hz is past the sample limit and
      // fails.
      double count = std::round(v * formats::soundRate(r.rateKey));
      if (v <= 0 || count < 1 || count > double(formats::kMaxSoundSamples))
        fail(path, n, "length " + std::string(w[1]) + " s is not 1 to 65535 samples at this rate");
      r.samples = size_t(count);
      // The duration in seconds after rounding; checkRecipe uses it to test layer start times.
      seconds = double(r.samples) / formats::soundRate(r.rateKey);
    } else if (w[0] == "peak") {
      value(v);
      if (v < 0.1 || v > 0.98) fail(path, n, "peak must be 0.1 to 0.98");
      r.peak = v;
    } else if (w[0] == "seed") {
      value(v);
      // 1e15 is below 2^53, so the whole-number check and the conversion to uint64_t are exact.
      if (v < 0 || v != std::floor(v) || v > 1e15) fail(path, n, "seed must be a whole number");
      r.seed = uint64_t(v);
    } else if (w[0] == "noise" || w[0] == "tone" || w[0] == "square" || w[0] == "saw" || w[0] == "ring" ||
               w[0] == "dust") {
      // The whole word list goes to parseLayer, which reads the kind from w[0].
      r.layers.push_back(parseLayer(path, n, w));
    } else {
      fail(path, n, "unknown word '" + std::string(w[0]) + "'");
    }
  }
  finish();
  return recipes;
}

namespace {

constexpr double kTwoPi = 2 * core::content::kPi;

// A state-variable filter (trapezoidal), stable at every cutoff below half the rate.
struct Svf {
  // ic1 and ic2 are the two integrator states carried from sample to sample, and a1 to a3 are
  // coefficients that tune computes. cutoff starts at -1, so the first tune always computes
  // coefficients.
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1.4142, cutoff = -1;
  void tune(double hz, double rate, double q) {
    // The cutoff is clamped to 10 Hz to 45 % of the rate. Coefficients are recomputed only when
    // the clamped value changes, so a fixed cutoff is worked out once per layer copy. At a quarter
    // of the rate, g = tan(π/4) = 1; with q 0.707, k ≈ 1.414 and a1 = a2 = a3 ≈ 0.293.
    hz = std::clamp(hz, 10.0, rate * 0.45);
    if (hz == cutoff) return;
    cutoff = hz;
    double x = core::content::kPi * hz / rate;
    double g = core::content::sin(x) / core::content::cos(x);
    k = 1 / q;
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Low-, band- and high-pass outputs of one sample; the band-pass scaled to 1 at its centre.
  void step(double x, double& lp, double& bp, double& hp) {
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    // Each state becomes twice its new value minus its old one: the trapezoidal update that keeps
    // the filter stable.
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1 * k;
    hp = x - k * v1 - v2;
  }
};

// The correction that takes the corners out of a naive saw or square (polyBLEP).
double polyBlep(double t, double dt) {
  // t is the phase in [0, 1) and dt the phase step per sample. The correction is nonzero only
  // within one step after the wrap or one step before it. With dt 0.1 and t 0.05, t becomes 0.5
  // and the result is 0.5 + 0.5 − 0.25 − 1 = −0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// The fractional part, also for negatives: −0.25 gives 0.75.
double wrap01(double p) { return p - std::floor(p); }

// Exponential decay by a constant factor per sample: exp(−n / (tau × rate)) after n steps.
struct Decay {
  // A tau of 0 or less leaves factor at 1, so step() returns 1 for ever: the "no decay" case.
  // step() returns the value before multiplying, so the first call gives 1. With tau 0.1 at 10000
  // Hz, factor ≈ 0.9990, and 1000 steps reach about 1/e.
  double value = 1, factor = 1;
  Decay(double tau, double rate) {
    if (tau > 0) factor = core::content::exp(-1 / (tau * rate));
  }
  double step() {
    double v = value;
    value *= factor;
    return v;
  }
};

// A value that starts at `from` and moves to `to`: exponentially (`decay` is exp(−t / tau)), or
// linearly over `span` seconds.
double sweepAt(double from, double to, double t, bool exponential, double decay, double span) {
  // to < 0 means no sweep. In the linear case the value holds at to once span has passed: from 300
  // to 200 over 0.1 s gives 250 at 0.05 s.
  if (to < 0) return from;
  if (exponential) return to + (from - to) * decay;
  if (span <= 0 || t >= span) return to;
  return from + (to - from) * t / span;
}

// Adds one layer into out; it never clears out. Each repeat gets fresh oscillators, filters and
// decays, so every copy starts from the same state. All randomness comes from rng in a fixed
// order, so a given seed always gives the same samples.
void renderLayer(const SoundLayer& L, double rate, core::content::Random& rng, std::vector<double>& out) {
  const double total = double(out.size()) / rate;
  const double sustain = L.attack + L.hold;
  for (int rep = 0; rep < L.repeat; ++rep) {
    // Repeats are every seconds apart and shifted by up to ±jitter. A copy is moved to 0 if it
    // would start before the sound does, and the first copy that starts at or past the end stops
    // the loop.
    double start = L.at + rep * L.every;
    if (L.jitter > 0) start += (rng.uniform() * 2 - 1) * L.jitter;
    start = std::max(0.0, start);
    if (start >= total) break;
    // The default len of -1 means up to the end of the sound; a set length is also cut at the end.
    double len = L.len > 0 ? std::min(L.len, total - start) : total - start;
    double level = L.gain;
    // Copy rep is scaled by fade to the power rep: with fade 0.5, the third copy plays at a
    // quarter of gain.
    for (int r = 0; r < rep; ++r) level *= L.fade;
    // One random pitch factor per copy, within 1 ± pjitter.
    double pitch = L.pitchJitter > 0 ? 1 + (rng.uniform() * 2 - 1) * L.pitchJitter : 1;

    // Oscillators: one per voice (or per partial of a ring), with random starting phases.
    struct Osc {
      // ratio multiplies the layer frequency, decay fades a ring partial on its own, phase runs in
      // [0, 1), and fmPhase is the phase of the FM modulator.
      double ratio, amp;
      Decay decay;
      double phase, fmPhase;
    };
    std::vector<Osc> osc;
    if (L.kind == SoundLayer::Kind::Ring) {
      double amp = 1;
      for (double p : L.partials) {
        // Higher partials die away sooner, as in struck metal.
        double decay = L.decay > 0 ? L.decay / std::sqrt(p / L.partials[0]) : 0;
        osc.push_back({p, amp, Decay(decay, rate), rng.uniform(), 0});
        amp *= 0.8;
      }
    } else {
      for (int v = 0; v < L.voices; ++v) {
        // Voices are detuned within ±spread and scaled by 1/√voices: four voices play at 0.5 each.
        // A single voice takes no random draws and starts at phase 0.
        double detune = L.voices > 1 ? 1 + (rng.uniform() * 2 - 1) * L.spread : 1;
        osc.push_back({detune, 1 / std::sqrt(double(L.voices)), Decay(0, rate), L.voices > 1 ? rng.uniform() : 0, 0});
      }
    }
    // Drawn on every copy whether or not vibrato is set, so the number of draws does not depend on
    // that setting.
    double vibratoPhase = rng.uniform();
    Svf filters[3];
    // Wander moves between random levels in [1 − depth, 1]; wanderT is the progress from one
    // target to the next, from 0 to 1.
    double wanderFrom = 1 - L.wanderDepth * rng.uniform(), wanderTo = 1 - L.wanderDepth * rng.uniform(), wanderT = 0;
    double grainLevel = 0, nextGrain = 0;
    // Only the per-sample factor is used: the rate at which each dust grain's level decays.
    const double grainKeep = L.kind == SoundLayer::Kind::Dust ? Decay(L.grain, rate).factor : 0;
    // A time constant of 0 leaves these at 1. fm with fmDecay 0 therefore keeps the FM index
    // constant. glide and fglide are used only when their time constants are set; otherwise sweeps
    // are linear.
    Decay glide(L.glide, rate), fglide(L.fglide, rate), fm(L.fmDecay, rate), env(L.decay, rate);
    // Rings decay per partial instead, so the shared envelope decay is skipped for them.
    const bool decays = L.decay > 0 && L.kind != SoundLayer::Kind::Ring;

    size_t first = size_t(std::llround(start * rate));
    // Writing stops at the end of the buffer even when the copy's length reaches past it.
    size_t count = std::min(out.size() - first, size_t(std::llround(len * rate)));
    for (size_t s = 0; s < count; ++s) {
      double t = double(s) / rate;
      // A linear sweep lasts slide seconds when slide is set, otherwise the copy's length.
      double f = sweepAt(L.freq, L.freqTo, t, L.glide > 0, glide.step(), L.slide > 0 ? L.slide : len) * pitch;
      if (L.vibratoRate > 0) f *= 1 + L.vibratoDepth * core::content::sin(kTwoPi * (vibratoPhase + L.vibratoRate * t));
      // Vibrato and pitch jitter can push past the top pitch that checkRecipe tested, so the pitch
      // is capped below half the rate.
      f = std::min(f, rate * 0.49);
      double fmIndex = L.fmIndex * fm.step();

      double x = 0;
      switch (L.kind) {
        case SoundLayer::Kind::Noise:
          x = rng.uniform() * 2 - 1;
          break;
        case SoundLayer::Kind::Dust:
          // Each grain adds 0.3 to 1 to the burst level. The next grain follows after 0.2 to 1.8
          // divided by density seconds: with density 40, that is 5 to 45 ms later.
          if (t >= nextGrain) {
            grainLevel += 0.3 + 0.7 * rng.uniform();
            nextGrain = t + (0.2 + 1.6 * rng.uniform()) / L.density;
          }
          x = (rng.uniform() * 2 - 1) * grainLevel;
          grainLevel *= grainKeep;
          break;
        default:
          for (auto& o : osc) {
            double dt = f * o.ratio / rate;
            double y;
            if (L.kind == SoundLayer::Kind::Saw) {
              // A naive rising ramp from −1 to 1, with its jump at the wrap smoothed.
              y = 2 * o.phase - 1 - polyBlep(o.phase, dt);
            } else if (L.kind == SoundLayer::Kind::Square) {
              // The square has edges at phase 0 and 0.5, so each edge gets its own correction.
              y = (o.phase < 0.5 ? 1.0 : -1.0) + polyBlep(o.phase, dt) - polyBlep(wrap01(o.phase + 0.5), dt);
            } else {
              // Tone and ring are sines. With fm set, the phase is shifted by a modulator running
              // at fmRatio times the oscillator's frequency, with a depth that decays through fm.
              y = core::content::sin(kTwoPi * o.phase + (L.fmRatio > 0 ? fmIndex * core::content::sin(kTwoPi * o.fmPhase) : 0));
              o.fmPhase = wrap01(o.fmPhase + dt * L.fmRatio);
            }
            // decay.step() stays at 1 except for ring partials.
            x += y * o.amp * o.decay.step();
            o.phase = wrap01(o.phase + dt);
          }
          break;
      }
      // Soft saturation that keeps ±1 at ±1: with drive 1, 0.5 becomes 1 / 1.5 ≈ 0.667.
      if (L.drive > 0) x = x * (1 + L.drive) / (1 + L.drive * std::fabs(x));
      double cutoffDecay = fglide.step();
      // The filters always run high-pass, then low-pass, then band-pass, each on the output of the
      // one before.
      for (int k : {int(SoundLayer::Filter::Highpass), int(SoundLayer::Filter::Lowpass), int(SoundLayer::Filter::Bandpass)}) {
        const auto& c = L.cutoff[k];
        if (!c.on) continue;
        // Cutoff sweeps are exponential with fglide, and otherwise linear over the copy's length.
        filters[k].tune(sweepAt(c.from, c.to, t, L.fglide > 0, cutoffDecay, len), rate, L.q);
        double lp, bp, hp;
        filters[k].step(x, lp, bp, hp);
        x = k == int(SoundLayer::Filter::Highpass) ? hp : k == int(SoundLayer::Filter::Lowpass) ? lp : bp;
      }

      // A linear attack ramp, then 1 through the hold. env is stepped only once the hold has
      // passed, so the decay starts from 1 there.
      double e = t < L.attack ? t / L.attack : 1;
      if (decays && t >= sustain) e = env.step();
      // A linear fade over the last release seconds of the copy.
      if (L.release > 0 && t > len - L.release) e *= std::max(0.0, (len - t) / L.release);
      // Dips by up to depth: a depth of 0.5 swings the level between 0.5 and 1.
      if (L.tremoloRate > 0) e *= 1 - L.tremoloDepth * 0.5 * (1 - core::content::cos(kTwoPi * L.tremoloRate * t));
      if (L.wanderRate > 0) {
        wanderT += L.wanderRate / rate;
        // When the progress passes 1, the old target becomes the start point and a new target is
        // drawn.
        if (wanderT >= 1) wanderT -= 1, wanderFrom = wanderTo, wanderTo = 1 - L.wanderDepth * rng.uniform();
        double u = wanderT * wanderT * (3 - 2 * wanderT);  // smooth between the random targets
        e *= wanderFrom + (wanderTo - wanderFrom) * u;
      }
      out[first + s] += x * e * level;
    }
  }
}

}  // namespace

// Mixes all layers, then removes DC, fades the end, scales the peak and converts to unsigned 8-bit
// samples centred on 128. Trailing silence is then trimmed.
formats::Sound synthesizeSound(const SoundRecipe& recipe) {
  const double rate = formats::soundRate(recipe.rateKey);
  std::vector<double> mix(recipe.samples, 0.0);
  for (size_t n = 0; n < recipe.layers.size(); ++n) {
    // Each layer has a generator of its own: changing one layer leaves the others as they were.
    core::content::Random rng(recipe.seed * 1000003 + n * 7717 + 11);
    renderLayer(recipe.layers[n], rate, rng, mix);
  }
  // No DC (a one-pole high-pass near 20 Hz), and a fade of up to 40 ms so the sound ends at silence.
  double prevIn = 0, prevOut = 0, keep = 1 - kTwoPi * 20 / rate;
  for (double& v : mix) {
    double y = v - prevIn + keep * prevOut;
    prevIn = v, prevOut = y, v = y;
  }
  // The fade lasts the shorter of 40 ms and an eighth of the sound, plus one sample: 1111 samples
  // at 11111 Hz give min(444, 138) + 1 = 139. Counting back from the last sample, u starts at 0,
  // so the last sample becomes exactly 0.
  size_t fade = std::min(size_t(rate * 0.04), mix.size() / 8) + 1;
  for (size_t i = 0; i < fade && i < mix.size(); ++i) {
    double u = double(i) / double(fade);
    mix[mix.size() - 1 - i] *= u * u * (3 - 2 * u);
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  // A mix with no sample away from 0 would divide by zero below.
  if (peak == 0) throw std::runtime_error(recipe.source + ": sound " + std::to_string(recipe.number) + " is silent");
  // The loudest sample maps to peak × 127: the default 0.9 gives about 114 steps from the centre.
  double scale = recipe.peak * 127 / peak;
  formats::Sound s;
  s.rateKey = recipe.rateKey;
  s.samples.reserve(mix.size());
  // Adding 0.5 before the floor rounds to the nearest step. The clamp keeps 0 out, so the range is
  // 128 ± 127; −0.4 becomes 128.
  for (double v : mix) s.samples.push_back(uint8_t(std::clamp(std::floor(128.5 + v * scale), 1.0, 255.0)));
  // A tail that has already reached silence is only bytes.
  while (s.samples.size() > 1 && s.samples.back() == 128 && s.samples[s.samples.size() - 2] == 128) s.samples.pop_back();
  return s;
}

// Reads the slot list, then every recipe file. Each recipe must match a listed slot by number and
// name, and a number may have only one recipe across all files. Sounds are then synthesized in
// slot order, and a slot without a recipe throws.
std::vector<SoundEffect> soundEffects() {
  auto slots = parseSoundSlots(kSlotsFile, contentFile(kSlotsFile));
  std::map<int, SoundRecipe> recipes;
  for (auto path : contentPaths()) {
    if (!path.starts_with(kSoundsFolder) || path == kSlotsFile || !path.ends_with(".txt")) continue;
    for (auto& r : parseSoundRecipes(path, contentFile(path))) {
      auto slot = std::find_if(slots.begin(), slots.end(), [&](const SoundSlot& s) { return s.number == r.number; });
      if (slot == slots.end())
        throw std::runtime_error(r.source + ": sound " + std::to_string(r.number) + " is not a slot of slots.txt");
      if (slot->name != r.name)
        throw std::runtime_error(r.source + ": slot " + std::to_string(r.number) + " is called '" + slot->name +
                                 "' in slots.txt, not '" + r.name + "'");
      if (recipes.count(r.number))
        throw std::runtime_error(r.source + ": a second recipe for sound " + std::to_string(r.number) + " (first at " +
                                 recipes.at(r.number).source + ")");
      // The key is copied out before r is moved into the map.
      int number = r.number;
      recipes.emplace(number, std::move(r));
    }
  }
  std::vector<SoundEffect> effects;
  for (const auto& slot : slots) {
    auto it = recipes.find(slot.number);
    if (it == recipes.end())
      throw std::runtime_error("no recipe for sound " + std::to_string(slot.number) + " " + slot.name);
    effects.push_back({slot, synthesizeSound(it->second)});
  }
  return effects;
}

// A 44-byte header of RIFF, fmt and data chunks, then the unsigned samples. An odd count gets one
// pad byte of 128 that is counted in the RIFF size but not in the data size: 3 samples make a
// 48-byte file.
std::vector<uint8_t> wavFile(const formats::Sound& sound) {
  const uint32_t rate = uint32_t(sound.rate()), size = uint32_t(sound.samples.size());
  // Room for the header, the samples and a possible pad byte.
  formats::ByteWriter w(44 + size + 1);
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w.u8(uint8_t(t[i]));
  };
  tag("RIFF");
  w.u32(36 + size + (size & 1));
  tag("WAVE");
  tag("fmt ");
  w.u32(16);
  w.u16(1);     // PCM
  w.u16(1);     // mono
  w.u32(rate);
  // One byte per frame, so bytes per second equal the rate.
  w.u32(rate);  // bytes per second
  w.u16(1);     // bytes per frame
  w.u16(8);     // bits per sample
  tag("data");
  w.u32(size);
  w.bytes(sound.samples);
  if (size & 1) w.u8(128);  // chunks are padded to even sizes
  return w.toBytes();
}

std::vector<DataFile> soundBank() {
  // Numbers without a slot keep a default Sound, which the tests expect to be empty.
  std::vector<formats::Sound> bank(static_cast<size_t>(formats::kSoundCount));
  for (auto& e : soundEffects()) bank[size_t(e.slot.number)] = std::move(e.sound);
  return {{"SOUNDS.DAT", formats::writeSounds(bank)}};
}

std::vector<DataFile> soundPreviews() {
  std::vector<DataFile> files;
  for (const auto& e : soundEffects()) {
    std::string number = std::to_string(e.slot.number);
    // Zero-padded to three digits: slot 3 "block" becomes sound-003-block.wav.
    number.insert(0, 3 - number.size(), '0');
    files.push_back({"sound-" + number + "-" + e.slot.name + ".wav", wavFile(e.sound)});
  }
  return files;
}

}  // namespace icx::datagen
