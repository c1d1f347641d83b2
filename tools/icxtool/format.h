#pragma once
// icxtool's format registry. A format adds itself with one registration in its own file
// under formats/ (picked up by the build):
//
//   ICXTOOL_FORMAT(bk, {"bk", "BK scene", {".bk"}, nullptr, checkBk, dumpBk});
//
// `check` reads the bytes through the game's own reader and returns a one-line summary; it throws
// the reader's exception, whose text icxtool prints unchanged. `dump` returns the parsed records.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace icxtool {

using Data = std::span<const uint8_t>;

struct Format {
  std::string id;                        // short name, e.g. "zip"
  std::string description;               // e.g. "ZIP archive"
  // Lower case, matched without regard to case: with a leading dot an extension, without one a whole
  // file name (the text tables are told apart by name only).
  std::vector<std::string> extensions;
  bool (*sniff)(Data data);             // content test for files whose extension matches no format
  std::string (*check)(Data data);
  nlohmann::ordered_json (*dump)(Data data);
};

bool registerFormat(Format format);
const std::vector<Format>& formats();
// The format for a path: by file name, else by extension, else the first whose sniff accepts the
// bytes; null if none.
const Format* findFormat(std::string_view path, Data data);

}  // namespace icxtool

#define ICXTOOL_FORMAT(id, ...) \
  [[maybe_unused]] static const bool icxtool_format_##id = ::icxtool::registerFormat(::icxtool::Format __VA_ARGS__)
