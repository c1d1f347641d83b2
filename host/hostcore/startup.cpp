/*
 * Makes two start-up choices that need no GUI. The first is whether to open the studio, decided
 * from the arguments or from the file stem of the APPIMAGE path or the executable. The second is
 * whether to set the web engine's DMA-BUF renderer variable when a driver folder exists under
 * /proc/driver.
 */
#include "startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace icx::host {

namespace {

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string lowerFileStem(std::string_view path) {
  auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A leading dot is part of the name, not an extension (".studio" has no extension).
  auto dot = name.find_last_of('.');
  // dot > 0 keeps a name that starts with a dot whole, so .STUDIO gives .studio.
  // Game.Studio.AppImage loses only its last part, giving game.studio.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return out;
}

bool studioStart(const std::vector<std::string>& args, const char* appImage,
                 const std::optional<std::string>& executablePath) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (equalsIgnoreAsciiCase(args[i], "--studio")) return true;
  }
  std::string path;
  if (appImage) {
    path = appImage;
  } else if (executablePath) {
    path = *executablePath;
  } else {
    return false;
  }
  // When APPIMAGE is set it is the only path consulted, even if its stem lacks studio and the
  // executable's stem has it.
  return lowerFileStem(path).find("studio") != std::string::npos;
}

bool studioStart(const std::vector<std::string>& args) {
  std::optional<std::string> exe;
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink does not terminate its text, so the length is used. A result that fills the whole
  // buffer may be cut short, so it is ignored.
  if (n > 0 && size_t(n) < sizeof buf) exe = std::string(buf, size_t(n));
  return studioStart(args, std::getenv("APPIMAGE"), exe);
}

std::optional<std::string> dmabufOverride(bool nvidiaDriverPresent, const char* currentValue) {
  // An empty current value counts as set and is left alone.
  if (!nvidiaDriverPresent || currentValue != nullptr) return std::nullopt;
  return std::string("1");
}

void prepareEnvironment() {
  struct stat st;
  bool nvidia = stat("/proc/driver/nvidia", &st) == 0;
  if (auto value = dmabufOverride(nvidia, std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"))) {
    // The overwrite flag is 0, so a value set in the meantime is kept.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", value->c_str(), 0);
  }
}

}  // namespace icx::host
