/*
 * Tests the memory store and the file store: an empty start and a first write, keeping keys and
 * UTF-8 across instances, refusal of text that is not UTF-8, corrupt files that refuse every call
 * and stay untouched, caching until `reload`, and a folder that cannot be made. Each file test
 * uses its own temporary folder, removed afterwards.
 */
#include "platform/kv_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace icx::platform {
namespace {

// A missing file reads as an empty text.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class TempDir {
 public:
  TempDir() {
    // The folder name joins the run's random seed and the test's name, so different tests do not
    // share a folder; a leftover from an earlier run is removed first.
    path_ = std::filesystem::temp_directory_path() /
            ("icx_kv_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(MemoryKeyValueStore, GetSetRemove) {
  MemoryKeyValueStore store;
  EXPECT_EQ(store.get("a"), std::nullopt);
  store.set("a", "1");
  store.set("b", "");
  EXPECT_EQ(store.get("a"), std::optional<std::string>("1"));
  EXPECT_EQ(store.get("b"), std::optional<std::string>(""));  // an empty text is a value
  store.set("a", "2");
  EXPECT_EQ(store.get("a"), std::optional<std::string>("2"));
  store.remove("a");
  store.remove("never");
  EXPECT_EQ(store.get("a"), std::nullopt);
  EXPECT_EQ(store.entries().size(), 1u);
}

TEST(FileKeyValueStore, MissingFileIsEmptyAndFirstWriteCreatesFolderAndFile) {
  TempDir dir;
  auto path = dir.path() / "sub" / "folder" / "storage.json";
  FileKeyValueStore store(path);
  EXPECT_EQ(store.get("k"), std::nullopt);
  // Reading a missing file creates nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(path));
  store.set("k", "v \"quoted\"\n");
  ASSERT_TRUE(std::filesystem::exists(path));
  // After the rename, no temporary file is left beside the store.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

  FileKeyValueStore again(path);
  EXPECT_EQ(again.get("k"), std::optional<std::string>("v \"quoted\"\n"));
  again.remove("k");
  FileKeyValueStore third(path);
  EXPECT_EQ(third.get("k"), std::nullopt);
  // Removing the last key writes an empty object, which `dump(2)` prints as "{}" followed by the
  // newline.
  EXPECT_EQ(readFile(path), "{}\n");
}

TEST(FileKeyValueStore, KeepsOtherKeysAndUtf8) {
  TempDir dir;
  auto path = dir.path() / "s.json";
  FileKeyValueStore store(path);
  store.set("icx3870r.settings", "{\"a\":1}");
  store.set("icx3870r.scores", "Grüße ✓");
  FileKeyValueStore again(path);
  EXPECT_EQ(again.get("icx3870r.settings"), std::optional<std::string>("{\"a\":1}"));
  EXPECT_EQ(again.get("icx3870r.scores"), std::optional<std::string>("Grüße ✓"));
}

TEST(FileKeyValueStore, InvalidUtf8IsRefusedAndNothingChanges) {
  TempDir dir;
  auto path = dir.path() / "s.json";
  FileKeyValueStore store(path);
  store.set("a", "1");
  // The two bytes are not valid UTF-8, so the write fails before the file is touched, and neither
  // memory nor file gains "b".
  EXPECT_THROW(store.set("b", std::string("\xff\xfe", 2)), StorageError);
  EXPECT_EQ(store.get("b"), std::nullopt);
  FileKeyValueStore again(path);
  EXPECT_EQ(again.get("a"), std::optional<std::string>("1"));
  EXPECT_EQ(again.get("b"), std::nullopt);
}

TEST(FileKeyValueStore, CorruptFileRefusesAccessAndIsNeverOverwritten) {
  // Each text fails a different check: not JSON, an array, a number, a non-text value, a null
  // among texts, and an empty file.
  const std::string corrupt[] = {
      "{not json", "[\"a\"]", "42", "{\"a\": 1}", "{\"a\": \"x\", \"b\": null}", "",
  };
  for (const std::string& text : corrupt) {
    SCOPED_TRACE(text);
    TempDir dir;
    auto path = dir.path() / "s.json";
    writeFile(path, text);
    FileKeyValueStore store(path);
    EXPECT_THROW(store.get("a"), StorageError);
    EXPECT_THROW(store.set("a", "b"), StorageError);
    EXPECT_THROW(store.remove("a"), StorageError);
    // Neither the failed set nor the failed remove changed the corrupt file.
    EXPECT_EQ(readFile(path), text);
  }
}

TEST(FileKeyValueStore, ReloadSeesChangesOfAnotherWriter) {
  TempDir dir;
  auto path = dir.path() / "s.json";
  FileKeyValueStore a(path), b(path);
  a.set("k", "1");
  EXPECT_EQ(b.get("k"), std::optional<std::string>("1"));
  a.set("k", "2");
  // `b` still answers from the map it loaded on its first `get`.
  EXPECT_EQ(b.get("k"), std::optional<std::string>("1"));  // cached
  b.reload();
  EXPECT_EQ(b.get("k"), std::optional<std::string>("2"));
}

TEST(FileKeyValueStore, UnwritableFolderThrowsAndKeepsMemoryUnchanged) {
  TempDir dir;
  auto blocker = dir.path() / "file";
  writeFile(blocker, "x");
  // Creating the folder fails without a report, so the failure shows when the temporary file is
  // opened, and memory keeps no "k".
  FileKeyValueStore store(blocker / "s.json");  // its folder is a plain file
  EXPECT_EQ(store.get("k"), std::nullopt);
  EXPECT_THROW(store.set("k", "v"), StorageError);
  EXPECT_EQ(store.get("k"), std::nullopt);
}

}  // namespace
}  // namespace icx::platform
