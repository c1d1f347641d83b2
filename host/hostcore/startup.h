#pragma once
// Process start-up decisions that need no GUI: studio mode and the environment rule.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icx::host {

// Whether this process opens the studio window instead of the game: "--studio" in any letter case
// among the arguments after the program name, or "studio" in the file stem of the AppImage (when
// APPIMAGE is set) or else of the running executable.
bool studioStart(const std::vector<std::string>& args, const char* appImage,
                 const std::optional<std::string>& executablePath);

// The same, reading APPIMAGE and /proc/self/exe.
bool studioStart(const std::vector<std::string>& args);

// The lower-cased file stem of a path: no directories, no last extension. Invalid UTF-8 is
// replaced, so only ASCII letters change case.
std::string lowerFileStem(std::string_view path);

// The NVIDIA rule: the value to give WEBKIT_DISABLE_DMABUF_RENDERER, or nothing to leave it alone.
std::optional<std::string> dmabufOverride(bool nvidiaDriverPresent, const char* currentValue);

// Applies the NVIDIA rule to this process's environment; must run before any web view exists.
void prepareEnvironment();

}  // namespace icx::host
