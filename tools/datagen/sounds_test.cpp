/*
 * Tests the sound generator at four levels. The first test checks the written SOUNDS.DAT: its
 * header, a byte-for-byte rewrite, and which slots are filled. The second checks every synthesized
 * effect for level, clipping, and silence at the end. The third checks the WAV previews' headers
 * and padding. The last two compare exact "path:line: message" errors from the recipe and
 * slot-list parsers and accept a good input. errorOf captures the text of a thrown error.
 */
#include "sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content.h"
#include "datagen.h"
#include "formats/testing/fixtures.h"
#include "testing/written_set.h"

namespace icx::datagen {
namespace {

using formats::testing::errorOf;

// A little-endian 32-bit word at byte offset at, as WAV headers and the bank header store them.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<SoundSlot> slots() { return parseSoundSlots("sounds/slots.txt", contentFile("sounds/slots.txt")); }

TEST(Sounds, BankReadsBackWithTheFixedLayoutAndEverySlotFilled) {
  auto files = testing::writtenFiles([](std::string_view name) { return name == "SOUNDS.DAT"; });
  // The filter passes only SOUNDS.DAT, so exactly one file must come back.
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(files[0].name, "SOUNDS.DAT");
  const auto& bytes = files[0].bytes;
  EXPECT_EQ(word(bytes, 0), 0u);
  EXPECT_EQ(word(bytes, 4), formats::kSoundsHeaderSize);
  auto sounds = formats::parseSounds(bytes);
  ASSERT_EQ(sounds.size(), size_t(formats::kSoundCount));
  // Rewriting the parsed sounds must give back the same bytes.
  EXPECT_EQ(formats::writeSounds(sounds), bytes);

  std::set<int> listed;
  for (const auto& s : slots()) listed.insert(s.number);
  // A slot is filled exactly when slots.txt lists it.
  for (int n = 0; n < formats::kSoundCount; ++n)
    EXPECT_EQ(sounds[size_t(n)].empty(), !listed.count(n)) << "sound " << n;

  // The numbers the game's code and the fixed robot table name must stay listed.
  for (int n : {0, 1, 2, 3, 4, 5, 9, 10, 15, 18, 19, 20, 36, 56, 67, 68, 22, 23, 24, 25, 26, 27, 28})
    EXPECT_TRUE(listed.count(n)) << "sound " << n;
  // Slots the game knows to be empty: the robot table's silenced entries and the empty example.
  for (int n : {6, 69, 70, 71}) EXPECT_TRUE(sounds[size_t(n)].empty()) << "sound " << n;
  EXPECT_EQ(sounds[3].rateKey, 131);  // plays at 8,000 Hz
}

// Listen by numbers: every sound is loud enough somewhere, never clips, and starts and ends at silence.
TEST(Sounds, LevelsAreAudibleAndNeverClip) {
  for (const auto& e : soundEffects()) {
    const auto& pcm = e.sound.samples;
    std::string what = std::to_string(e.slot.number) + " " + e.slot.name;
    ASSERT_FALSE(pcm.empty()) << what;
    int peak = 0;
    size_t run = 0, longestClip = 0;
    for (uint8_t v : pcm) {
      peak = std::max(peak, std::abs(int(v) - 128));
      // The synthesizer clamps to 1 to 255, so a sample of 1 counts as clipped, as does 255.
      run = (v <= 1 || v == 255) ? run + 1 : 0;
      longestClip = std::max(longestClip, run);
    }
    EXPECT_EQ(longestClip, 0u) << what;
    // 64 of 127 steps requires a recipe peak of at least about 0.5; even the highest peak, 0.98,
    // gives about 124.5, within 125.
    EXPECT_GE(peak, 64) << what;
    EXPECT_LE(peak, 125) << what;
    // The loudest 20 ms: a sound that peaks once and is otherwise faint would fail here.
    size_t window = size_t(e.sound.rate() / 50);
    double best = 0, sum = 0;
    // A running sum of squares over the last window samples. Before a full window has passed, it
    // is divided by the samples seen so far.
    for (size_t i = 0; i < pcm.size(); ++i) {
      double d = (int(pcm[i]) - 128) / 128.0;
      sum += d * d;
      if (i >= window) {
        double o = (int(pcm[i - window]) - 128) / 128.0;
        sum -= o * o;
      }
      best = std::max(best, sum / double(std::min(i + 1, window)));
    }
    EXPECT_GE(std::sqrt(best), 0.12) << what;
    // The end must be silent, within one step. The start is not faded, so only a looser bound of
    // 24 steps holds there.
    EXPECT_LE(std::abs(int(pcm.back()) - 128), 1) << what;
    EXPECT_LE(std::abs(int(pcm.front()) - 128), 24) << what;
  }
}

TEST(Sounds, PreviewsAreWavFilesNamedBySlot) {
  auto previews = soundPreviews();
  auto list = slots();
  ASSERT_EQ(previews.size(), list.size());
  // Previews follow the sorted slot list, and slots 0 to 2 must be listed, so index 3 is slot 3.
  EXPECT_EQ(previews[3].name, "sound-003-block.wav");
  for (size_t i = 0; i < previews.size(); ++i) {
    const auto& b = previews[i].bytes;
    ASSERT_GE(b.size(), 46u);
    // Offset 40 is the data chunk's size field.
    uint32_t data = word(b, 40);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes, the pad byte included.
    EXPECT_EQ(word(b, 4), b.size() - 8) << previews[i].name;
    EXPECT_EQ(b.size(), 44 + data + (data & 1)) << previews[i].name;
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  }
  // The rate and the samples as they are in the bank.
  formats::Sound odd{166, {128, 140, 120}};
  auto wav = wavFile(odd);
  EXPECT_EQ(word(wav, 24), 11111u);
  // 44 header bytes, 3 samples and 1 pad byte.
  EXPECT_EQ(wav.size(), 48u);
  EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.begin() + 47), odd.samples);
}

TEST(Sounds, RecipeErrorsNameTheLine) {
  struct Case {
    const char* text;
    std::string error;
  };
  const std::string head = "sound 012 thing\n  rate 11111\n  length 0.1\n";
  const Case cases[] = {
      {"rate 11111\n", "t.txt:1: 'rate' before the first sound"},
      {"sound 12\n", "t.txt:1: expected: sound NUMBER NAME"},
      {"sound 299 big\n", "t.txt:1: sound number '299' is not 0 to 298"},
      {"sound 7 Loud\n", "t.txt:1: sound name 'Loud' is not lower-case-words"},
      {"sound 7 a\n  rate 11000\n", "t.txt:2: no rate key plays 11000 Hz (nearest 10989 and 11111)"},
      {"sound 7 a\n  length 0.2\n", "t.txt:2: give the rate before the length"},
      {"sound 7 a\n  rate 8000\n  length 9\n", "t.txt:3: length 9 s is not 1 to 65535 samples at this rate"},
      {"sound 7 a\n  rate 8000\n  length 0.1\n", "t.txt:1: sound 7 has no layers"},
      {"sound 7 a\n  noise gain 1\n", "t.txt:1: sound 7 needs a rate and a length"},
      {"sound 7 a\n\n  bell 3\n", "t.txt:3: unknown word 'bell'"},
      {"+  noise frq 3\n", "t.txt:4: unknown layer setting 'frq'"},
      {"+  tone freq 300>x\n", "t.txt:4: '300>x' after 'freq' is not a frequency or FROM>TO"},
      {"+  tone freq 6000\n", "t.txt:4: a frequency at or above half the rate (5555 Hz)"},
      {"+  ring freq 2000 partials 1 3\n", "t.txt:4: a frequency at or above half the rate (5555 Hz)"},
      {"+  noise lowpass 9000\n", "t.txt:4: a cutoff at or above half the rate (5555 Hz)"},
      {"+  noise decay -1\n", "t.txt:4: 'decay' must be above 0"},
      {"+  noise gain\n", "t.txt:4: 'gain' needs a value"},
      {"+  ring freq 300\n", "t.txt:4: a ring needs partials"},
      {"+  tone partials 1 2\n", "t.txt:4: only a ring has partials"},
      {"+  dust gain 1\n", "t.txt:4: dust needs a density"},
      {"+  tone repeat 3\n", "t.txt:4: 'repeat' needs 'every'"},
      {"+  tone voices 20\n", "t.txt:4: 'voices' must be a whole number from 1 to 16"},
      {"+  noise at 0.5\n", "t.txt:4: the layer starts at or after the sound's end"},
      {"+  noise lowpass 300 lowpass 400\n", "t.txt:4: 'lowpass' given twice"},
      {"+  noise tremolo 5 2\n", "t.txt:4: tremolo depth must be 0 to 1"},
      {"+  noise gain 1\n  peak 1.5\n", "t.txt:5: peak must be 0.1 to 0.98"},
  };
  for (const auto& c : cases) {
    std::string text = c.text[0] == '+' ? head + (c.text + 1) : c.text;
    EXPECT_EQ(errorOf([&] { parseSoundRecipes("t.txt", text); }), c.error) << c.text;
  }
  // A good one, with comments and every kind of layer.
  auto r = parseSoundRecipes("t.txt", head + "  # a comment\n  noise gain 0.5 decay 0.1 # the hiss\n"
                                             "  ring freq 300>200 glide 0.1 partials 1 1.5 2\n"
                                             "  dust density 40 repeat 2 every 0.03\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].number, 12);
  EXPECT_EQ(r[0].rateKey, 166);
  // round(0.1 × 11111) = 1111.
  EXPECT_EQ(r[0].samples, 1111u);
  ASSERT_EQ(r[0].layers.size(), 3u);
  EXPECT_EQ(r[0].layers[1].partials, (std::vector<double>{1, 1.5, 2}));
  EXPECT_EQ(r[0].layers[1].freqTo, 200);
  EXPECT_EQ(r[0].layers[2].line, 7);
  auto s = synthesizeSound(r[0]);
  // At most the length asked for: silence at the end is dropped, the last sample is silent.
  EXPECT_LE(s.samples.size(), 1111u);
  EXPECT_GE(s.samples.size(), 1000u);
  EXPECT_EQ(s.samples.back(), 128);
  // The same recipe synthesized twice gives identical samples.
  EXPECT_EQ(synthesizeSound(r[0]), s);
}

TEST(Sounds, SlotListErrorsNameTheLine) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"# fine\n003 block | a clank\n", "s.txt:2: expected NUMBER NAME | what | where"},
      {"003 | a clank | fights\n", "s.txt:1: expected NUMBER NAME before the first '|'"},
      {"300 big | a | b\n", "s.txt:1: slot number '300' is not 0 to 298"},
      {"x block | a | b\n", "s.txt:1: slot number 'x' is not 0 to 298"},
      {"003 Block | a | b\n", "s.txt:1: slot name 'Block' is not lower-case-words"},
      {"003 block |  | b\n", "s.txt:1: slot 3 needs what and where"},
      {"003 block | a | b\n\n003 clank | a | b\n", "s.txt:3: slot 3 is listed twice (also line 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { parseSoundSlots("s.txt", c.text); }), c.error) << c.text;
  // The input is out of order and has an extra bar, to show sorting and that where keeps the rest
  // of the line.
  auto ok = parseSoundSlots("s.txt", "020 b | two | menus\n003 a | one | fights | and more\n");
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_EQ(ok[0].number, 3);
  EXPECT_EQ(ok[0].where, "fights | and more");
  EXPECT_EQ(ok[1].name, "b");
}

}  // namespace
}  // namespace icx::datagen
