// Stand-in until this part of the set is generated: it adds no files yet.
#include "datagen.h"

namespace icx::datagen {

std::vector<DataFile> scenesAndArenas() { return {}; }
std::vector<DataFile> scenePreviews() { return {}; }

}  // namespace icx::datagen
