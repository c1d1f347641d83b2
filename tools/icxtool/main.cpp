// icxtool: checks and dumps game data files through the game's own readers.
//   icxtool check FILE...   one line per file: "FILE: summary" or "FILE: the reader's error"; exit 1 if any failed
//   icxtool dump FILE       the parsed records as JSON
//   icxtool formats         the registered formats
//   icxtool anim TEXT       the frames and tags of an animation string as JSON
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "format.h"
#include "formats/anim_json.h"

namespace {

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

int usage() {
  std::cerr << "usage: icxtool check FILE...\n       icxtool dump FILE\n       icxtool formats\n       icxtool anim TEXT\n";
  return 2;
}

std::string unknownFormatText() {
  std::string known;
  for (const auto& f : icxtool::formats())
    for (const auto& e : f.extensions) known += (known.empty() ? "" : ", ") + e;
  return "unknown format (icxtool reads " + known + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "formats") {
    for (const auto& f : icxtool::formats()) {
      std::cout << f.id << ": " << f.description;
      for (const auto& e : f.extensions) std::cout << " " << e;
      std::cout << "\n";
    }
    return 0;
  }
  if (cmd == "anim" && argc == 3) {
    try {
      std::cout << icxtool::animJson(argv[2]).dump(2) << "\n";
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (cmd == "check" && argc >= 3) {
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
      std::string path = argv[i];
      std::string line;
      auto data = readFile(path);
      if (!data) {
        line = "cannot read the file";
        ++failed;
      } else if (const auto* f = icxtool::findFormat(path, *data)) {
        try {
          line = f->check(*data);
        } catch (const std::exception& e) {
          line = e.what();
          ++failed;
        }
      } else {
        line = unknownFormatText();
        ++failed;
      }
      std::cout << path << ": " << line << "\n";
    }
    return failed ? 1 : 0;
  }
  if (cmd == "dump" && argc == 3) {
    std::string path = argv[2];
    auto data = readFile(path);
    if (!data) {
      std::cerr << path << ": cannot read the file\n";
      return 1;
    }
    const auto* f = icxtool::findFormat(path, *data);
    if (!f) {
      std::cerr << path << ": " << unknownFormatText() << "\n";
      return 1;
    }
    try {
      nlohmann::ordered_json j = f->dump(*data);
      std::cout << j.dump(2) << "\n";
    } catch (const std::exception& e) {
      std::cerr << path << ": " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  return usage();
}
