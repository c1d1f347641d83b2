#pragma once
// The texts that the text-table, PIC, TRN and pilot readers may fail with.
#include <string_view>

namespace icx::formats::fuzz {

inline bool isTextFormatError(std::string_view m) {
  return m.starts_with("Read of ") || m.starts_with("String too long (") || m == "PIC: bad photo count" ||
         m == "TRN: file too small" || m == "TRN: bad enemy count" || m == "TRN: victory text offset mismatch" ||
         m == "Text table is damaged (its entries overlap)";
}

}  // namespace icx::formats::fuzz
