// Stand-in until this part of the set is generated: it adds no files yet.
#include "datagen.h"

namespace icx::datagen {

std::vector<DataFile> robots() { return {}; }
std::vector<DataFile> robotPreviews() { return {}; }

}  // namespace icx::datagen
