// Writes the files of icxtool's ctest: good.zip (a small game archive), damaged.zip (its directory
// claims a name past the end of the file), installer.exe, image.png, scene.bk, robot.af, short.af,
// ALTPALS.DAT, strings.anim, ENGLISH.DAT (20 bytes: too short for a directory) and german.dat (two
// texts).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formats/testing/fixtures.h"
#include "formats/testing/game_fixtures.h"
#include "formats/text_table.h"

using namespace icx::formats::testing;

static void write(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::vector<ZipItem> items = {{"ICX/FIGHTR0.AF", sampleData(3000, 2, 1)}, {"ICX/MAIN.BK", sampleData(2000, 2, 2), 0},
                                {"ICX/SOUNDS.DAT", sampleData(1000, 1, 3)}, {"ICX/ENGLISH.DAT", sampleData(900, 0, 4)},
                                {"ICX/", {}, 0}};
  Bytes good = makeZip(items);
  write(dir / "good.zip", good);
  Bytes damaged = good;
  auto l = zipLayout(damaged);
  size_t last = l.directoryEntries.back();
  put16(damaged, last + 28, uint16_t(damaged.size() - last));
  write(dir / "damaged.zip", damaged);
  write(dir / "installer.exe", makeSelfExtracting(120000, good));
  PngSource png;
  png.width = 2;
  png.height = 2;
  png.colorType = 3;
  png.bitDepth = 8;
  png.samples = {0, 1, 1, 0};
  png.plte = {255, 0, 0, 0, 0, 255};
  png.trns = {0};
  write(dir / "image.png", makePng(png));
  write(dir / "scene.bk", icx::formats::writeBk(sampleBk(8, {6, 10}, 2)));
  Bytes robot = icx::formats::writeAf(sampleAf(3, {1, 11, 55}));
  write(dir / "robot.af", robot);
  robot.resize(robot.size() - 5);
  write(dir / "short.af", robot);
  write(dir / "ALTPALS.DAT", Bytes(8448, 63));
  std::string anims = "A1-B2-C3\nsp13s1l20sf0A1-B4-A3\n";
  write(dir / "strings.anim", Bytes(anims.begin(), anims.end()));
  write(dir / "ENGLISH.DAT", Bytes(20, 0));
  write(dir / "german.dat", icx::formats::writeTextTable({"JA", ""}));
  return 0;
}
