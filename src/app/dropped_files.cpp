/*
 * Sorts a dropped file as a mod, a song or other: first the mod extension, then an audio media
 * type, then known song extensions, each suffix matched without regard to case.
 */
#include "app/dropped_files.h"

#include <string>

namespace icx {

namespace {

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s = s.substr(s.size() - suffix.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Only the name's character is lowered, so each suffix must be given in lowercase: "TRACK.MP3"
    // matches ".mp3".
    char c = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] - 'A' + 'a') : s[i];
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

DropKind dropKind(const platform::DroppedFile& file) {
  if (endsWithNoCase(file.name, kModExtension)) return DropKind::MOD;
  if (std::string_view(file.type).starts_with("audio/")) return DropKind::SONG;
  // The music library's file kinds; a browser often gives no type for them.
  for (const char* ext : {".mp3", ".ogg", ".oga", ".opus", ".wav", ".flac", ".m4a", ".aac", ".weba", ".webm", ".mp4"}) {
    if (endsWithNoCase(file.name, ext)) return DropKind::SONG;
  }
  return DropKind::OTHER;
}

}  // namespace icx
