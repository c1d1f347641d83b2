/*
 * Tests GameDataStore against an in-memory database, fetcher and logger whose queued callbacks run
 * only when the test asks. World wires the fakes into one store, and settle drains both fakes
 * until a pass runs nothing, so answers started by earlier answers are seen too. The cases cover
 * shared and retried loads, path encoding, manifest loading with progress by bytes, refused
 * manifests, a manifest with a failing file, and restoring and replacing the stored set.
 */
#include "assets/game_data_store.h"

#include <gtest/gtest.h>

namespace icx::assets {
namespace {

using formats::Bytes;
using platform::DbKey;
using platform::DbValue;
using platform::MemoryDatabase;
using platform::MemoryFetcher;
using platform::MemoryLogger;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Members are built in declaration order, so the fakes and the asset store exist before the store
// that holds references to them.
struct World {
  MemoryDatabase database;
  MemoryFetcher fetcher;
  MemoryLogger logger;
  AssetStore assets{logger};
  GameDataStore store{assets, database, fetcher, logger};

  void settle() {
    // A fetch answer can queue database work and the other way round, so both are run until
    // neither runs anything.
    while (fetcher.runPending() + database.runPending() > 0) {
    }
  }
  // Serves `names` under gamedata/ (each file's bytes are its name) and a manifest listing them.
  void serveBuiltIn(const std::vector<std::string>& names) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : names) {
      // Each file's bytes are its own name and its listed size is the name's length: "MAIN.BK" is
      // served as 7 bytes and listed with size 7.
      fetcher.serve(std::string(kGameDataPath) + n, bytesOf(n));
      list.push_back({{"name", n}, {"size", n.size()}});
    }
    fetcher.serveText(kManifestPath, nlohmann::json({{"files", list}}).dump());
  }
  // Returns nothing when the store never answered, which the tests can tell apart from false.
  std::optional<bool> loadManifest(std::vector<std::pair<double, double>>* progress = nullptr) {
    std::optional<bool> answer;
    store.loadManifest([&](double d, double t) { if (progress) progress->emplace_back(d, t); },
                       [&](bool ok) { answer = ok; });
    settle();
    return answer;
  }
  std::optional<bool> restoreStored() {
    std::optional<bool> answer;
    store.restoreStored([&](bool ok) { answer = ok; });
    settle();
    return answer;
  }
  void storeRecords(const std::vector<std::string>& names) {
    // Stored bytes read "stored " plus the name, unlike served bytes, so a test can tell which
    // source a file came from; keys are stored as given.
    for (const auto& n : names) database.put(kGameDataStore, DbValue::ofBytes(bytesOf("stored " + n)), DbKey(n), [](DbKey, const std::string&) {});
    database.runPending();
  }
};

// The tests treat these four as the required set: restoring or loading succeeds only when all four
// are present.
const std::vector<std::string> kRequired = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"};

TEST(GameDataStore, ConcurrentLoadsShareOneFetchAndLandInTheTable) {
  World w;
  w.fetcher.serve("gamedata/MAIN.BK", bytesOf("scene"));
  std::vector<std::string> got;
  auto collect = [&](formats::SharedBytes b, const std::string& e) {
    got.push_back(e.empty() ? std::string(b->begin(), b->end()) : "error " + e);
  };
  w.store.load("main.bk", collect);
  w.store.load("MAIN.BK", collect);
  w.store.load("Main.Bk", collect);
  // The fetch answers only on settle, so none of the three has been answered yet, and all three
  // share one in-flight entry.
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(w.store.loadsInFlight(), 1u);
  w.settle();
  EXPECT_EQ(got, (std::vector<std::string>{"scene", "scene", "scene"}));
  EXPECT_EQ(w.fetcher.requests("gamedata/MAIN.BK"), 1);
  EXPECT_EQ(w.store.loadsInFlight(), 0u);
  ASSERT_TRUE(w.assets.has("main.bk"));

  // Now in the table: answered at once, no further fetch.
  w.store.load("MAIN.BK", collect);
  // Answered inside the call: `got` grows without settle and the fetcher sees no second request.
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(w.fetcher.totalRequests(), 1);
}

TEST(GameDataStore, FailedLoadsSayWhyAndCanBeTriedAgain) {
  World w;
  // One file answers with an HTTP error and one fails at the network level, so both kinds of error
  // text are checked.
  w.fetcher.serveText("gamedata/SOUNDS.DAT", "gone", 503);
  w.fetcher.failNetwork("gamedata/ENGLISH.DAT", "Load failed");
  std::vector<std::string> errors;
  auto collect = [&](formats::SharedBytes b, const std::string& e) {
    EXPECT_EQ(b, nullptr);
    errors.push_back(e);
  };
  w.store.load("sounds.dat", collect);
  w.store.load("SOUNDS.DAT", collect);
  w.store.load("ENGLISH.DAT", collect);
  w.store.load("NOPE.AF", collect);
  w.store.load("../index.html", collect);
  w.settle();
  // The refused name comes first because it is answered inside its load call; the others arrive on
  // settle.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Failed to load ../INDEX.HTML: not a file name",  // refused before any fetch
                        "Failed to load SOUNDS.DAT: HTTP 503", "Failed to load SOUNDS.DAT: HTTP 503",
                        "Failed to load ENGLISH.DAT: Load failed", "Failed to load NOPE.AF: HTTP 404"}));
  EXPECT_EQ(w.assets.fileCount(), 0u);
  EXPECT_EQ(w.store.loadsInFlight(), 0u);

  // The failed fetch left no entry, so this load fetches again and the second request succeeds.
  w.fetcher.serve("gamedata/SOUNDS.DAT", bytesOf("ok"));
  w.store.load("SOUNDS.DAT", [&](formats::SharedBytes b, const std::string& e) {
    EXPECT_TRUE(e.empty());
    EXPECT_NE(b, nullptr);
  });
  w.settle();
  EXPECT_EQ(w.fetcher.requests("gamedata/SOUNDS.DAT"), 2);
  EXPECT_TRUE(w.assets.has("SOUNDS.DAT"));
}

TEST(GameDataStore, PathsStayInsideTheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
  };
  // Ordinary bytes stay as they are, '%', '?' and '#' are encoded so they cannot end the segment,
  // and separators, control characters, empty, "." and ".." give nothing.
  const Case cases[] = {
      {"fightr0.af", "gamedata/FIGHTR0.AF"}, {"MY FILE.DAT", "gamedata/MY%20FILE.DAT"},
      {"A%B?#.BK", "gamedata/A%25B%3F%23.BK"}, {"\xC3\xA9.PIC", "gamedata/%C3%A9.PIC"},
      {"", std::nullopt}, {".", std::nullopt}, {"..", std::nullopt}, {"a/b.AF", std::nullopt},
      {"a\\b.AF", std::nullopt}, {"A\nB", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gameDataPath(c.name), c.path);
  }
}

TEST(GameDataStore, ManifestLoadsEveryListedFileWithProgressByBytes) {
  World w;
  std::vector<std::string> names = kRequired;
  names.push_back("ARENA0.BK");
  w.serveBuiltIn(names);
  std::vector<std::pair<double, double>> progress;
  EXPECT_EQ(w.loadManifest(&progress), true);
  EXPECT_EQ(w.assets.list(), (std::vector<std::string>{"ARENA0.BK", "ENGLISH.DAT", "FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}));
  // Total of the listed sizes; the running sum grows by each arrived file's listed size.
  ASSERT_EQ(progress.size(), 5u);
  // The listed sizes are the name lengths: ARENA0.BK 9, ENGLISH.DAT 11, FIGHTR0.AF 10, MAIN.BK 7,
  // SOUNDS.DAT 10, a total of 47.
  double total = 10 + 7 + 10 + 11 + 9;
  for (const auto& [done, t] : progress) EXPECT_EQ(t, total);
  EXPECT_EQ(progress.back().first, total);
  // Every listed size is positive, so each progress call reports more bytes than the one before.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
}

TEST(GameDataStore, UnusableManifestsAnswerFalseAndLoadNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> body;  // nothing: a network failure
    int status;
  };
  const Case cases[] = {
      {"missing", "not found", 404},
      {"network failure", std::nullopt, 0},
      {"not JSON", "{files: [", 200},
      {"not an object", R"([{"name":"MAIN.BK"}])", 200},
      {"no files member", R"({"list":[]})", 200},
      {"files not an array", R"({"files":{"name":"MAIN.BK"}})", 200},
      {"entry without a name", R"({"files":[{"name":"FIGHTR0.AF"},{"size":3}]})", 200},
      {"a name that leaves the folder", R"({"files":[{"name":"../FIGHTR0.AF"}]})", 200},
      {"empty list", R"({"files":[]})", 200},
      {"required file not listed",
       R"({"files":[{"name":"FIGHTR0.AF","size":1},{"name":"MAIN.BK","size":1},{"name":"SOUNDS.DAT","size":1}]})", 200},
      {"too deeply nested", std::string(200, '[') + std::string(200, ']'), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    for (const auto& n : kRequired) w.fetcher.serve(std::string(kGameDataPath) + n, bytesOf(n));
    if (c.body) w.fetcher.serveText(kManifestPath, *c.body, c.status);
    else w.fetcher.failNetwork(kManifestPath, "Failed to fetch");
    EXPECT_EQ(w.loadManifest(), false);
    // Every refusal happens before loadListed, so none of the served game files is requested.
    EXPECT_EQ(w.fetcher.totalRequests(), 1);  // the manifest only
    EXPECT_EQ(w.assets.fileCount(), 0u);
  }
}

TEST(GameDataStore, AFailedListedFileFailsTheManifestAfterEveryLoadSettled) {
  World w;
  std::vector<std::string> names = kRequired;
  names.push_back("WAR.TRN");
  w.serveBuiltIn(names);
  // Serving MAIN.BK again turns its earlier answer into an HTTP 500 failure.
  w.fetcher.serveText("gamedata/MAIN.BK", "", 500);
  // Odd sizes count nothing, and a file listed twice is fetched once.
  w.fetcher.serveText(kManifestPath, R"({"files":[{"name":"FIGHTR0.AF","size":"big"},{"name":"MAIN.BK","size":-4},
      {"name":"SOUNDS.DAT","size":10},{"name":"ENGLISH.DAT"},{"name":"WAR.TRN","size":5},{"name":"war.trn","size":5}]})");
  std::vector<std::pair<double, double>> progress;
  EXPECT_EQ(w.loadManifest(&progress), false);
  // "WAR.TRN" and "war.trn" upper-case to the same name, so the second load joins the first and
  // one request serves both.
  EXPECT_EQ(w.fetcher.requests("gamedata/WAR.TRN"), 1);
  EXPECT_EQ(w.store.loadsInFlight(), 0u);
  ASSERT_FALSE(progress.empty());
  // 10 for SOUNDS.DAT plus 5 for each WAR.TRN entry; "big", -4 and a missing size count 0, and
  // failed MAIN.BK adds nothing to the arrived sum.
  EXPECT_EQ(progress.back(), std::make_pair(20.0, 20.0));
  bool logged = false;
  // The first error reaches the log as a warning once every load has settled.
  for (const auto& e : w.logger.entries) logged |= e.text.find("Failed to load MAIN.BK: HTTP 500") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(GameDataStore, StoredSetIsRestoredOnlyWithEveryRequiredFile) {
  {
    World w;
    std::vector<std::string> names = kRequired;
    names.push_back("GERMAN.DAT");
    w.storeRecords(names);
    // A record that is not a file's bytes is not a game file.
    DbValue odd;
    odd.fields = {{"x", 1}};
    // One record has fields but no bytes, the next has bytes under a number key; restoreStored
    // skips both.
    w.database.put(kGameDataStore, odd, DbKey(std::string("ODD.AF")), [](DbKey, const std::string&) {});
    w.database.put(kGameDataStore, DbValue::ofBytes({1}), DbKey(7.0), [](DbKey, const std::string&) {});
    EXPECT_EQ(w.restoreStored(), true);
    // GERMAN.DAT is not required but comes along, since all stored files are registered once the
    // required ones are there.
    EXPECT_EQ(w.assets.list(), (std::vector<std::string>{"ENGLISH.DAT", "FIGHTR0.AF", "GERMAN.DAT", "MAIN.BK", "SOUNDS.DAT"}));
    auto b = w.assets.get("german.dat");
    EXPECT_EQ(std::string(b.begin(), b.end()), "stored GERMAN.DAT");
  }
  {
    World w;
    // Four records but no ENGLISH.DAT: the answer is false and nothing is registered.
    w.storeRecords({"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ARENA0.BK"});  // no ENGLISH.DAT
    EXPECT_EQ(w.restoreStored(), false);
    EXPECT_EQ(w.assets.fileCount(), 0u);
  }
  {
    World w;
    EXPECT_EQ(w.restoreStored(), false);  // empty store
    w.storeRecords(kRequired);
    // With the read failing, the required records written just before do not help: the answer is
    // false.
    w.database.failWith("IndexedDB is not available");
    EXPECT_EQ(w.restoreStored(), false);
    EXPECT_EQ(w.assets.fileCount(), 0u);
  }
}

TEST(GameDataStore, SaveImportedReplacesTheStoreAsAWhole) {
  World w;
  // OLD.BK is not in the imported set and must be gone after the save.
  w.storeRecords({"FIGHTR0.AF", "OLD.BK", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"});
  formats::FileMap imported;
  for (const auto& n : kRequired) imported[n] = bytesOf("new " + n);
  std::optional<std::string> error;
  w.store.saveImported(imported, [&](const std::string& e) { error = e; });
  w.settle();
  EXPECT_EQ(error, "");

  std::vector<std::string> keys;
  w.database.getAll(kGameDataStore, [&](auto entries, const std::string&) {
    for (auto& [k, v] : entries) keys.push_back(std::get<std::string>(k));
  });
  w.settle();
  // Only the four saved keys remain.
  EXPECT_EQ(keys, (std::vector<std::string>{"ENGLISH.DAT", "FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}));
  EXPECT_EQ(w.restoreStored(), true);
  auto b = w.assets.get("MAIN.BK");
  EXPECT_EQ(std::string(b.begin(), b.end()), "new MAIN.BK");

  // A failed save says so and leaves the stored set as it was.
  w.database.failWith("QuotaExceededError");
  // This save would leave a set without three required files; because it fails, the earlier four
  // remain.
  w.store.saveImported({{"FIGHTR0.AF", bytesOf("x")}}, [&](const std::string& e) { error = e; });
  w.settle();
  EXPECT_EQ(error, "QuotaExceededError");
  w.database.failWith("");
  // The earlier restore's files are cleared so the count below comes only from this restore.
  w.assets.clearLayer(Layer::IMPORTED);
  EXPECT_EQ(w.restoreStored(), true);
  EXPECT_EQ(w.assets.fileCount(), 4u);
}

}  // namespace
}  // namespace icx::assets
