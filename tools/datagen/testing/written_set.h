#pragma once
// The data set as the datagen tool wrote it for this test run (the ctest fixture datagen.set writes
// it into the build tree once), so that tests of the finished files need not generate it again.
#include <functional>
#include <string_view>
#include <vector>

#include "datagen.h"

namespace icx::datagen::testing {

// Every file in the manifest's order, the manifest last: what generateDataSet() returns. Throws
// std::runtime_error naming the folder when it or a file is missing or of the wrong size.
const std::vector<DataFile>& writtenSet();

// The files of the written set whose names pass `keep`, in the set's order.
std::vector<DataFile> writtenFiles(const std::function<bool(std::string_view name)>& keep);

}  // namespace icx::datagen::testing
