/*
 * Tests GameDataStartup and GameDataImport against an in-memory database, fetcher and logger and a
 * manual import panel, all held by World. World::begin routes each callback into a field and each
 * timer into `timeouts`, so a test decides when timers fire. settle then runs pending fetch and
 * database answers until none remain. The cases cover the order of sources, the stored set's time
 * limit and progress. They also cover the import's texts and failures, which files the panel
 * reads, and the panel's texts under translation.
 */
#include "app/game_data_startup.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"
#include "formats/text.h"

namespace icx {
namespace {

using formats::Bytes;
using platform::PickedFile;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Every case treats these four as required; a set lacking any of them is not used.
const std::vector<std::string> kRequired = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"};

// Each file's bytes hold its upper-cased base name after "own", so the content tells own files
// from stored, built-in or zipped ones.
std::vector<PickedFile> looseFiles(const std::vector<std::string>& paths) {
  std::vector<PickedFile> files;
  for (const auto& p : paths) {
    auto name = std::string(formats::baseName(p));
    files.push_back({name, p, bytesOf("own " + formats::upperAscii(name))});
  }
  return files;
}

// The installer: an executable stub and a ZIP holding the four files, above the import threshold.
// `damaged`: the first directory entry loses its signature.
Bytes installer(bool damaged = false) {
  std::vector<formats::testing::ZipItem> items;
  for (const auto& n : kRequired) items.push_back({"ICX/" + n, bytesOf("zipped " + n)});
  // The padding puts the archive above the import's size threshold for executables.
  items.push_back({"PADDING.BIN", formats::testing::sampleData(120000, 1, 7), 0});
  Bytes zip = formats::testing::makeZip(items);
  // Flips every bit of the byte at the first directory entry's offset, breaking its signature.
  if (damaged) zip[formats::testing::zipLayout(zip).directoryEntries.at(0)] ^= 0xFF;
  // A 4096-byte stub in front turns the zip into a self-extracting executable.
  return formats::testing::makeSelfExtracting(4096, zip);
}

platform::ImportPick readFailure(const std::string& error) {
  platform::ImportPick p;
  p.error = error;
  return p;
}

platform::ImportPick refusedAsTooBig(const std::string& name) {
  platform::ImportPick p;
  p.tooBig = name;
  return p;
}

// Members are declared in dependency order: assets and store are built from the database, fetcher
// and logger above them.
struct World {
  platform::MemoryDatabase database;
  platform::MemoryFetcher fetcher;
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  assets::GameDataStore store{assets, database, fetcher, logger};
  platform::ManualImportPanel panel;

  std::vector<int> percents;
  int panelsAnnounced = 0;
  std::optional<GameDataStartup::Source> source;
  std::optional<std::string> failure;
  std::unique_ptr<GameDataStartup> startup;
  std::vector<std::pair<int, std::function<void()>>> timeouts;  // the page's one-shot timers, unfired

  void settle() {
    // Loops because one answer may queue further requests, such as the manifest leading to file
    // fetches.
    while (fetcher.runPending() + database.runPending() > 0) {
    }
  }
  void fireTimeouts() {
    // Moves the timers out before running them, so a timer queued while firing waits for the next
    // call.
    auto due = std::move(timeouts);
    timeouts.clear();
    for (auto& [ms, fn] : due) fn();
  }
  // Starts without letting anything answer yet.
  void begin(bool importOnPurpose = false, bool withPanel = true) {
    GameDataStartup::Callbacks cb;
    cb.progress = [this](int p) { percents.push_back(p); };
    cb.beforePanel = [this] { ++panelsAnnounced; };
    cb.done = [this](GameDataStartup::Source s) { source = s; };
    cb.failed = [this](const std::string& m) { failure = m; };
    cb.after = [this](int ms, std::function<void()> fn) { timeouts.emplace_back(ms, std::move(fn)); };
    // The callbacks capture this World, which outlives the start-up it owns.
    startup = std::make_unique<GameDataStartup>(store, withPanel ? &panel : nullptr, logger, cb);
    startup->start(importOnPurpose);
  }
  void start(bool importOnPurpose = false, bool withPanel = true) {
    begin(importOnPurpose, withPanel);
    settle();
  }
  bool logged(platform::LogLevel level, std::string_view part) const {
    for (const auto& e : logger.entries)
      if (e.level == level && e.text.find(part) != std::string::npos) return true;
    return false;
  }
  void serveBuiltIn(const std::vector<std::string>& names) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : names) {
      fetcher.serve("gamedata/" + n, bytesOf("built-in " + n));
      list.push_back({{"name", n}, {"size", 100}});
    }
    fetcher.serveText("gamedata/manifest.json", nlohmann::json({{"files", list}}).dump());
  }
  void storeSet(const std::vector<std::string>& names) {
    for (const auto& n : names)
      database.put("gamedata", platform::DbValue::ofBytes(bytesOf("stored " + n)), platform::DbKey(n),
                   [](platform::DbKey, const std::string&) {});
    // Runs the puts now, so the set is in the database before any start-up reads it.
    database.runPending();
  }
  std::string file(const std::string& name) {
    auto b = assets.get(name);
    return std::string(b.begin(), b.end());
  }
  std::vector<std::string> storedNames() {
    std::vector<std::string> names;
    database.getAll("gamedata", [&](auto entries, const std::string&) {
      for (auto& [k, v] : entries) names.push_back(std::get<std::string>(k));
    });
    database.runPending();
    return names;
  }
};

TEST(GameDataStartup, SourcesInOrder) {
  std::vector<std::string> builtInWithoutEnglish = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ARENA0.BK"};
  std::vector<std::string> builtIn = kRequired;
  builtIn.push_back("ARENA0.BK");
  struct Case {
    const char* what;
    std::vector<std::string> stored, builtIn;
    bool importOnPurpose;
    std::optional<GameDataStartup::Source> source;  // nothing: the panel waits
    std::string mainBk;
  };
  const Case cases[] = {
      {"a stored set comes before the built-in one", kRequired, builtIn, false, GameDataStartup::Source::STORED,
       "stored MAIN.BK"},
      {"an incomplete stored set gives way to the built-in one", {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}, builtIn,
       false, GameDataStartup::Source::BUILT_IN, "built-in MAIN.BK"},
      {"nothing stored, built-in set", {}, builtIn, false, GameDataStartup::Source::BUILT_IN, "built-in MAIN.BK"},
      {"a built-in listing without a required file leads to the panel", {}, builtInWithoutEnglish, false,
       std::nullopt, ""},
      {"no manifest, stored set without ENGLISH.DAT: the panel", {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}, {}, false,
       std::nullopt, ""},
      {"the launch parameter opens the panel on purpose", kRequired, builtIn, true, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.storeSet(c.stored);
    if (!c.builtIn.empty()) w.serveBuiltIn(c.builtIn);
    // start settles every answer, so a case with no source means the panel is waiting.
    w.start(c.importOnPurpose);
    EXPECT_EQ(w.source, c.source);
    EXPECT_FALSE(w.failure);
    ASSERT_FALSE(w.percents.empty());
    EXPECT_EQ(w.percents.front(), 0);
    // Progress never goes backwards.
    for (size_t i = 1; i < w.percents.size(); ++i) EXPECT_GE(w.percents[i], w.percents[i - 1]);
    if (c.source) {
      EXPECT_EQ(w.percents.back(), kGameDataPercent);
      EXPECT_EQ(w.file("main.bk"), c.mainBk);
      EXPECT_FALSE(w.panel.shown);
      EXPECT_EQ(w.panelsAnnounced, 0);
    } else {
      EXPECT_TRUE(w.panel.shown);
      EXPECT_EQ(w.panelsAnnounced, 1);
      EXPECT_LT(w.percents.back(), kGameDataPercent);
    }
    // A stored set or the launch parameter must not touch the fetcher at all.
    if (c.source == GameDataStartup::Source::STORED || c.importOnPurpose) {
      EXPECT_EQ(w.fetcher.totalRequests(), 0);
    }
  }
}

// A browser on virtual time runs the page's timers ahead while the database answers in real time:
// the start-up must not wait for the stored set past its limit, nor take it when it comes late.
TEST(GameDataStartup, StoredSetIsWaitedForOnlyUntilItsTimeRunsOut) {
  std::vector<std::string> builtIn = kRequired;
  builtIn.push_back("ARENA0.BK");
  struct Case {
    const char* what;
    bool storedInTime;
    std::vector<std::string> builtIn;
    std::optional<GameDataStartup::Source> source;  // nothing: the panel waits
    std::string mainBk;
  };
  const Case cases[] = {
      {"the database answers in time: the stored set", true, builtIn, GameDataStartup::Source::STORED,
       "stored MAIN.BK"},
      {"the time runs out first: the built-in set, without the late stored one", false, builtIn,
       GameDataStartup::Source::BUILT_IN, "built-in MAIN.BK"},
      {"the time runs out and there is no built-in set: the panel, not the late stored set", false, {},
       std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.storeSet(kRequired);
    if (!c.builtIn.empty()) w.serveBuiltIn(c.builtIn);
    w.begin();
    // begin leaves all answers queued; exactly one timer, at the stored-set limit, is armed.
    ASSERT_EQ(w.timeouts.size(), 1u);
    EXPECT_EQ(w.timeouts[0].first, kStoredGameDataWaitMs);
    // Settling first lets the database answer in time; otherwise the timer fires first and the
    // later settle delivers the stored answer too late.
    if (c.storedInTime) w.settle();
    w.fireTimeouts();
    w.settle();
    EXPECT_EQ(w.source, c.source);
    EXPECT_FALSE(w.failure);
    EXPECT_EQ(w.panel.shown, !c.source);
    if (c.source) {
      EXPECT_EQ(w.file("MAIN.BK"), c.mainBk);
    } else {
      // The late stored set never reaches the asset store.
      EXPECT_TRUE(w.assets.list().empty());
    }
    EXPECT_EQ(w.logged(platform::LogLevel::WARN, "did not answer within 4000 ms"), !c.storedInTime);
    EXPECT_EQ(w.logged(platform::LogLevel::INFO, "answered too late"), !c.storedInTime);
    if (c.storedInTime) {
      EXPECT_EQ(w.fetcher.totalRequests(), 0);
    }
  }
}

TEST(GameDataStartup, BuiltInProgressMovesByBytesUpTo80) {
  World w;
  w.serveBuiltIn(kRequired);  // four files of 100 listed bytes each
  w.start();
  // 0 at the start, 20 more per 100-byte file of 400 listed bytes, then 80 again from finish.
  EXPECT_EQ(w.percents, (std::vector<int>{0, 20, 40, 60, 80, 80}));
}

TEST(GameDataStartup, ImportThroughThePanelSavesRegistersAndGoesOn) {
  World w;
  w.start();
  ASSERT_TRUE(w.panel.shown);
  EXPECT_EQ(w.panel.texts.title, (std::vector<std::string>{"IRONCLASH", "3870", "REMASTERED"}));
  EXPECT_EQ(w.panel.texts.accept, ".exe,.zip,.af,.bk,.dat");
  EXPECT_FALSE(w.source);

  Bytes exe = installer();
  // The readme is handed over but ignored; the installer's zip supplies the four files.
  ASSERT_TRUE(w.panel.pick({{"icx21.exe", "icx21.exe", exe}, {"readme.txt", "readme.txt", bytesOf("hello")}}));
  // Saving is under way: a second pick is ignored.
  EXPECT_FALSE(w.panel.pick(looseFiles(kRequired)));
  w.settle();

  EXPECT_EQ(w.panel.lines, (std::vector<std::string>{"Reading the game files\u2026", "Unpacking icx21.exe\u2026",
                                                     "Found 4 game files. Saving them in this browser\u2026",
                                                     "Ready!"}));
  EXPECT_TRUE(w.panel.closed);
  EXPECT_EQ(w.source, GameDataStartup::Source::IMPORTED);
  EXPECT_EQ(w.percents.back(), kGameDataPercent);
  EXPECT_EQ(w.file("ENGLISH.DAT"), "zipped ENGLISH.DAT");
  EXPECT_EQ(w.storedNames(), (std::vector<std::string>{"ENGLISH.DAT", "FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}));
  // Once done, the panel takes nothing more.
  EXPECT_FALSE(w.panel.pick(looseFiles(kRequired)));

  // The next start plays on the stored set without the panel.
  World next;
  // Copying the database carries the saved set into a fresh World.
  next.database = w.database;
  next.start();
  EXPECT_EQ(next.source, GameDataStartup::Source::STORED);
  EXPECT_EQ(next.file("FIGHTR0.AF"), "zipped FIGHTR0.AF");
}

TEST(GameDataStartup, FailuresShowInThePanelAndTheUserTriesAgain) {
  World w;
  w.start(true);
  struct Attempt {
    std::function<bool()> pick;
    std::string error;
  };
  const Attempt attempts[] = {
      {[&] { return w.panel.pick(looseFiles({"SOUNDS.DAT"})); },
       "Some game files are missing: FIGHTR0.AF, MAIN.BK, ENGLISH.DAT."},
      {[&] { return w.panel.pick({{"notes.txt", "notes.txt", bytesOf("x")}, {"a.png", "a.png", bytesOf("y")}}); },
       "No Ironclash 3870 files were found there. Use ICX21.EXE, a zip of the game, or its installed folder."},
      {[&] { return w.panel.pick({{"ICX21.EXE", "ICX21.EXE", installer(true)}}); }, "The archive is damaged."},
      {[&] { return w.panel.deliver(readFailure("NotReadableError")); }, "Could not read the files: NotReadableError"},
      {[&] { return w.panel.deliver(refusedAsTooBig("CD.ZIP")); },
       "Could not read the files: CD.ZIP: The archive is too big to open."},
      // Files deeper than a drop's folder walk are not part of it.
      {[&] { return w.panel.pick(looseFiles({"G/a/b/c/d/FIGHTR0.AF", "G/MAIN.BK", "G/SOUNDS.DAT", "G/ENGLISH.DAT"}), true); },
       "Some game files are missing: FIGHTR0.AF."},
  };
  // Each attempt ends with its own error line, while the panel stays open and takes the next pick.
  for (const auto& a : attempts) {
    w.panel.lines.clear();
    ASSERT_TRUE(a.pick());
    ASSERT_FALSE(w.panel.lines.empty());
    EXPECT_EQ(w.panel.lines.front(), "Reading the game files\u2026");
    const std::string& last = w.panel.lines.back();
    EXPECT_EQ(last, "error: " + a.error);
    EXPECT_FALSE(w.panel.closed);
    EXPECT_FALSE(w.source);
  }
  // No failed attempt saved anything.
  EXPECT_TRUE(w.storedNames().empty());

  // The same folder walked within its depth works; a failed save is only logged.
  w.database.failWith("QuotaExceededError");
  // FIGHTR0.AF four folders deep is included, where five folders deep was not.
  ASSERT_TRUE(w.panel.pick(looseFiles({"G/a/b/c/FIGHTR0.AF", "G/MAIN.BK", "G/SOUNDS.DAT", "G/ENGLISH.DAT"}), true));
  w.settle();
  EXPECT_EQ(w.panel.lines.back(), "Ready!");
  EXPECT_EQ(w.source, GameDataStartup::Source::IMPORTED);
  EXPECT_EQ(w.file("FIGHTR0.AF"), "own FIGHTR0.AF");
  bool warned = false;
  for (const auto& e : w.logger.entries) warned |= e.text.find("QuotaExceededError") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(GameDataStartup, ImportedSetDoesNotMixWithWhatAFailedBuiltInLoadLeft) {
  World w;
  std::vector<std::string> builtIn = kRequired;
  builtIn.push_back("ARENA0.BK");
  w.serveBuiltIn(builtIn);
  // Makes the built-in MAIN.BK fetch fail, so the built-in load stops part way and the panel
  // opens; the asset list must then hold only the four imported files.
  w.fetcher.serveText("gamedata/MAIN.BK", "", 500);
  w.start();
  ASSERT_TRUE(w.panel.shown);
  ASSERT_TRUE(w.panel.pick(looseFiles(kRequired)));
  w.settle();
  EXPECT_EQ(w.source, GameDataStartup::Source::IMPORTED);
  EXPECT_EQ(w.assets.list(), (std::vector<std::string>{"ENGLISH.DAT", "FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT"}));
  EXPECT_EQ(w.file("SOUNDS.DAT"), "own SOUNDS.DAT");
}

TEST(GameDataStartup, WithoutAPanelNothingUsableFails) {
  World w;
  // Nothing stored or served and no panel: openPanel throws kCannotImportHere, which reaches
  // `failed`.
  w.start(false, false);
  EXPECT_FALSE(w.source);
  ASSERT_TRUE(w.failure);
  EXPECT_FALSE(w.failure->empty());
}

TEST(GameDataStartup, WhatThePanelReads) {
  using platform::ReadChoice;
  struct Case {
    const char* name;
    uint64_t size;
    ReadChoice choice;
  };
  // The archive threshold lies at 100000 here: at it an .EXE is skipped, one byte above it is
  // read. The huge .mkv is skipped rather than refused, because wanted is decided first.
  const Case cases[] = {
      {"fightr0.af", 10, ReadChoice::READ},          {"Sounds.Dat", 0, ReadChoice::READ},
      {"ICX21.EXE", 100001, ReadChoice::READ},       {"game.zip", 3000000, ReadChoice::READ},
      {"ICX21.EXE", 100000, ReadChoice::SKIP},       {"setup.exe", 12, ReadChoice::SKIP},
      {"movie.mkv", 4000000000, ReadChoice::SKIP},   {"OTHER.DAT", 5, ReadChoice::SKIP},
      {"huge.zip", kMaxImportFileSize, ReadChoice::READ},
      {"huge.zip", kMaxImportFileSize + 1, ReadChoice::TOO_BIG},
      {"FIGHTR0.AF", uint64_t(1) << 40, ReadChoice::TOO_BIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    EXPECT_EQ(importReadChoice(c.name, c.size), c.choice);
  }
}

TEST(GameDataStartup, PanelTextsPassThroughTheTranslation) {
  // Angle brackets mark which strings went through the translation.
  auto tr = [](std::string_view t) { return "<" + std::string(t) + ">"; };
  platform::ImportPanelTexts texts = importPanelTexts(tr);
  EXPECT_EQ(texts.title[1], "<3870>");
  EXPECT_EQ(texts.chooseFile, "<Choose a file\u2026>");
  EXPECT_EQ(texts.dropZone, "<Drop {file}, a zip or the game folder here>");
  // Names and the picker filter are not texts.
  EXPECT_EQ(texts.game, "Ironclash 3870");
  EXPECT_EQ(texts.file, "ICX21.EXE");
  EXPECT_EQ(texts.accept, ".exe,.zip,.af,.bk,.dat");
  // Without a translation the texts are the originals.
  EXPECT_EQ(importPanelTexts().note,
            "Nothing is uploaded: the files are unpacked in your browser and kept there for your next visit.");
}

}  // namespace
}  // namespace icx
