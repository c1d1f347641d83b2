// PIC pilot photographs.
#include <string>

#include "format.h"
#include "formats/pic.h"

using namespace icx::formats;

namespace {

// Reports the photo count and the sizes of at most the first four photos. For example, six photos
// give "PIC, 6 photos (WxH, WxH, WxH, WxH, ...)". Pixels are decoded, and the result thrown away,
// only for those four.
std::string checkPic(icxtool::Data d) {
  auto photos = parsePic(d);
  std::string s = "PIC, " + std::to_string(photos.size()) + " photos";
  for (size_t i = 0; i < photos.size() && i < 4; ++i) {
    s += (i == 0 ? " (" : ", ") + std::to_string(photos[i].sprite.width) + "x" + std::to_string(photos[i].sprite.height);
    decodeSpritePixels(photos[i].sprite.bytes(), photos[i].sprite.width, photos[i].sprite.height);
  }
  // A file with no photos gets no parenthesis at all.
  if (!photos.empty()) s += photos.size() > 4 ? ", ...)" : ")";
  return s;
}

nlohmann::ordered_json dumpPic(icxtool::Data d) {
  auto photos = parsePic(d);
  nlohmann::ordered_json j;
  j["format"] = "pic";
  auto& list = j["photos"] = nlohmann::ordered_json::array();
  for (const auto& p : photos) {
    nlohmann::ordered_json pj;
    pj["isPlayer"] = p.isPlayer;
    pj["sex"] = p.sex;
    pj["hasPhoto"] = p.hasPhoto;
    pj["size"] = {p.sprite.width, p.sprite.height};
    pj["pos"] = {p.sprite.posX, p.sprite.posY};
    pj["bytes"] = p.sprite.dataSize();
    auto& pal = pj["palette"] = nlohmann::ordered_json::array();
    // Each photo's palette is dumped in full, as kPicPaletteEntries entries of r, g, b.
    for (int i = 0; i < kPicPaletteEntries; ++i) pal.push_back({p.palette.r(i), p.palette.g(i), p.palette.b(i)});
    list.push_back(pj);
  }
  return j;
}

}  // namespace

// PIC files are found by the .pic extension only.
ICXTOOL_FORMAT(pic, {"pic", "PIC pilot photographs", {".pic"}, nullptr, checkPic, dumpPic});
