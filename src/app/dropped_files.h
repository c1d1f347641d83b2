#pragma once
// What a file dropped onto the game window is for: a mod package, a song for the player's music
// library, or neither.
#include <string_view>

#include "platform/page.h"

namespace icx {

// The extension of mod packages.
inline constexpr const char* kModExtension = ".icxmod";

enum class DropKind { MOD, SONG, OTHER };

// A name ending in ".icxmod" is a mod; an audio media type or a song's extension is a song. Case
// does not matter.
DropKind dropKind(const platform::DroppedFile& file);

}  // namespace icx
