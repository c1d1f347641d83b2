#pragma once
// Pilot photographs painted from short descriptions (content/portraits/), the named colour ramps
// they and the tournament logos are coloured with.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content.h"
#include "formats/pic.h"

namespace icx::datagen {

// ---- Colour ramps -----------------------------------------------------------------------------
// 16 shades from dark to light, as 6-bit components (what the data files can hold).
struct ColourRamp {
  std::array<std::array<uint8_t, 3>, 16> shades{};
};
using RampTable = std::map<std::string, ColourRamp, std::less<>>;
// "name: #darkest #middle #lightest"; the three must rise in brightness.
RampTable parseRamps(std::string_view text, std::string_view file);
const RampTable& namedRamps();  // content/portraits/ramps.txt
// The 8-bit form of a shade, as the game's palettes hold it.
std::array<uint8_t, 3> rampColour(const ColourRamp& ramp, int shade);

// ---- Portraits --------------------------------------------------------------------------------
inline constexpr int kPhotoWidth = 72, kPhotoHeight = 54;
// A photo's palette (entries 0 … 47) is three ramps, and so are a pilot's robot colours: the
// backdrop and clothes (entries 1 … 15), the skin (16 … 31) and the hair and eyes (32 … 47).
// Every pixel is one of those entries, so a robot colour choice recolours the photo and the face
// still reads, being drawn by brightness alone.
inline constexpr int kBackdropRamp = 0, kSkinRamp = 1, kHairRamp = 2;

struct PortraitDesc {
  int line = 0;  // where the description starts
  std::string name;
  uint16_t sex = 0;  // 0 male, 1 female
  std::string face = "oval", skin, hairStyle, hairRamp, eyes = "normal", brows = "flat", mouth = "flat", beard = "none",
              gear = "none", suit = "jumpsuit", scar = "none", backdrop, backdropRamp, age = "young";
  int turn = 0;  // -2 … 2: the face turned a little to the viewer's left or right
};

// One block per photo: "photo: NAME" and its fields. Errors name the file and line.
std::vector<PortraitDesc> parsePortraits(std::string_view text, std::string_view file, const RampTable& ramps);
// The photo in the PIC form: a kPhotoWidth × kPhotoHeight sprite and its 48-entry palette.
formats::PicPhoto paintPortrait(const PortraitDesc& portrait, const RampTable& ramps, bool isPlayer);

// A PIC file's photos from content/portraits/<file name in lower case, without ".PIC">.txt.
struct PicSource {
  std::string fileName;  // e.g. "NORTH_AM.PIC"
  std::vector<PortraitDesc> portraits;
  std::vector<formats::PicPhoto> photos;
};
PicSource picSource(std::string_view fileName, bool isPlayer);

// A contact sheet (PNG bytes): every photo scaled up with its own palette, its name under it.
std::vector<uint8_t> photoSheetPng(const PicSource& pic);

}  // namespace icx::datagen
