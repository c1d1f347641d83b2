#pragma once
// Saving a file the game made (a screenshot, a clip, a replay, a mod...) into the user's download
// folder, in a subfolder of the game's own. A saved file never replaces another one.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostcore/commands.h"

namespace icx::host {

inline constexpr const char* kSaveSubfolder = "Ironclash 3870 Divedodedo";

// Only ASCII letters, digits, space, "-", "." and "_"; then no leading dots or spaces and no trailing
// white space. Slashes go, so a name never leaves the folder.
std::string safeFileName(std::string_view requested);

// Whether the name's extension is one the game saves (png, gif, mp4, webm, rec, icxmod, icxbot, icxtrn,
// zip, json, in any case).
bool savedKind(std::string_view name);

// The checked name of a "save_file" call: the raw body must be present ("expected the file's bytes"),
// the "x-file-name" header visible ASCII or tabs ("missing file name"), the sanitised name not empty
// and of a saved kind. Throws CommandError with those texts.
std::string checkSaveRequest(const CommandRequest& request);

// The user's download folder: XDG_DOWNLOAD_DIR from user-dirs.dirs in XDG_CONFIG_HOME (else
// ~/.config), else ~/Downloads. Throws CommandError when the home folder is not known.
std::filesystem::path downloadFolder(const Environment& env);

// Writes bytes as a new file in folder (created with its parents): name, else "stem (2).ext",
// "stem (3).ext" ... The file is created exclusively, so two saves at once never pick the same path,
// and a symbolic link in the way is never followed. A failed write leaves no partial file behind.
// Returns the path written; throws CommandError with the system's text.
std::filesystem::path writeNewFile(const std::filesystem::path& folder, const std::string& name,
                                   const std::vector<uint8_t>& bytes);

// The whole "save_file" command: checks, folder, write. Returns the written path.
std::filesystem::path saveFile(const CommandRequest& request, const Environment& env);

}  // namespace icx::host
