/*
 * Serves the embedded files, which are a sorted array of BuiltinEntry records, each pointing at a
 * Brotli-compressed slice of one shared blob. validate() must pass before the table is used,
 * because find() relies on the sort order and read() slices the blob without checking bounds
 * itself. requestPathToKey turns a request path into a lookup key, and contentTypeFor picks the
 * response type from the key's extension. The same Brotli helpers pack files into a blob and
 * unpack them in read().
 */
#include "file_table.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace icx::host {

FileTable::FileTable(std::span<const BuiltinEntry> entries, std::span<const uint8_t> blob)
    : entries_(entries), blob_(blob) {}

void FileTable::validate() const {
  std::string_view previous;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const BuiltinEntry& e = entries_[i];
    std::string_view path = e.path ? e.path : "";
    if (path.empty() || path[0] != '/') {
      throw std::runtime_error("built-in file " + std::to_string(i) + " has no absolute path");
    }
    // The comparison is strict, so duplicates are rejected too: with two equal paths, previous <
    // path is false.
    if (i > 0 && !(previous < path)) {
      throw std::runtime_error("built-in files are not sorted at " + std::string(path));
    }
    // offset is checked first and the size is compared against what is left, so offset +
    // packedSize is never computed and cannot overflow. Example: with a 100-byte blob, offset 90
    // and packedSize 11, the check fails because 11 > 10.
    if (e.offset > blob_.size() || e.packedSize > blob_.size() - e.offset) {
      throw std::runtime_error("built-in file " + std::string(path) + " lies outside the table");
    }
    previous = path;
  }
}

// A binary search over the sorted entries. A path that lands in place but differs, such as a
// prefix or another letter case, yields nullptr. So does any path when the table is empty.
const BuiltinEntry* FileTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const BuiltinEntry& e, std::string_view p) { return std::string_view(e.path) < p; });
  if (it == entries_.end() || std::string_view(it->path) != path) return nullptr;
  return &*it;
}

std::vector<uint8_t> FileTable::read(const BuiltinEntry& entry) const {
  std::vector<uint8_t> out(entry.size);
  if (!brotliDecompress(blob_.subspan(entry.offset, entry.packedSize), out)) {
    throw std::runtime_error("built-in file " + std::string(entry.path) + " is damaged");
  }
  return out;
}

// The steps run in this order: cut at the first ? or #, require a leading slash, percent-decode,
// refuse NUL, then refuse dot segments. The dot check runs after decoding, so /%2e%2e/etc/passwd
// becomes /../etc/passwd and is refused.
std::string requestPathToKey(std::string_view requestPath) {
  auto cut = requestPath.find_first_of("?#");
  if (cut != std::string_view::npos) requestPath = requestPath.substr(0, cut);
  if (requestPath.empty() || requestPath[0] != '/') return {};
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string key;
  key.reserve(requestPath.size());
  for (size_t i = 0; i < requestPath.size(); ++i) {
    char c = requestPath[i];
    if (c == '%') {
      // An escape needs two characters after the percent sign. For /bad%2 (size 6) the percent
      // sign is at index 4, and 4 + 2 >= 6, so the result is empty.
      if (i + 2 >= requestPath.size()) return {};
      int hi = hex(requestPath[i + 1]), lo = hex(requestPath[i + 2]);
      if (hi < 0 || lo < 0) return {};
      c = char(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return {};
    key.push_back(c);
  }
  // Keys never contain dot segments; a path that does is not ours.
  if (key.find("/../") != std::string::npos || key.ends_with("/..") || key.find("/./") != std::string::npos) {
    return {};
  }
  if (key == "/") key = "/index.html";
  return key;
}

std::string_view contentTypeFor(std::string_view path) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".ogg", "audio/ogg"},
      {".opus", "audio/ogg"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  };
  // The extension runs from the last dot and counts only when that dot comes after the last slash.
  // So /some.dir/noext has none, and the comparison below is made in lower case, so .WEBP matches
  // .webp.
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    for (char& c : ext) {
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    for (const Type& t : kTypes) {
      if (t.ext == ext) return t.type;
    }
  }
  // The 1994 data files (AF, BK, DAT, ...) and mod packages are plain bytes.
  return "application/octet-stream";
}

std::vector<uint8_t> brotliCompress(std::span<const uint8_t> data, int quality) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  // The bound is 0 when it cannot be computed for this input size. A guess is used then, and the
  // encoder returns false, turned into an exception, if its output does not fit.
  if (size == 0) size = data.size() + 1024;
  std::vector<uint8_t> out(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

bool brotliDecompress(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!s) return false;
  size_t availIn = packed.size();
  const uint8_t* next = packed.data();
  size_t availOut = out.size();
  uint8_t* nextOut = out.data();
  // Example: an 11-byte file stored with size 10 leaves the decoder short of room, so the result
  // is not SUCCESS. Stored with size 12, it succeeds with one byte of availOut left, which is
  // refused as well.
  BrotliDecoderResult r = BrotliDecoderDecompressStream(s, &availIn, &next, &availOut, &nextOut, nullptr);
  // Exactly the stored size: a stream that wants more room, or ends early, is damaged.
  bool ok = r == BROTLI_DECODER_RESULT_SUCCESS && availOut == 0 && availIn == 0;
  BrotliDecoderDestroyInstance(s);
  return ok;
}

}  // namespace icx::host
