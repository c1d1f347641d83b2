#pragma once
// Failures of the format layer. The message is always the user-facing text (the conventions,
// "Failures are exceptions whose message is the user-facing text").
#include <stdexcept>
#include <string>

namespace icx::formats {

// Any data-file reader failure with a fixed text.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A read past the end of the data ("Read of {n} bytes at {pos} past end of data ({length})").
struct RangeError : FormatError {
  using FormatError::FormatError;
};

// ZIP failures (all failures are ArchiveErrors).
struct ArchiveError : FormatError {
  using FormatError::FormatError;
};

// Import failures shown unchanged on the import screen.
struct ImportError : FormatError {
  using FormatError::FormatError;
};

}  // namespace icx::formats
