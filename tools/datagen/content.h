#pragma once
// The generator's source material: the readable text files under tools/datagen/content/, compiled
// into the tool so it needs nothing beside itself. Paths are relative to content/, with '/'.
#include <string_view>
#include <vector>

namespace icx::datagen {

// The file's text; throws std::runtime_error "no content file PATH" when there is none.
std::string_view contentFile(std::string_view path);

// Every content path, sorted.
std::vector<std::string_view> contentPaths();

}  // namespace icx::datagen
