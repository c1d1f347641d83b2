// Writes the seed corpora of the text-format and translation fuzz targets from in-code fixtures:
//   icx_text_formats_seeds OUTDIR → OUTDIR/fuzz_text_table, fuzz_pic, fuzz_trn, fuzz_pilot, fuzz_translations
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/testing/text_fixtures.h"
#include "formats/text_table.h"

namespace fs = std::filesystem;
using namespace icx::formats;
using Bytes = std::vector<uint8_t>;

namespace {
// Output directory; each target's files go under root/target.
fs::path root;
// Creates root/target when needed and writes the bytes as one binary file, replacing a file of the
// same name.
void write(const std::string& target, const std::string& name, const Bytes& data) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
// Writes the string's bytes unchanged, so the JSON seeds keep their exact characters.
void writeText(const std::string& target, const std::string& name, const std::string& text) {
  write(target, name, Bytes(text.begin(), text.end()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icx_text_formats_seeds OUTDIR\n");
    return 2;
  }
  root = argv[1];

  // Covers an empty entry, a newline, a brace tag, a non-ASCII character and a 300-byte entry.
  write("fuzz_text_table", "small.dat", writeTextTable({"", "MENU\n", "{SIZE 8}HELP", "\u00C4RGER", std::string(300, 'x')}));
  std::vector<std::string> german;
  // kGermanTextCount entries; indices 0, 7, 14… are empty, and the rest are "T" followed by the
  // index, e.g. "T1".
  for (size_t i = 0; i < kGermanTextCount; ++i) german.push_back(i % 7 ? "T" + std::to_string(i) : "");
  write("fuzz_text_table", "german.dat", writeTextTable(german));

  write("fuzz_pic", "players.pic", writePic({testing::samplePhoto(12, 10, 1), testing::samplePhoto(8, 6, 2)}));
  write("fuzz_pic", "empty.pic", writePic({}));

  write("fuzz_trn", "one.trn", writeTrn(testing::sampleTournament(1, 3)));
  write("fuzz_trn", "two.trn", writeTrn(testing::sampleTournament(2, 4)));

  Pilot p = testing::samplePilot(5);
  // Each pilot seed starts with a byte 0, 1 or 2 telling whether savePlayer, saveFull or
  // saveTrnPilot output follows.
  for (int form = 0; form < 3; ++form) {
    ByteWriter w;
    w.u8(uint8_t(form));
    if (form == 0) p.savePlayer(w);
    else if (form == 1) p.saveFull(w);
    else p.saveTrnPilot(w);
    write("fuzz_pilot", "form" + std::to_string(form), w.toBytes());
  }

  // Plain keys, a key with a "menu|" prefix, a {name} placeholder, and a plural object with one,
  // few and other forms.
  writeText("fuzz_translations", "ui.json",
            R"({"Play":"Spielen","menu|Back":"Zur\u00fcck","Hello {name}":"Hallo {name}",)"
            R"("{n} wins":{"one":"{n} Sieg","few":"{n} x","other":"{n} Siege"}})");
  // An array holding an empty string and a null.
  writeText("fuzz_translations", "texts.json", R"(["Null","",null,"Drei"])");
  // Numeric string keys next to a key whose value is a number instead of a string.
  writeText("fuzz_translations", "numbered.json", R"({"0":"a","12":"b","x":1})");
  return 0;
}
