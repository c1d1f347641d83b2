/*
 * Key/value stores: the memory one is a plain map. The file one loads its JSON file into a map on
 * first use and keeps any load error, so every later call throws again until `reload`. A change is
 * built on a copy of the map, written to a temporary file, renamed over the real one and only then
 * kept in memory, so a failed write leaves both memory and file as they were.
 */
#include "platform/kv_store.h"

#ifndef __EMSCRIPTEN__
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/json_text.h"
#endif

namespace icx::platform {

std::optional<std::string> MemoryKeyValueStore::get(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void MemoryKeyValueStore::set(std::string_view key, std::string_view value) {
  // Setting an existing key replaces its value; an empty text is stored as a value, not as a
  // removal.
  entries_.insert_or_assign(std::string(key), std::string(value));
}

void MemoryKeyValueStore::remove(std::string_view key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

#ifndef __EMSCRIPTEN__

FileKeyValueStore::FileKeyValueStore(std::filesystem::path path) : path_(std::move(path)) {}

void FileKeyValueStore::reload() {
  // Clearing the kept error too lets a file repaired by hand be used after a reload.
  loaded_ = false;
  error_.reset();
  entries_.clear();
}

void FileKeyValueStore::ensureLoaded() {
  if (loaded_) {
    // Once the file has proved unusable, each call throws the same message without reading the
    // file again.
    if (error_) throw StorageError(*error_);
    return;
  }
  loaded_ = true;
  std::error_code ec;
  // A missing file with no error leaves an empty store; only an error from checking the path makes
  // the store unusable.
  if (!std::filesystem::exists(path_, ec)) {
    if (ec) error_ = "[platform] cannot access " + path_.string() + ": " + ec.message();
  } else {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
      error_ = "[platform] cannot read " + path_.string();
    } else {
      // Text that is not JSON, is empty or is nested too deeply parses to a discarded value, which
      // is not an object, so all of these give the same error.
      nlohmann::json doc = parseJson(text.str());
      if (!doc.is_object()) {
        error_ = "[platform] " + path_.string() + " is not a JSON object of texts";
      } else {
        for (const auto& [key, value] : doc.items()) {
          if (!value.is_string()) {
            error_ = "[platform] " + path_.string() + ": the value of \"" + key + "\" is not a text";
            // One value that is not a text discards the entries already taken, so a partly valid
            // file is never used.
            entries_.clear();
            break;
          }
          entries_.emplace(key, value.get<std::string>());
        }
      }
    }
  }
  if (error_) throw StorageError(*error_);
}

std::optional<std::string> FileKeyValueStore::get(std::string_view key) {
  ensureLoaded();
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void FileKeyValueStore::set(std::string_view key, std::string_view value) {
  ensureLoaded();
  // The change is made on a copy so memory changes only after `write` succeeds.
  auto next = entries_;
  next.insert_or_assign(std::string(key), std::string(value));
  write(next);
  entries_ = std::move(next);
}

void FileKeyValueStore::remove(std::string_view key) {
  ensureLoaded();
  auto it = entries_.find(key);
  // Removing a key that is not set writes nothing and does not create the file.
  if (it == entries_.end()) return;
  auto next = entries_;
  next.erase(std::string(key));
  write(next);
  entries_ = std::move(next);
}

void FileKeyValueStore::write(const std::map<std::string, std::string, std::less<>>& entries) {
  std::string text;
  try {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : entries) doc[key] = value;
    // `dump` throws a json exception on text that is not valid UTF-8; it is turned into a
    // StorageError before the file is touched.
    text = doc.dump(2) + "\n";  // strict: invalid UTF-8 throws
  } catch (const nlohmann::json::exception& e) {
    throw StorageError(std::string("[platform] cannot store a text that is not UTF-8: ") + e.what());
  }
  std::error_code ec;
  // A folder that cannot be created is not reported here; opening the temporary file below then
  // fails and throws.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  std::filesystem::path temp = path_;
  // The temporary file is the path with ".tmp" appended, e.g. s.json becomes s.json.tmp.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      out.close();
      // A partly written temporary file is removed before throwing.
      std::filesystem::remove(temp, ec);
      throw StorageError("[platform] cannot write " + temp.string());
    }
  }
  // The real file is replaced only by a fully written one; if the rename fails, the old file stays
  // and the temporary one is removed.
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw StorageError("[platform] cannot replace " + path_.string() + ": " + ec.message());
  }
}

#endif

}  // namespace icx::platform
