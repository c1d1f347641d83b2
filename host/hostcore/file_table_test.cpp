/*
 * Tests the file table against a fixture that compresses each file with Brotli at quality 5 and
 * appends it to one blob. The checks cover exact lookup and byte-exact reads, validate()'s order
 * and range checks, size mismatches in read(), request-path decoding and content types.
 */
#include "hostcore/file_table.h"

#include <gtest/gtest.h>

#include <random>

namespace icx::host {
namespace {

// A small table built the way the packer builds it.
struct Fixture {
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> contents;
  std::vector<uint8_t> blob;
  // entries hold c_str() pointers into paths, and the FileTable holds spans over entries and blob.
  // So the fixture must outlive the table, and add() must not be called after build() while a
  // table is in use.
  std::vector<BuiltinEntry> entries;

  void add(std::string path, std::vector<uint8_t> data) {
    paths.push_back(std::move(path));
    contents.push_back(std::move(data));
  }
  FileTable build() {
    entries.clear();
    // Each build starts over, so offsets are recomputed from an empty blob.
    blob.clear();
    for (size_t i = 0; i < paths.size(); ++i) {
      auto packed = brotliCompress(contents[i], 5);
      entries.push_back({paths[i].c_str(), blob.size(), packed.size(), contents[i].size()});
      blob.insert(blob.end(), packed.begin(), packed.end());
    }
    return FileTable(entries, blob);
  }
};

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FileTable, FindsExactPathsAndReadsExactBytes) {
  Fixture f;
  // Random bytes from a fixed seed compress poorly. They give one large entry next to an empty
  // file and short text files.
  std::vector<uint8_t> noise(300000);
  std::mt19937 rng(7);
  for (auto& b : noise) b = uint8_t(rng());
  f.add("/assets/main.wasm", noise);
  f.add("/empty.txt", {});
  f.add("/gamedata/FIGHTR0.AF", bytes("robot"));
  f.add("/index.html", bytes("<!DOCTYPE html>"));
  FileTable table = f.build();
  ASSERT_NO_THROW(table.validate());

  for (size_t i = 0; i < f.paths.size(); ++i) {
    const BuiltinEntry* e = table.find(f.paths[i]);
    ASSERT_NE(e, nullptr) << f.paths[i];
    EXPECT_EQ(table.read(*e), f.contents[i]) << f.paths[i];
  }
  // Each miss differs from a stored path in one way: the bare root (no mapping happens here), a
  // prefix, letter case, no leading slash, or empty.
  for (const char* missing : {"/", "/index.htm", "/gamedata/fightr0.af", "/nothing", "index.html", ""}) {
    EXPECT_EQ(table.find(missing), nullptr) << missing;
  }
}

TEST(FileTable, ValidateRejectsUnsortedAndOutOfRangeEntries) {
  Fixture f;
  f.add("/b", bytes("b"));
  f.add("/a", bytes("a"));
  EXPECT_THROW(f.build().validate(), std::runtime_error);

  Fixture g;
  g.add("/a", bytes("aaaa"));
  g.build();
  // With offset 0, a packed size one past the blob's end must fail the range check.
  g.entries[0].packedSize = g.blob.size() + 1;
  EXPECT_THROW(FileTable(g.entries, g.blob).validate(), std::runtime_error);
}

TEST(FileTable, ReadFailsWhenStoredSizeDisagrees) {
  Fixture f;
  f.add("/a", bytes("hello world"));
  f.build();
  // The stored text is 11 bytes. A size of 10 leaves the decoder short of room, and 12 leaves one
  // byte unfilled, so both must throw.
  for (uint64_t size : {10u, 12u}) {
    BuiltinEntry e = f.entries[0];
    e.size = size;
    EXPECT_THROW(FileTable(f.entries, f.blob).read(e), std::runtime_error) << size;
  }
}

TEST(RequestPathToKey, DecodesAndRefusesWhatCannotBeAKey) {
  struct Case {
    const char* in;
    const char* key;
  };
  const Case cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"/index.html?fight=0&watch", "/index.html"},
      {"/a.js#frag", "/a.js"},
      {"/gamedata/MY%20FILE.DAT", "/gamedata/MY FILE.DAT"},
      {"/%2e%2e/etc/passwd", ""},
      {"/a/../b", ""},
      {"/a/./b", ""},
      {"/bad%2", ""},
      {"/bad%zz", ""},
      {"/nul%00", ""},
      {"relative", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(requestPathToKey(c.in), c.key) << c.in;
}

TEST(ContentTypeFor, ScriptsWasmAndDataFiles) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/main.js", "text/javascript; charset=utf-8"},
      {"/assets/audio-worklet.mjs", "text/javascript; charset=utf-8"},
      {"/assets/main.wasm", "application/wasm"},
      {"/gamedata/manifest.json", "application/json"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/icon-192.png", "image/png"},
      {"/hd/page0.WEBP", "image/webp"},
      {"/gamedata/FIGHTR0.AF", "application/octet-stream"},
      {"/mods/extra.icxmod", "application/octet-stream"},
      {"/some.dir/noext", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace icx::host
