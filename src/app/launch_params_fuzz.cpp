// Any query string parses without undefined behaviour, and every value lands in its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/launch_params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  icx::LaunchParams p = icx::parseLaunchParams(std::string_view(reinterpret_cast<const char*>(data), size));
  if (p.fight && (*p.fight < 0 || *p.fight > icx::kLastArenaNumber)) std::abort();
  if (p.scene && (*p.scene < 1 || *p.scene > icx::kLastSceneId)) std::abort();
  for (const auto& v : {p.p1, p.p2, p.h1, p.h2})
    if (v && (*v < 0 || *v > icx::kMaxPilotOrRobot)) std::abort();
  return 0;
}
