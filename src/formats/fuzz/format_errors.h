#pragma once
// The texts that the BK and AF readers may fail with.
#include <string_view>

namespace icx::formats::fuzz {

inline bool isReaderText(std::string_view m) {
  return m.starts_with("Read of ") || m.starts_with("String too long (") || m == "String is not NUL terminated" ||
         m.starts_with("Animation has too many coords (") || m.starts_with("Animation has too many extra strings (");
}

}  // namespace icx::formats::fuzz
