#pragma once
// Filling the asset store's game files at start-up, and the import of the player's own files
// through the import panel.
//
// Order of sources: a stored imported set that holds the required files comes first (a player who
// imported their files plays on them, not on our built-in set); then the built-in set, when its
// manifest lists the required files and they all load; otherwise the import panel, until an import
// succeeds. The launch parameter `import` opens the panel on purpose.
//
// The stored set is waited for at most kStoredGameDataWaitMs: a browser running the page on virtual
// time (headless screenshots) lets that time run out while the database answers in real time, so
// without the limit such a page would never ask for the built-in set. A late answer is dropped; the
// stored set is used again from the next start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "formats/game_files.h"
#include "formats/import.h"
#include "assets/game_data_store.h"
#include "platform/import_panel.h"
#include "platform/log.h"

namespace icx {

// The panel does not read a file larger than this: the 32-bit wasm heap could not hold it next to
// what it unpacks.
inline constexpr uint64_t kMaxImportFileSize = uint64_t(1) << 30;

// Whether the import would look at a file: a game file name, or an .EXE/.ZIP above the import's
// archive threshold (formats::importFiles ignores everything else, so the panel need not read it).
platform::ReadChoice importReadChoice(std::string_view name, uint64_t size);

// Without a panel, missing game files end the start-up with this.
inline constexpr const char* kCannotImportHere = "The game files are missing and cannot be imported here.";

// The panel's texts through the translation.
platform::ImportPanelTexts importPanelTexts(const formats::Translate& tr = {});

// Imports through the panel, one at a time: "Reading the game files…", the unpacking texts, "Found
// {size} game files. Saving them in this browser…", the save (a failure is only logged), "Ready!";
// then the panel closes and the files go to `finished`. A failure shows its text in the error
// colour and the panel takes input again.
class GameDataImport {
 public:
  using Finished = std::function<void(formats::FileMap files)>;

  // All must outlive the import and every answer it waits for.
  GameDataImport(platform::ImportPanel& panel, assets::GameDataStore& store, platform::Logger& logger,
                 formats::Translate tr = {});

  void open(Finished finished);
  bool running() const { return running_; }
  // The open panel's texts again through the translation (after a change of language).
  void retext();

 private:
  void run(platform::ImportPick pick);
  void fail(const std::string& text);

  platform::ImportPanel& panel_;
  assets::GameDataStore& store_;
  platform::Logger& logger_;
  formats::Translate tr_;
  Finished finished_;
  bool open_ = false, running_ = false;
};

class GameDataStartup {
 public:
  enum class Source { STORED, BUILT_IN, IMPORTED };

  struct Callbacks {
    // The boot screen's bar, 0 to kGameDataPercent, under the step's text (kBootLoadingGameData).
    std::function<void(int percent)> progress;
    // The panel is about to appear (the boot screen may go; the panel covers the window anyway).
    std::function<void()> beforePanel;
    // The asset store holds the required files; the boot goes on.
    std::function<void(Source source)> done;
    // An error escaped (the boot shows it in its error state).
    std::function<void(const std::string& message)> failed;
    // Runs `fn` once, `ms` from now (the page's timer). Without it the stored set is waited for
    // however long it takes.
    std::function<void(int ms, std::function<void()> fn)> after;
  };

  // `panel` may be null where there is none (native tools): start-up then fails instead of
  // waiting for an import. All must outlive the start-up and every answer it waits for.
  GameDataStartup(assets::GameDataStore& store, platform::ImportPanel* panel, platform::Logger& logger,
                  Callbacks callbacks, formats::Translate tr = {});

  // `importOnPurpose`: the launch parameter `import`, straight to the panel.
  void start(bool importOnPurpose = false);
  // The import panel's texts again, if it is open.
  void retext();

 private:
  void storedAnswered(bool ok);
  void storedTooSlow();
  void tryBuiltIn();
  void openPanel();
  void finish(Source source);
  // Runs a step of the start-up, turning an escaping error into `failed`.
  void guarded(const std::function<void()>& step);

  assets::GameDataStore& store_;
  platform::ImportPanel* panel_;
  platform::Logger& logger_;
  Callbacks cb_;
  formats::Translate tr_;
  std::unique_ptr<GameDataImport> import_;
  bool failed_ = false;
  // The stored set's answer counts only while this holds (not after its time ran out).
  bool waitingForStored_ = false;
};

// The share of the boot screen's bar this step fills.
inline constexpr int kGameDataPercent = 80;
// How long the stored set may take before the start-up goes on without it; the database answers
// within milliseconds where time is real.
inline constexpr int kStoredGameDataWaitMs = 4000;

}  // namespace icx
