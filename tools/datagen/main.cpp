// datagen: writes the game's own built-in data set.
//   datagen OUTDIR            the data files (the same bytes on every run)
//   datagen --digest          the digest of the whole set (tools/datagen/set.digest records it)
//   datagen --preview DIR     pictures and sounds of the set, to look at and listen to
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "datagen.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int usage() {
  std::cerr << "usage: datagen OUTDIR\n       datagen --digest\n       datagen --preview DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string first = argc > 1 ? argv[1] : "";
    if (first == "--digest" && argc == 2) {
      std::cout << icx::datagen::setDigest(icx::datagen::generateDataSet()) << "\n";
      return 0;
    }
    if (first == "--preview") {
      if (argc != 3) return usage();
      std::filesystem::path dir = argv[2];
      std::filesystem::create_directories(dir);
      for (const auto& f : icx::datagen::generatePreviews()) writeFile(dir / f.name, f.bytes);
      return 0;
    }
    if (argc != 2 || first.empty() || first[0] == '-') return usage();
    std::filesystem::path dir = first;
    std::filesystem::create_directories(dir);
    for (const auto& f : icx::datagen::generateDataSet()) writeFile(dir / f.name, f.bytes);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "datagen: " << e.what() << "\n";
    return 1;
  }
}
