#pragma once
// Tests' access to the project's hand-made built-in files (assets/), as the host serves them.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/fetcher.h"

namespace icx::testing {

// The file at `path` under assets/ ("lang/ui/de.json"); throws when it is missing.
inline std::string shippedFile(const std::string& path) {
  std::ifstream in(std::string(ICX_ASSETS_DIR) + "/" + path, std::ios::binary);
  if (!in) throw std::runtime_error("no shipped file " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shipped translation files of German, served at their paths.
inline void serveGermanTranslations(platform::MemoryFetcher& fetcher) {
  for (const char* path : {"lang/ui/de.json", "lang/de.json", "lang/trn/de.json"})
    fetcher.serveText(path, shippedFile(path));
}

}  // namespace icx::testing
