#include "formats/sounds.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

namespace icx::formats {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::errorOf;

uint32_t get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
  return v;
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Sound ramp(uint8_t key, size_t length) {
  Sound s;
  s.rateKey = key;
  for (size_t i = 0; i < length; ++i) s.samples.push_back(uint8_t(100 + i % 50));
  return s;
}

// Three records: 5 samples at 8,000 Hz, an empty one, 3 samples at 22,222 Hz.
std::vector<Sound> threeSounds() { return {ramp(131, 5), Sound{}, ramp(211, 3)}; }

TEST(Sounds, RoundTripWithOffsetsAndRates) {
  auto sounds = threeSounds();
  Bytes file = writeSounds(sounds);
  // Header 16 (0, H, two offsets), then 2 + 1 + 5, 2, 2 + 1 + 3 bytes.
  ASSERT_EQ(file.size(), 16u + 8 + 2 + 6);
  EXPECT_EQ(get32(file, 0), 0u);
  EXPECT_EQ(get32(file, 4), 16u);
  EXPECT_EQ(get32(file, 8), 24u);   // record 1
  EXPECT_EQ(get32(file, 12), 26u);  // record 2
  EXPECT_EQ(file[24], 0);           // the empty record is its length alone
  EXPECT_EQ(file[26], 3);
  EXPECT_EQ(file[28], 211);
  auto back = parseSounds(file);
  EXPECT_EQ(back, sounds);
  EXPECT_EQ(back[0].rate(), 8000);
  EXPECT_EQ(back[2].rate(), 22222);
  EXPECT_TRUE(back[1].empty());

  // The built-in shape: 299 records behind a 1,200-byte header, sound 6 empty.
  std::vector<Sound> bank(kSoundCount);
  for (int n = 0; n < kSoundCount; ++n)
    if (n != 6) bank[size_t(n)] = ramp(uint8_t(131 + n % 80), size_t(1 + n));
  Bytes big = writeSounds(bank);
  EXPECT_EQ(get32(big, 4), kSoundsHeaderSize);
  EXPECT_EQ(parseSounds(big), bank);
  // Every offset names the start of its record: its length field.
  size_t at = kSoundsHeaderSize;
  for (int n = 1; n < kSoundCount; ++n) {
    at += 2 + (bank[size_t(n - 1)].empty() ? 0 : 1 + bank[size_t(n - 1)].samples.size());
    ASSERT_EQ(get32(big, 4 + 4 * size_t(n)), at) << "sound " << n;
  }
}

TEST(Sounds, ReaderSkipsOffsetsAndIgnoresTrailingBytes) {
  Bytes file = writeSounds(threeSounds());
  put32(file, 8, 0xDEADBEEF);
  put32(file, 12, 7);
  file.push_back(42);
  EXPECT_EQ(parseSounds(file), threeSounds());
  // An empty sound written with a rate key reads back as the empty record it is.
  Sound keyed;
  keyed.rateKey = 200;
  EXPECT_EQ(parseSounds(writeSounds({keyed})), std::vector<Sound>{Sound{}});
}

TEST(Sounds, DamagedFilesFailWithTheirTexts) {
  struct Case {
    const char* what;
    size_t cut;      // the file cut to this size (0: whole)
    size_t at;       // a u32 written here ...
    uint32_t value;  // ... with this value (at 0 with value 0: unchanged)
    std::string error;
  };
  // The whole file is 32 bytes.
  const Case cases[] = {
      {"first word not 0", 0, 0, 1, "SOUNDS.DAT: bad header"},
      {"header of 4 bytes: no record", 0, 4, 4, "SOUNDS.DAT: bad header"},
      {"header size not a multiple of 4", 0, 4, 18, "SOUNDS.DAT: bad header"},
      {"header size 0", 0, 4, 0, "SOUNDS.DAT: bad header"},
      {"header larger than the file", 0, 4, 4000, "Read of 2 bytes at 4000 past end of data (32)"},
      {"header size near 4 GiB", 0, 4, 0xFFFFFFFC, "Read of 2 bytes at 4294967292 past end of data (32)"},
      {"header size pointing into the samples", 0, 4, 20, "Read of 26213 bytes at 23 past end of data (32)"},
      {"only the first word", 4, 0, 0, "Read of 4 bytes at 4 past end of data (4)"},
      {"samples cut short", 22, 0, 0, "Read of 5 bytes at 19 past end of data (22)"},
      {"rate key missing", 18, 0, 0, "Read of 1 bytes at 18 past end of data (18)"},
      {"last record cut short", 31, 0, 0, "Read of 3 bytes at 29 past end of data (31)"},
      {"empty data", 0xFFFF, 0, 0, "Read of 4 bytes at 0 past end of data (0)"},
  };
  for (const auto& c : cases) {
    Bytes file = writeSounds(threeSounds());
    ASSERT_EQ(file.size(), 32u);
    if (c.at != 0 || c.value != 0) put32(file, c.at, c.value);
    if (c.cut == 0xFFFF) file.clear();
    else if (c.cut != 0) file.resize(c.cut);
    EXPECT_EQ(errorOf([&] { parseSounds(file); }), c.error) << c.what;
  }
}

TEST(Sounds, WriterRefusesWhatCannotReadBack) {
  EXPECT_EQ(errorOf([] { writeSounds({}); }), "SOUNDS.DAT: no sounds");
  std::vector<Sound> sounds = {ramp(131, 10), ramp(150, kMaxSoundSamples + 1)};
  EXPECT_EQ(errorOf([&] { writeSounds(sounds); }), "SOUNDS.DAT: sound 1 has 65536 samples (65535 at most)");
  sounds[1].samples.pop_back();
  EXPECT_EQ(parseSounds(writeSounds(sounds)), sounds);
}

}  // namespace
}  // namespace icx::formats
