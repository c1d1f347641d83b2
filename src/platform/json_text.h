#pragma once
// Parsing JSON text from outside (storage, files, peers): never throws, and refuses nesting deeper
// than a limit, since a deeply nested value would overflow the stack in the recursive parts of
// nlohmann-json (dump, comparison) and of its users.
#include <nlohmann/json.hpp>
#include <string_view>

namespace icx::platform {

inline constexpr int kJsonMaxDepth = 64;

// Whether no array or object in `text` is nested deeper than `maxDepth` (brackets inside strings do
// not count). A cheap scan before parsing; it does not check that the text is JSON.
bool jsonDepthWithin(std::string_view text, int maxDepth = kJsonMaxDepth);

// The parsed value, or a discarded value (`is_discarded()`) when the text is not JSON or is nested
// too deeply.
nlohmann::json parseJson(std::string_view text, int maxDepth = kJsonMaxDepth);

}  // namespace icx::platform
