#pragma once
// Shared by the format fuzz targets: only the specified failures, with their exact texts, may leave
// a reader; anything else aborts so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace icx::formats::fuzz {

[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz oracle: %s %.*s\n", what, int(detail.size()), detail.data());
  std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

}  // namespace icx::formats::fuzz
