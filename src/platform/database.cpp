/*
 * Keeps each store as an ordered map from key to record, plus a next id for auto-increment. Every
 * operation resolves its store through find, which also reports any failure set by failWith. It
 * then does its work at once and queues only the callback, so answers appear after runPending. An
 * empty error text means success.
 */
#include "platform/database.h"

namespace icx::platform {

// Built once on first call and shared; only gamedata uses out-of-line keys, and only music and
// replays assign ids.
const std::vector<StoreSchema>& gameStores() {
  static const std::vector<StoreSchema> stores = {
      {"gamedata", "", false}, {"music", "id", true}, {"replays", "id", true},
      {"mods", "id", false},   {"studio", "key", false},
  };
  return stores;
}

MemoryDatabase::MemoryDatabase(std::vector<StoreSchema> stores) {
  for (auto& s : stores) {
    std::string name = s.name;
    // The name is copied before the schema, name included, is moved into the entry.
    stores_.emplace(name, Store{std::move(s), {}, 1});
  }
}

MemoryDatabase::Store* MemoryDatabase::find(const std::string& name, std::string& error) {
  if (!failure_.empty()) {
    error = failure_;
    return nullptr;
  }
  auto it = stores_.find(name);
  if (it == stores_.end()) {
    error = "No objectStore named " + name + " in this database";
    return nullptr;
  }
  return &it->second;
}

namespace {

// Only strings and numbers can be keys; a missing field reads as null and yields no key.
std::optional<DbKey> keyFromField(const nlohmann::json& v) {
  if (v.is_string()) return DbKey(v.get<std::string>());
  if (v.is_number()) return DbKey(v.get<double>());
  return std::nullopt;
}

nlohmann::json keyToJson(const DbKey& key) {
  if (auto* s = std::get_if<std::string>(&key)) return *s;
  return std::get<double>(key);
}

}  // namespace

void MemoryDatabase::get(const std::string& store, const DbKey& key, GotValue done) {
  std::string error;
  std::optional<DbValue> value;
  if (Store* s = find(store, error)) {
    if (auto it = s->records.find(key); it != s->records.end()) value = it->second;
  }
  later([done = std::move(done), value = std::move(value), error] { done(value, error); });
}

void MemoryDatabase::getAll(const std::string& store, GotEntries done) {
  std::string error;
  std::vector<std::pair<DbKey, DbValue>> entries;
  if (Store* s = find(store, error)) entries.assign(s->records.begin(), s->records.end());
  later([done = std::move(done), entries = std::move(entries), error]() mutable { done(std::move(entries), error); });
}

void MemoryDatabase::put(const std::string& store, DbValue value, std::optional<DbKey> key, GotKey done) {
  std::string error;
  DbKey used = 0.0;
  if (Store* s = find(store, error)) {
    const StoreSchema& schema = s->schema;
    if (schema.keyPath.empty()) {
      if (!key) error = "The object store uses out-of-line keys and has no key generator and the key parameter was not provided.";
      else used = *key;
    } else if (key) {
      error = "The object store uses in-line keys and the key parameter was provided.";
    } else if (auto k = keyFromField(value.fields.value(schema.keyPath, nlohmann::json()))) {
      used = *k;
      // A record that brings its own numeric id moves the counter past it: id 7 with nextId 1 sets
      // nextId to 8, so generated ids do not collide with it.
      if (auto* n = std::get_if<double>(&used); n && schema.autoIncrement && *n >= s->nextId) s->nextId = *n + 1;
    } else if (schema.autoIncrement) {
      // The generated key is also written into the record under the key path, so reads see it as a
      // field.
      used = s->nextId++;
      value.fields[schema.keyPath] = keyToJson(used);
    } else {
      error = "Evaluating the object store's key path did not yield a value.";
    }
    // On any error nothing is stored, and the callback still gets the placeholder key 0.
    if (error.empty()) s->records[used] = std::move(value);
  }
  later([done = std::move(done), used, error] { done(used, error); });
}

void MemoryDatabase::remove(const std::string& store, const DbKey& key, Done done) {
  std::string error;
  if (Store* s = find(store, error)) s->records.erase(key);
  later([done = std::move(done), error] { done(error); });
}

void MemoryDatabase::replaceAll(const std::string& store, std::vector<std::pair<DbKey, DbValue>> entries, Done done) {
  std::string error;
  if (Store* s = find(store, error)) {
    if (!s->schema.keyPath.empty()) {
      error = "replaceAll needs a store with out-of-line keys";
    } else {
      // Building a fresh map and swapping it in means a later duplicate key in entries wins, and
      // the old records vanish in one step.
      std::map<DbKey, DbValue> fresh;
      for (auto& [k, v] : entries) fresh[k] = std::move(v);
      s->records = std::move(fresh);
    }
  }
  later([done = std::move(done), error] { done(error); });
}


}  // namespace icx::platform
