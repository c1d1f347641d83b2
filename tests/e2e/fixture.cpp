// Files the end-to-end tests hand to the host, made by the same fixture code as the unit tests.
//   icx_e2e_fixture gamedata DIR       a stand-in built-in set: the required files and manifest.json
//   icx_e2e_fixture zip OUT [damaged]  a ZIP of the required files, above the import's size threshold;
//                                      `damaged`: its directory claims a name past the end of the file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "formats/bk.h"
#include "formats/testing/fixtures.h"
#include "formats/testing/game_fixtures.h"

namespace {

using icx::formats::testing::Bytes;
namespace fixtures = icx::formats::testing;

const char* const kRequired[] = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"};

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string what = argc > 2 ? argv[1] : "";
    if (what == "gamedata" && argc == 3) {
      std::filesystem::path dir = argv[2];
      std::filesystem::create_directories(dir);
      std::string manifest = "{\"files\":[";
      std::vector<std::string> names(std::begin(kRequired), std::end(kRequired));
      for (const std::string& name : names) {
        // The game state opens the menu's scene file, so that one has to be readable.
        Bytes b = name == "MAIN.BK" ? icx::formats::writeBk(fixtures::sampleBk(1, {}, 1, 3))
                                    : bytesOf(std::string("e2e built-in ") + name);
        write(dir / name, b);
        if (manifest.back() != '[') manifest += ",";
        manifest += "{\"name\":\"" + name + "\",\"size\":" + std::to_string(b.size()) + "}";
      }
      write(dir / "manifest.json", bytesOf(manifest + "]}"));
      return 0;
    }
    if (what == "zip" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "damaged"))) {
      std::vector<fixtures::ZipItem> items;
      for (const char* name : kRequired)
        items.push_back({std::string("ICX/") + name, std::string(name) == "MAIN.BK"
                                                          ? icx::formats::writeBk(fixtures::sampleBk(4, {}, 1, 6))
                                                          : bytesOf(std::string("e2e zipped ") + name)});
      items.push_back({"ICX/PADDING.BIN", fixtures::sampleData(150000, 1), 0});
      Bytes zip = fixtures::makeZip(items);
      if (argc == 4) fixtures::put16(zip, fixtures::zipLayout(zip).directoryEntries.back() + 28, 60000);
      write(argv[2], zip);
      return 0;
    }
    std::cerr << "usage: icx_e2e_fixture gamedata DIR | zip OUT [damaged]\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "icx_e2e_fixture: " << e.what() << "\n";
    return 1;
  }
}
