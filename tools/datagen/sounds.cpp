// Stand-in until this part of the set is generated: it adds no files yet.
#include "datagen.h"

namespace icx::datagen {

std::vector<DataFile> soundBank() { return {}; }
std::vector<DataFile> soundPreviews() { return {}; }

}  // namespace icx::datagen
