#include "datagen.h"

#include <stdexcept>

namespace icx::datagen {

std::vector<uint8_t> writeAltPalettes(const std::vector<formats::Palette>& palettes) {
  if (palettes.size() != size_t(formats::kAltPaletteCount))
    throw std::invalid_argument("ALTPALS.DAT holds exactly 11 palettes");
  formats::ByteWriter w(size_t(formats::kAltPaletteCount) * 768);
  for (const auto& p : palettes) p.saveRange(w, 0, 256);
  return w.toBytes();
}

std::vector<DataFile> generateDataSet() {
  std::vector<DataFile> files;
  files.push_back({"CHARSMAL.DAT", formats::writeFont(smallFont())});
  files.push_back({"GRAPHCHR.DAT", formats::writeFont(bigFont())});
  files.push_back({"ALTPALS.DAT", writeAltPalettes(altPalettes())});
  return files;
}

}  // namespace icx::datagen
