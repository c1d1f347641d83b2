#pragma once
// PNG reader: every non-interlaced colour type and depth, with PLTE and tRNS.
#include <array>
#include <cstdint>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/errors.h"

namespace icx::formats {

inline constexpr const char* kPngNotPng = "This is not a PNG image.";
inline constexpr const char* kPngDamaged = "The PNG image is damaged.";
inline constexpr const char* kPngInterlaced = "Interlaced PNG images are not supported: save it without interlacing.";
inline constexpr const char* kPngTooBig = "The image is too big.";
inline constexpr const char* kPngNoPalette = "The PNG image is damaged (no palette).";

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 0;
  uint8_t colorType = 0;
  std::vector<uint8_t> rgba;  // 4 bytes per pixel
  // Palette images only (colorType 3):
  bool paletted = false;
  std::vector<uint8_t> indices;         // one byte per pixel
  std::array<uint8_t, 768> palette{};   // PLTE, zero-padded when shorter
  std::array<uint8_t, 256> alpha{};     // tRNS, 255 where it has no entry
  unsigned paletteSize = 0;             // entries in PLTE
};

// Throws FormatError with one of the texts above.
PngImage readPng(ByteView data);

}  // namespace icx::formats
