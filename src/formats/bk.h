#pragma once
// BK scene files: the reader and writer (`BkRaw`), the run-time `BkFile` of a scene built from a raw
// record, mod arenas completed from ARENA0.BK, and the .WID wide background picture.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/animation.h"
#include "formats/loaded_animation.h"
#include "formats/palette.h"
#include "formats/surface.h"

namespace icx::formats {

inline constexpr int kBkAnimSlots = 50;
inline constexpr int kSoundTableSize = 30;
using SoundTable = std::array<uint8_t, kSoundTableSize>;

struct BkAnimRecord {
  uint8_t nullValue = 0;
  uint8_t chainHit = 0;
  uint8_t chainNoHit = 0;
  uint8_t repeat = 0;
  uint16_t probability = 0;
  uint8_t hazardDamage = 0;
  std::string footerString;
  Animation animation;
  bool operator==(const BkAnimRecord&) const = default;
};

struct BkRaw {
  uint32_t fileId = 0;
  uint8_t unknownA = 0;
  uint16_t width = 320;
  uint16_t height = 200;
  std::array<std::optional<BkAnimRecord>, kBkAnimSlots> anims;
  std::vector<uint8_t> background;  // width × height
  std::vector<Palette> palettes;
  std::vector<RemapTables> remaps;  // one set per palette
  SoundTable soundTable{};
  bool operator==(const BkRaw&) const = default;
};

// Lenient (mod studio packages): no coordinate limit, strings up to 65,535 characters.
BkRaw readBk(ByteView data, bool lenient = false);
// Throws with "animation {id}: " before the animation's errors; returns nothing partial.
std::vector<uint8_t> writeBk(const BkRaw& bk);

// The standard arena slots a mod arena takes from ARENA0.BK when it lacks them.
inline constexpr int kArenaStandardSlots[] = {6, 7, 8, 9, 10, 11, 24, 25, 26, 27};
// Completes a mod arena from the reference (ARENA0.BK): palette entries outside 96 … 159, remap
// entries 0 … 95, the missing standard slots and the zero sound entries. Throws FormatError
// "{name} has no palette" when either file has none.
void completeModArena(BkRaw& mod, const BkRaw& arena0, std::string_view modName);

struct SceneInfo {
  uint8_t chainHit = 0;
  uint8_t chainNoHit = 0;
  uint8_t repeat = 0;
  uint16_t probability = 0;
  uint8_t hazardDamage = 0;
  std::string footerString;
  LoadedAnimation ani;
};

struct BkFile {
  uint32_t fileId = 0;
  std::string file;
  std::shared_ptr<Surface> background;  // no transparent index, key "FILE/bg"
  std::map<int, SceneInfo> infos;
  std::vector<Palette> palettes;
  std::vector<RemapTables> remaps;
  SoundTable soundTranslationTable{};

  // Palette i; throws FormatError "{file} has no palette {i}" instead of reading past the list.
  const Palette& palette(size_t i = 0) const;
  const RemapTables& remapSet(size_t i = 0) const;
};

// A fresh BkFile of the file `name` (copies of palettes, remaps, sound table and background) from its
// raw record. `wid`, the file's .WID picture if there is one, becomes the background's wide version
// when it is exactly 256 pixels wider and as high; otherwise it is ignored.
BkFile makeBkFile(const BkRaw& raw, std::string_view name, std::optional<ByteView> wid = std::nullopt,
                  const LogSink& log = {});
const SceneInfo* sceneInfo(const BkFile& bk, int id);

// The name of a BK file's wide picture: "ARENA3.BK" -> "ARENA3.WID".
std::string widFileName(std::string_view bkName);
// A .WID picture: u16 width, u16 height, the run-length pixels. Null when the data is too short for
// the header or the size is too big to decode (kMaxSpritePixels).
std::shared_ptr<Surface> decodeWid(ByteView data, const LogSink& log = {});

}  // namespace icx::formats
