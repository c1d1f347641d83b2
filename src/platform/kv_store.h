#pragma once
// Key/value storage with local-storage semantics: text keys to text values, get/set/remove.
// The game keeps small records here (settings, scores, records, pilot saves). Back-ends: in memory
// (tests), one JSON file (native tools), the page's local storage (platform/web).
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace icx::platform {

// A storage that refuses access or a write that fails (quota, I/O, a corrupt backing file).
// Every operation of a `KeyValueStore` may throw it; callers decide whether that matters.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // The value under `key`, or nothing when the key is not set.
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
  // Removing a key that is not set does nothing.
  virtual void remove(std::string_view key) = 0;
};

// Everything in memory; never fails.
class MemoryKeyValueStore : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;

  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

#ifndef __EMSCRIPTEN__
// One JSON file holding an object of text keys to text values; written whole (through a temporary
// file and a rename) on every change, its folder created when missing. A missing file is an empty
// store. A file that cannot be read, or is not such an object, makes every operation throw
// `StorageError` and is never overwritten (nothing is lost; remove or repair it by hand).
// Keys and values must be valid UTF-8 (JSON text); `set` throws `StorageError` otherwise.
// The file is read on first use and again after `reload()`; one writer per file is assumed.
class FileKeyValueStore : public KeyValueStore {
 public:
  explicit FileKeyValueStore(std::filesystem::path path);

  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;

  // Forget the cached content; the next operation reads the file again.
  void reload();
  const std::filesystem::path& path() const { return path_; }

 private:
  void ensureLoaded();
  void write(const std::map<std::string, std::string, std::less<>>& entries);

  std::filesystem::path path_;
  bool loaded_ = false;
  std::optional<std::string> error_;  // set when the file is unusable
  std::map<std::string, std::string, std::less<>> entries_;
};
#endif

}  // namespace icx::platform
