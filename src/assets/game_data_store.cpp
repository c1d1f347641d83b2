/*
 * Turns game file names into fetch paths under gamedata/, fetches built-in files into the asset
 * store's built-in layer, and restores or saves an imported set through the database's gamedata
 * store. load is the one fetch path: it answers from the asset store when the file is present, and
 * otherwise queues callers per upper-cased name in inFlight_ so one fetch serves them all.
 * loadManifest checks the manifest and only then hands its name and size list to loadListed, which
 * issues one load per entry and counts the answers down in a shared record. restoreStored and
 * useImported fill the imported layer, and saveImported replaces the stored records.
 */
#include "assets/game_data_store.h"

#include <cmath>
#include <memory>

#include "formats/text.h"
#include "platform/json_text.h"

namespace icx::assets {

using platform::DbKey;
using platform::DbValue;
using platform::FetchResponse;
using platform::parseJson;

std::optional<std::string> gameDataPath(std::string_view name) {
  // These names pass the character test below yet would name the folder itself or its parent, so
  // they are refused before encoding.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  static const char* hex = "0123456789ABCDEF";
  std::string path = kGameDataPath;
  for (unsigned char c : formats::upperAscii(name)) {
    // Separators and control characters refuse the whole name instead of being encoded.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return std::nullopt;
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      path += char(c);
    } else {
      // Other bytes become %XX, high nibble first, in upper-case hex: '?' (0x3F) gives "%3F", and
      // each byte of a multi-byte character is encoded on its own.
      path += '%';
      path += hex[c >> 4];
      path += hex[c & 15];
    }
  }
  return path;
}

GameDataStore::GameDataStore(AssetStore& assets, Database& database, Fetcher& fetcher, Logger& logger)
    : assets_(assets), database_(database), fetcher_(fetcher), logger_(logger) {}

void GameDataStore::load(std::string_view name, Loaded done) {
  std::string upper = formats::upperAscii(name);
  // A present file is answered inside this call, before load returns, so callers must cope with
  // `done` running synchronously.
  if (assets_.has(upper)) return done(assets_.getShared(upper), "");
  // Names are compared upper-cased, so "main.bk" and "MAIN.BK" join the same waiting list and
  // share one fetch.
  if (auto it = inFlight_.find(upper); it != inFlight_.end()) {
    it->second.push_back(std::move(done));
    return;
  }
  auto path = gameDataPath(upper);
  // A refused name is answered at once and never enters inFlight_, because no fetch is made for
  // it.
  if (!path) return done(nullptr, "Failed to load " + upper + ": not a file name");
  // The entry exists before the fetch starts, and the fetch callback finds it again by the
  // upper-cased name.
  inFlight_[upper].push_back(std::move(done));
  fetcher_.fetch(*path, [this, upper](FetchResponse r) {
    auto it = inFlight_.find(upper);
    if (it == inFlight_.end()) return;
    // The list is moved out and the entry erased before any waiter runs, so a waiter that calls
    // load for the same name starts a new fetch instead of joining a list being walked; after a
    // failure nothing is left behind, so a later load tries again.
    std::vector<Loaded> waiting = std::move(it->second);
    inFlight_.erase(it);
    formats::SharedBytes bytes;
    std::string error;
    if (r.ok()) {
      bytes = std::make_shared<const formats::Bytes>(std::move(r.body));
      // The file is registered before the waiters run, so a waiter that looks in the asset store
      // finds it; on failure `bytes` stays null.
      assets_.registerFile(Layer::BUILT_IN, upper, bytes);
    } else if (!r.error.empty()) {
      error = "Failed to load " + upper + ": " + r.error;
    } else {
      error = "Failed to load " + upper + ": HTTP " + std::to_string(r.status);
    }
    for (auto& w : waiting) w(bytes, error);
  });
}

void GameDataStore::loadManifest(Progress progress, Answer done) {
  fetcher_.fetch(kManifestPath, [this, progress = std::move(progress), done = std::move(done)](FetchResponse r) {
    auto refuse = [&](const std::string& why) {
      logger_.info("[gamedata] no built-in game files: " + why);
      done(false);
    };
    if (!r.error.empty()) return refuse(r.error);
    if (!r.ok()) return refuse(std::string(kManifestPath) + ": HTTP " + std::to_string(r.status));
    // A discarded value marks a body that did not parse; it is refused on the next line together
    // with non-objects.
    nlohmann::json manifest = parseJson(std::string_view(reinterpret_cast<const char*>(r.body.data()), r.body.size()));
    if (manifest.is_discarded() || !manifest.is_object()) return refuse("the manifest is not a JSON object");
    auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_array()) return refuse("the manifest has no file list");

    std::vector<std::pair<std::string, double>> listed;
    for (const auto& entry : *files) {
      const nlohmann::json* name = entry.is_object() && entry.contains("name") ? &entry["name"] : nullptr;
      // One bad entry refuses the whole manifest, including names gameDataPath rejects such as
      // "../X".
      if (!name || !name->is_string() || !gameDataPath(name->get<std::string>()))
        return refuse("the manifest lists an entry without a file name");
      // A size that is not a usable number counts nothing towards the progress.
      double size = 0;
      if (auto s = entry.find("size"); s != entry.end() && s->is_number()) size = s->get<double>();
      if (!std::isfinite(size) || size < 0) size = 0;
      // Names are upper-cased so the required-file check and load see them case-insensitively;
      // duplicates stay in the list.
      listed.emplace_back(formats::upperAscii(name->get<std::string>()), size);
    }
    auto missing = formats::missingRequired([&](std::string_view required) {
      for (const auto& [n, s] : listed)
        if (n == required) return true;
      return false;
    });
    // Only the first missing name is reported, and no listed file has been fetched.
    if (!missing.empty()) return refuse("the manifest does not list " + missing.front());
    loadListed(std::move(listed), progress, done);
  });
}

void GameDataStore::loadListed(std::vector<std::pair<std::string, double>> listed, Progress progress, Answer done) {
  // Shared by every load callback, so it outlives this call and collects the countdown, the byte
  // sums and the first error.
  struct Run {
    size_t waiting = 0;
    double total = 0, arrived = 0;
    std::string firstError;
    Progress progress;
    Answer done;
  };
  auto run = std::make_shared<Run>();
  run->waiting = listed.size();
  run->progress = std::move(progress);
  run->done = std::move(done);
  // Duplicates count twice: WAR.TRN at 5 and war.trn at 5 add 10 to the total, and their two
  // callbacks share one fetch.
  for (const auto& [name, size] : listed) run->total += size;
  for (const auto& [name, size] : listed) {
    // When a file is already present, load answers inside this loop, so progress and even `done`
    // can run before loadListed returns.
    load(name, [this, run, size = size](formats::SharedBytes, const std::string& error) {
      if (error.empty()) {
        run->arrived += size;
        if (run->progress) run->progress(run->arrived, run->total);
      } else if (run->firstError.empty()) {
        run->firstError = error;
      }
      // A failure does not stop the countdown: `done` runs once, after the last load settles, true
      // only if no load failed.
      if (--run->waiting > 0) return;
      if (!run->firstError.empty()) logger_.warn("[gamedata] the built-in game files failed: " + run->firstError);
      run->done(run->firstError.empty());
    });
  }
}

void GameDataStore::restoreStored(Answer done, std::function<bool()> wanted) {
  database_.getAll(kGameDataStore, [this, done = std::move(done), wanted = std::move(wanted)](
                                       std::vector<std::pair<DbKey, DbValue>> entries, const std::string& error) {
    // `wanted` is asked before the read's outcome is looked at, so a caller that went on gets
    // false whether or not the read worked.
    if (wanted && !wanted()) return done(false);
    if (!error.empty()) {
      logger_.info("[gamedata] no stored game files: " + error);
      return done(false);
    }
    formats::FileMap stored;
    for (auto& [key, value] : entries) {
      // Only our own records (a file name and its bytes) are game files.
      auto* name = std::get_if<std::string>(&key);
      // Names that differ only in case collapse into one upper-case entry, the later record
      // winning.
      if (name && value.raw) stored.insert_or_assign(formats::upperAscii(*name), std::move(*value.raw));
    }
    auto missing = formats::missingRequired([&](std::string_view n) { return stored.count(std::string(n)) > 0; });
    if (!missing.empty()) {
      // An empty store answers false without a log line; a partial set logs its first missing
      // name.
      if (!stored.empty()) logger_.info("[gamedata] the stored game files lack " + missing.front());
      return done(false);
    }
    // Nothing reaches the asset store until every required file has been found.
    assets_.registerAll(Layer::IMPORTED, std::move(stored));
    done(true);
  });
}

void GameDataStore::useImported(formats::FileMap files) {
  // Both layers are cleared first, so neither built-in files nor an earlier imported set stays
  // mixed in with the new files.
  assets_.clearLayer(Layer::BUILT_IN);
  assets_.clearLayer(Layer::IMPORTED);
  assets_.registerAll(Layer::IMPORTED, std::move(files));
}

void GameDataStore::saveImported(const formats::FileMap& files, Database::Done done) {
  std::vector<std::pair<DbKey, DbValue>> entries;
  entries.reserve(files.size());
  // Keys are upper-cased, so restoreStored and load find the files under the same names.
  for (const auto& [name, bytes] : files) entries.emplace_back(formats::upperAscii(name), DbValue::ofBytes(bytes));
  database_.replaceAll(kGameDataStore, std::move(entries), std::move(done));
}

}  // namespace icx::assets
