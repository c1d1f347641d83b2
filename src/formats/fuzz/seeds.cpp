// Writes the seed corpora of the format fuzz targets from generated fixtures (no committed blobs):
//   icx_formats_seeds OUTDIR   → OUTDIR/fuzz_zip, fuzz_inflate, fuzz_png, fuzz_import, fuzz_bk, fuzz_af,
//                                fuzz_anim, fuzz_sprite, fuzz_sounds
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "formats/sounds.h"
#include "formats/testing/fixtures.h"
#include "formats/testing/game_fixtures.h"

namespace fs = std::filesystem;
using namespace icx::formats::testing;
using icx::formats::testing::Bytes;

namespace {
// Output directory from the command line; write puts each target's files under root/target.
fs::path root;
// Creates root/target when needed and writes the bytes as one binary file, replacing a file of the
// same name.
void write(const std::string& target, const std::string& name, const Bytes& data) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
// The string's characters as bytes, without a terminator.
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output directory; otherwise usage text and exit status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: icx_formats_seeds OUTDIR\n");
    return 2;
  }
  root = argv[1];

  // ZIP and import seeds.
  std::vector<ZipItem> game = {{"ICX/FIGHTR0.AF", sampleData(600, 2, 1), 8},
                               {"ICX/MAIN.BK", sampleData(400, 2, 2), 0},
                               {"ICX\\SOUNDS.DAT", sampleData(300, 1, 3), 8},
                               {"ICX/ENGLISH.DAT", sampleData(500, 0, 4), 8},
                               {"ICX/", {}, 0},
                               {"Pil\xC3\xB6t.txt", text("utf8"), 0, true, "ex", "comment"}};
  // The game archive mixes '/' and '\' separators, has a folder entry and a non-ASCII name with
  // extra fields, so the ZIP and import targets start from each of these cases.
  Bytes zip = makeZip(game, "archive");
  write("fuzz_zip", "game.zip", zip);
  write("fuzz_zip", "sfx.exe", makeSelfExtracting(700, zip));
  // Small edge archives: a single entry, no entries, and an entry whose third field is 12 where
  // the others use 0 or 8.
  write("fuzz_zip", "single-stored.zip", makeZip({{"A.BK", text("stored bytes"), 0}}));
  write("fuzz_zip", "empty.zip", makeZip({}));
  write("fuzz_zip", "method.zip", makeZip({{"A.AF", text("abc"), 12}}));
  // The import target gets the same game archive, plain and self-extracting.
  write("fuzz_import", "game.zip", zip);
  write("fuzz_import", "sfx.exe", makeSelfExtracting(300, zip));
  // Nested: an installer of at least 1,000,000 bytes (its stub deflates to almost nothing).
  Bytes inner = makeSelfExtracting(1000000, zip);
  // The installer sits under a folder path in a zip; nested2 wraps that zip in another installer
  // inside a zip, so its game files lie two archive levels down, the deepest unpackArchive
  // searches.
  Bytes outer = makeZip({{"disk/ICX21.EXE", inner, 8}});
  write("fuzz_import", "nested1.zip", outer);
  write("fuzz_import", "nested2.zip", makeZip({{"x.zip", makeSelfExtracting(1000000, outer), 8}}));
  write("fuzz_import", "pieces.bin",
        Bytes{0, 3, 0, 'a', 'b', 'c', 1, 1, 0, 'm', 2, 2, 0, 's', 's', 3, 1, 0, 'e', 7, 2, 0, 'n', 'o'});

  // Inflate seeds: raw deflate of every kind at several levels.
  int n = 0;
  // Four kinds at four levels give sixteen streams, deflate-1 to deflate-16; the data length grows
  // with kind: 200, 1100, 2000 and 2900 bytes, and n is passed as sampleData's third argument.
  for (int kind = 0; kind < 4; ++kind)
    for (int level : {0, 1, 6, 9}) {
      ++n;
      write("fuzz_inflate", "deflate-" + std::to_string(n), deflateRaw(sampleData(size_t(200 + 900 * kind), kind, uint32_t(n)), level));
    }
  write("fuzz_inflate", "zlib-text", zlibCompress(sampleData(3000, 0, 5)));
  // deflateRaw of zero bytes, at its default level.
  write("fuzz_inflate", "empty", deflateRaw(Bytes{}));

  // PNG seeds: every colour type and depth, with palette and transparency.
  struct K {
    // Colour type and bit depth as the PNG standard numbers them: 0 grey, 2 RGB, 3 palette, 4 grey
    // with alpha, 6 RGBA.
    uint8_t ct, depth;
  };
  // A fixed seed keeps the generated samples the same on every run.
  std::mt19937 rng(7);
  for (K k : {K{0, 1}, K{0, 2}, K{0, 4}, K{0, 8}, K{0, 16}, K{3, 1}, K{3, 2}, K{3, 4}, K{3, 8}, K{2, 8}, K{2, 16},
              K{4, 8}, K{4, 16}, K{6, 8}, K{6, 16}}) {
    PngSource s;
    s.width = 5;
    s.height = 6;
    s.colorType = k.ct;
    s.bitDepth = k.depth;
    // One sample per channel per pixel, e.g. 30 pixels × 4 channels = 120 samples for type 6.
    s.samples.resize(5 * 6 * pngChannels(k.ct));
    // Each sample is below 2^depth, e.g. 0–15 at depth 4; at depth 16 the bound is 65536, the full
    // uint16_t range.
    for (auto& v : s.samples) v = uint16_t(rng() % (1u << k.depth));
    // A palette image gets three bytes for each of its 2^depth entries (12 bytes at depth 2) and
    // transparency values for its first three entries.
    if (k.ct == 3) s.plte = sampleData(3 * (1u << k.depth), 1, 3), s.trns = {0, 80, 160};
    // Grey transparency is one 16-bit value (two bytes); RGB transparency is three 16-bit values
    // (six bytes).
    if (k.ct == 0) s.trns = {0, 1};
    if (k.ct == 2) s.trns = {0, 1, 0, 2, 0, 3};
    s.idatSplit = 2;
    write("fuzz_png", "png-" + std::to_string(k.ct) + "-" + std::to_string(k.depth), makePng(s));
  }
  // BK and AF seeds (first byte: 0 strict, 1 lenient), small so that mutations reach every field.
  auto withMode = [](uint8_t mode, Bytes b) {
    b.insert(b.begin(), mode);
    return b;
  };
  using icx::formats::BkRaw;
  BkRaw tiny = sampleBk(8, {0, 10}, 1, 2);
  // The background is shrunk to 4×2, so it holds 8 bytes, each set to 100.
  tiny.width = 4, tiny.height = 2, tiny.background.assign(8, 100);
  tiny.anims[10]->animation.sprites[0].index = 2;
  // A copy of anim 10's first sprite, with missing = 1, is appended to anim 0, so two animations
  // hold a sprite with index 2.
  icx::formats::Sprite shared = tiny.anims[10]->animation.sprites[0];
  shared.missing = 1;
  tiny.anims[0]->animation.sprites.push_back(shared);
  // bare is tiny without palettes and remaps, for the no-palette seeds.
  BkRaw bare = tiny;
  bare.palettes.clear(), bare.remaps.clear();
  for (uint8_t mode : {0, 1}) {
    write("fuzz_bk", "tiny-" + std::to_string(mode), withMode(mode, icx::formats::writeBk(tiny)));
    write("fuzz_bk", "no-palette-" + std::to_string(mode), withMode(mode, icx::formats::writeBk(bare)));
    auto af = sampleAf(0, {1, 11, 55}, 3);
    write("fuzz_af", "robot-" + std::to_string(mode), withMode(mode, icx::formats::writeAf(af)));
  }
  write("fuzz_bk", "arena", withMode(0, icx::formats::writeBk(sampleBk(8, {6, 7, 10, 24}, 2, 4))));

  // Animation strings.
  int k = 0;
  for (const char* t : {"A1-B2-C3", "sp13s1l20sf0A1-B4-A3", "Z3-mx+160my+100m15mp10Z1-Z300", "x=160y=100Z90-",
                        "bpd1bpobzA1-", "jf5A1-B2-", "sf-A1-", "A40000-", "cA1-zzO7-bj2zzO2", "d-5ptd3ptp4ptr5A2-"})
    write("fuzz_anim", "anim-" + std::to_string(++k), text(t));

  // Sprites: u16 width, u16 height, then the run-length data.
  auto spriteSeed = [](uint16_t w, uint16_t h, Bytes rle) {
    // Little-endian u16 width and height, the four bytes the sprite target reads first.
    Bytes b = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    b.insert(b.end(), rle.begin(), rle.end());
    return b;
  };
  icx::formats::Sprite ps = patternSprite(13, 9, 5);
  write("fuzz_sprite", "pattern", spriteSeed(13, 9, Bytes(ps.bytes().begin(), ps.bytes().end())));
  write("fuzz_sprite", "end-only", spriteSeed(3, 3, {3, 0}));
  write("fuzz_sprite", "row-run", spriteSeed(3, 2, {6, 0, 9, 0, 7, 8}));
  write("fuzz_sprite", "overlong", spriteSeed(2, 2, {0x29, 0, 1, 2, 3, 4, 5}));
  // 60537 × 60537 = 3,664,728,369 pixels, above 64 Ki, so the sprite target runs this seed only if
  // that also exceeds kMaxSpritePixels.
  write("fuzz_sprite", "huge", spriteSeed(60537, 60537, {5, 0, 1}));

  // Sound banks: a few short records of both kinds, and one sound only.
  icx::formats::Sound beep{131, {128, 200, 56, 128}}, chirp{211, {128, 255, 0, 90, 128}};
  // A default-constructed Sound sits between the two others, so the bank also holds an empty
  // record.
  write("fuzz_sounds", "three", icx::formats::writeSounds({beep, {}, chirp}));
  write("fuzz_sounds", "one", icx::formats::writeSounds({chirp}));
  return 0;
}
