// Packs folders into the host's built-in file table: a blob of Brotli-compressed files and a C++
// index of their paths, embedded in the executable. Outputs are rewritten only when they change, so
// an unchanged set does not relink the host.
//
//   icx_pack --blob OUT.bin --index OUT.cpp --cache DIR  /MOUNT=FOLDER ...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostcore/file_table.h"

namespace fs = std::filesystem;
using icx::host::brotliCompress;
using icx::host::brotliDecompress;

namespace {

std::vector<uint8_t> readFile(const fs::path& p) {
  // Throws runtime_error when the file cannot be opened, and otherwise reads the whole file.
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeIfChanged(const fs::path& p, const std::string& data) {
  std::error_code ec;
  // An error from exists() counts as "not there", so the file is written again.
  if (fs::exists(p, ec)) {
    auto old = readFile(p);
    // Identical content returns without touching the file, so its timestamp stays put and nothing
    // that depends on it rebuilds.
    if (old.size() == data.size() && std::equal(old.begin(), old.end(), data.begin())) return;
  }
  fs::create_directories(p.parent_path());
  // Writing to "<name>.tmp" and then renaming means the target never holds a half-written file if
  // the write fails.
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, p);
}

// This is 64-bit FNV-1a with its standard offset basis and prime. The `h` parameter lets a caller
// continue a hash from an earlier one.
uint64_t fnv1a64(const uint8_t* d, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ d[i]) * 1099511628211ull;
  return h;
}

std::string hex(uint64_t v) {
  char b[17];
  // Gives exactly 16 lowercase hex digits, zero-padded, so cache names all have the same width.
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

// Small files get the best ratio; large ones a quality that keeps the build quick.
int qualityFor(size_t size) { return size <= (2u << 20) ? 11 : 9; }

std::vector<uint8_t> compressCached(const std::vector<uint8_t>& raw, const fs::path& cacheDir) {
  int q = qualityFor(raw.size());
  // The cache name joins the content hash, the raw size and the quality, for example
  // "<hash>-5000-q11.br". A change in quality for the same bytes therefore misses the cache.
  fs::path cached = cacheDir / (hex(fnv1a64(raw.data(), raw.size())) + "-" + std::to_string(raw.size()) + "-q" +
                                std::to_string(q) + ".br");
  std::error_code ec;
  // An empty cacheDir turns the cache off for both reading and writing.
  if (!cacheDir.empty() && fs::exists(cached, ec)) {
    auto packed = readFile(cached);
    std::vector<uint8_t> check(raw.size());
    // A cached file is used only if it decompresses to exactly the raw bytes. Anything else, such
    // as a hash collision or a corrupt file, falls through to a fresh compression.
    if (brotliDecompress(packed, check) && check == raw) return packed;
  }
  auto packed = brotliCompress(raw, q);
  std::vector<uint8_t> check(raw.size());
  // Each fresh result is decompressed into a buffer of the raw size and compared. A mismatch stops
  // the whole pack.
  if (!brotliDecompress(packed, check) || check != raw) throw std::runtime_error("compression did not round-trip");
  if (!cacheDir.empty()) writeIfChanged(cached, std::string(packed.begin(), packed.end()));
  return packed;
}

std::string cppString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char b[8];
      // Always three octal digits, so a following digit character cannot join the escape: byte
      // 0x0A then '1' becomes "\0121".
      std::snprintf(b, sizeof b, "\\%03o", c);
      out += b;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    fs::path blobPath, indexPath, cacheDir;
    // Keys are unique because duplicates throw below, and std::map keeps them in sorted order.
    std::map<std::string, fs::path> files;  // key -> source, sorted as the table needs
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      // An option with no following value falls through to the mount parsing and fails there as a
      // bad argument, because it does not start with '/'.
      if ((a == "--blob" || a == "--index" || a == "--cache") && i + 1 < argc) {
        (a == "--blob" ? blobPath : a == "--index" ? indexPath : cacheDir) = argv[++i];
        continue;
      }
      auto eq = a.find('=');
      if (a.empty() || a[0] != '/' || eq == std::string::npos) throw std::runtime_error("bad argument: " + a);
      std::string mount = a.substr(0, eq);
      // "/data=assets" mounts assets/a/b.txt as "/data/a/b.txt". A mount of just "/" gives
      // "/a/b.txt".
      if (mount.back() != '/') mount += '/';
      fs::path root = a.substr(eq + 1);
      if (!fs::is_directory(root)) throw std::runtime_error("not a folder: " + root.string());
      for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Dot files (.gitkeep and the like) are not part of the game.
        if (!e.is_regular_file() || e.path().filename().string().starts_with(".")) continue;
        std::string key = mount + fs::relative(e.path(), root).generic_string();
        auto [it, fresh] = files.emplace(key, e.path());
        // Two mounts that produce the same key are an error, not a silent override.
        if (!fresh) throw std::runtime_error(key + " comes from both " + it->second.string() + " and " + e.path().string());
      }
    }
    // Checked after all arguments are read, so the options can appear in any order.
    if (blobPath.empty() || indexPath.empty()) throw std::runtime_error("usage: icx_pack --blob F --index F [--cache D] /MOUNT=DIR...");

    std::string blob;
    std::ostringstream entries;
    uint64_t raw = 0;
    for (const auto& [key, source] : files) {
      auto data = readFile(source);
      auto packed = compressCached(data, cacheDir);
      while (blob.size() % 8) blob.push_back('\0');
      // Each emitted entry is the key, the blob offset, the packed size and the raw size, in the
      // order the generated BuiltinEntry initializer lists them.
      entries << "  {" << cppString(key) << ", " << blob.size() << "u, " << packed.size() << "u, " << data.size()
              << "u},\n";
      blob.append(packed.begin(), packed.end());
      raw += data.size();
    }
    // The blob hash goes into the index's header comment, so any change to the blob also changes
    // the index text and forces it to be rewritten.
    uint64_t hash = fnv1a64(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());

    std::ostringstream cpp;
    // The assembler embeds the blob by its absolute path with .incbin, and the start and end
    // labels give its size. With no files, a single zeroed "/" entry keeps the array from being
    // empty, which C++ does not allow, while the span still gets the count 0.
    cpp << "// Generated by icx_pack: the built-in file table. Blob hash " << hex(hash) << ".\n"
        << "#include \"hostcore/file_table.h\"\n\n"
        << "__asm__(\".section .rodata\\n.balign 16\\nicx_builtin_blob:\\n.incbin \\\"" << fs::absolute(blobPath).string()
        << "\\\"\\nicx_builtin_blob_end:\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char icx_builtin_blob[] __asm__(\"icx_builtin_blob\");\n"
        << "extern \"C\" const unsigned char icx_builtin_blob_end[] __asm__(\"icx_builtin_blob_end\");\n\n"
        << "namespace icx::host {\nnamespace {\nconst BuiltinEntry kEntries[] = {\n"
        << (files.empty() ? "  {\"/\", 0u, 0u, 0u},\n" : entries.str()) << "};\n}  // namespace\n\n"
        << "const FileTable& builtinFiles() {\n"
        << "  static const FileTable table(std::span<const BuiltinEntry>(kEntries, " << files.size() << "),\n"
        << "      std::span<const uint8_t>(icx_builtin_blob, size_t(icx_builtin_blob_end - icx_builtin_blob)));\n"
        << "  return table;\n}\n\n}  // namespace icx::host\n";

    // Both outputs go through writeIfChanged, so an unchanged set of files leaves them untouched.
    writeIfChanged(blobPath, blob);
    writeIfChanged(indexPath, cpp.str());
    // Reports the number of files, the raw byte total and the blob size, including its alignment
    // padding.
    std::printf("icx_pack: %zu files, %llu bytes, %zu compressed\n", files.size(),
                static_cast<unsigned long long>(raw), blob.size());
    return 0;
  } catch (const std::exception& e) {
    // Any failure, from bad arguments to I/O or a failed round trip, ends with this message and
    // exit status 1.
    std::fprintf(stderr, "icx_pack: %s\n", e.what());
    return 1;
  }
}
