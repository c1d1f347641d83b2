#pragma once
// Where the game files come from: the built-in set the host serves under gamedata/ (with its
// manifest.json), the set an earlier import left in the database's `gamedata` store, and the
// import. The built-in files land in the asset store's built-in layer, the stored and imported sets
// in its imported layer. Runs on the game's one thread; answers arrive through callbacks.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_store.h"
#include "formats/game_files.h"
#include "platform/database.h"
#include "platform/fetcher.h"
#include "platform/log.h"

namespace icx::assets {

using platform::Database;
using platform::Fetcher;
using platform::Logger;

inline constexpr const char* kGameDataStore = "gamedata";
inline constexpr const char* kGameDataPath = "gamedata/";
inline constexpr const char* kManifestPath = "gamedata/manifest.json";

// The path of a built-in file: gamedata/ and the upper-case name, percent-encoded as one path
// segment. Nothing for a name that is not a plain file name (empty, "." or "..", a separator or a
// control character), so no name ever reaches outside gamedata/.
std::optional<std::string> gameDataPath(std::string_view name);

class GameDataStore {
 public:
  using Loaded = std::function<void(formats::SharedBytes bytes, const std::string& error)>;
  using Answer = std::function<void(bool ok)>;
  using Progress = std::function<void(double done, double total)>;

  // All must outlive the store, and the store every answer it still owes.
  GameDataStore(AssetStore& assets, Database& database, Fetcher& fetcher, Logger& logger);

  AssetStore& assets() { return assets_; }

  // The game's bytes when present (answered inside the call); else the load in flight for that
  // name; else a new fetch of gamedata/<NAME>. Failures: "Failed to load {NAME}: HTTP {status}"
  // (or the network's reason instead of "HTTP {status}"). On success the bytes go into the
  // built-in layer.
  void load(std::string_view name, Loaded done);

  // Fetches the manifest and loads every file it lists at once, calling `progress` with the listed
  // bytes arrived so far and their total. Answers true once all are in the built-in layer. Answers
  // false, never throwing, when the manifest cannot be fetched, is not JSON, has no `files` array or
  // an entry without a usable name, when it does not list every required file (nothing is loaded
  // then), or when a listed file fails to load (after every load has settled, so nothing arrives
  // later).
  void loadManifest(Progress progress, Answer done);

  // Reads the whole `gamedata` store. When it holds every required file, registers all of its
  // files in the imported layer and answers true; otherwise, or on any failure, registers nothing
  // and answers false. `wanted`, when given, is asked as the answer arrives: false (the caller went
  // on without it) registers nothing and answers false.
  void restoreStored(Answer done, std::function<bool()> wanted = {});

  // Replaces the `gamedata` store as a whole with `files` (one transaction: all or nothing).
  void saveImported(const formats::FileMap& files, Database::Done done);

  // The player's imported set becomes the game's own files: the built-in and imported layers are
  // emptied first, so what a failed built-in load left does not mix with it.
  void useImported(formats::FileMap files);

  // Loads still waiting for their fetch (tests).
  size_t loadsInFlight() const { return inFlight_.size(); }

 private:
  void loadListed(std::vector<std::pair<std::string, double>> listed, Progress progress, Answer done);

  AssetStore& assets_;
  Database& database_;
  Fetcher& fetcher_;
  Logger& logger_;
  std::map<std::string, std::vector<Loaded>, std::less<>> inFlight_;
};

}  // namespace icx::assets
