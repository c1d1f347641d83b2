#pragma once
// The persistent object database: one database of named stores, each operation one transaction,
// answered asynchronously. In the page it is IndexedDB ("icx3870r", version 5); natively it is kept
// in memory (tests, tools).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/deferred.h"

namespace icx::platform {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kDatabaseName = "icx3870r";
inline constexpr int kDatabaseVersion = 5;

// How a store keys its records: an out-of-line key given with each put (gamedata), or a key path
// inside the record, optionally assigned by the store (auto-increment ids).
struct StoreSchema {
  std::string name;
  std::string keyPath;  // empty: out-of-line keys
  bool autoIncrement = false;
};

// The stores of the game's database.
const std::vector<StoreSchema>& gameStores();

// A key: text or a number (auto-increment ids).
using DbKey = std::variant<std::string, double>;

// A record: either plain bytes (a store of files), or an object of JSON fields plus named byte
// fields (for example a mod record's `bytes` or a replay's `data`).
struct DbValue {
  std::optional<Bytes> raw;
  nlohmann::json fields = nlohmann::json::object();
  std::map<std::string, Bytes> blobs;

  static DbValue ofBytes(Bytes b) {
    DbValue v;
    v.raw = std::move(b);
    return v;
  }
  bool operator==(const DbValue&) const = default;
};

// Every callback gets an error text; empty means success. Callbacks run later, never inside the call.
class Database {
 public:
  using Done = std::function<void(const std::string& error)>;
  using GotValue = std::function<void(std::optional<DbValue> value, const std::string& error)>;
  using GotKey = std::function<void(DbKey key, const std::string& error)>;
  using GotEntries = std::function<void(std::vector<std::pair<DbKey, DbValue>> entries, const std::string& error)>;

  virtual ~Database() = default;

  virtual void get(const std::string& store, const DbKey& key, GotValue done) = 0;
  // All keys and values of a store in key order (one read-only transaction).
  virtual void getAll(const std::string& store, GotEntries done) = 0;
  // Stores a record: under `key` for an out-of-line store; under its key path otherwise (assigned when
  // the store auto-increments and the record has none). Answers the key used.
  virtual void put(const std::string& store, DbValue value, std::optional<DbKey> key, GotKey done) = 0;
  virtual void remove(const std::string& store, const DbKey& key, Done done) = 0;
  // Empties a store and writes `entries` in one transaction: all of them land, or none.
  virtual void replaceAll(const std::string& store, std::vector<std::pair<DbKey, DbValue>> entries, Done done) = 0;
};

// In memory. Callbacks are queued and run by `runPending` (tests drive it), keeping the
// asynchronous shape of the page's database.
class MemoryDatabase : public Database {
 public:
  explicit MemoryDatabase(std::vector<StoreSchema> stores = gameStores());

  void get(const std::string& store, const DbKey& key, GotValue done) override;
  void getAll(const std::string& store, GotEntries done) override;
  void put(const std::string& store, DbValue value, std::optional<DbKey> key, GotKey done) override;
  void remove(const std::string& store, const DbKey& key, Done done) override;
  void replaceAll(const std::string& store, std::vector<std::pair<DbKey, DbValue>> entries, Done done) override;

  // Runs queued callbacks (also those queued while running); returns how many ran.
  int runPending() { return queue_.runPending(); }
  // Makes every later operation fail with `error` (empty: work again).
  void failWith(std::string error) { failure_ = std::move(error); }

 private:
  struct Store {
    StoreSchema schema;
    std::map<DbKey, DbValue> records;
    double nextId = 1;
  };
  Store* find(const std::string& name, std::string& error);
  void later(std::function<void()> fn) { queue_.push(std::move(fn)); }

  std::map<std::string, Store> stores_;
  DeferredQueue queue_;
  std::string failure_;
};

// The page's IndexedDB, or a database whose every operation fails with "IndexedDB is not available"
// when the platform has none. Only in the web build.
std::unique_ptr<Database> makeBrowserDatabase();

}  // namespace icx::platform
