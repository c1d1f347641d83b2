#include "content.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "content_files.h"

namespace icx::datagen {

std::string_view contentFile(std::string_view path) {
  for (const auto& f : kContentFiles)
    if (f.path == path) return f.text;
  throw std::runtime_error("no content file " + std::string(path));
}

std::vector<std::string_view> contentPaths() {
  std::vector<std::string_view> paths;
  for (const auto& f : kContentFiles) paths.push_back(f.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace icx::datagen
