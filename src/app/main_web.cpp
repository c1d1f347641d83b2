// The game's entry point in the page. Until the boot sequence exists it only reports that the
// C++ runs, including a C++ exception round trip (user-facing errors travel as exceptions).
#include <cstdio>
#include <stdexcept>

#include "icx_version.h"

int main() {
  const char* exceptions = "off";
  try {
    throw std::runtime_error("probe");
  } catch (const std::exception&) {
    exceptions = "on";
  }
  std::printf("[boot] %s %s: wasm module running (exceptions %s)\n", icx::kTitle, icx::kVersion, exceptions);
  return 0;
}
