/*
 * Chooses where the asset store's game files come from at start-up, and runs the player's import
 * through the panel. GameDataStartup::start either opens the panel at once or asks the store for
 * the stored set and arms a timer through cb_.after. Whichever of storedAnswered and storedTooSlow
 * comes first while waitingForStored_ holds either finishes or moves to tryBuiltIn, whose failure
 * opens the panel. Each step runs inside guarded, so an escaping std::exception becomes one call
 * of cb_.failed. GameDataImport gates picks with open_ and running_; the save's answer, even a
 * failed one, closes the panel and hands the files to finished_.
 */
#include "app/game_data_startup.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "formats/text.h"
#include "formats/zip.h"

namespace icx {

namespace {
// An empty Translate leaves the text as it is.
std::string translated(const formats::Translate& tr, std::string_view text) {
  return tr ? tr(text) : std::string(text);
}
}  // namespace

platform::ReadChoice importReadChoice(std::string_view name, uint64_t size) {
  // Names are compared by their upper-cased base name, so folders and letter case do not matter;
  // an .EXE or .ZIP must exceed kImportArchiveMinSize.
  std::string base = formats::upperAscii(formats::baseName(name));
  bool wanted = formats::isGameFileName(base) ||
                ((base.ends_with(".EXE") || base.ends_with(".ZIP")) && size > formats::kImportArchiveMinSize);
  // Unwanted files are skipped before size is checked, so a huge unrelated file is SKIP, not
  // TOO_BIG; a wanted one exactly at kMaxImportFileSize is still READ.
  if (!wanted) return platform::ReadChoice::SKIP;
  return size > kMaxImportFileSize ? platform::ReadChoice::TOO_BIG : platform::ReadChoice::READ;
}

platform::ImportPanelTexts importPanelTexts(const formats::Translate& tr) {
  namespace t = formats::importText;
  // Title, intro, drop zone, buttons and note go through the translation; the game name, installer
  // file name and picker filter stay as written.
  platform::ImportPanelTexts texts;
  for (const char* line : t::kTitleLines) texts.title.push_back(translated(tr, line));
  texts.intro = translated(tr, t::kIntro);
  texts.game = t::kIntroGame;
  texts.file = t::kInstallerFile;
  texts.dropZone = translated(tr, t::kDropZone);
  texts.chooseFile = translated(tr, t::kChooseFile);
  texts.chooseFolder = translated(tr, t::kChooseFolder);
  texts.accept = t::kPickerAccept;
  texts.note = translated(tr, t::kNote);
  return texts;
}

// ---------------------------------------------------------------------------------------------------

GameDataImport::GameDataImport(platform::ImportPanel& panel, assets::GameDataStore& store,
                               platform::Logger& logger, formats::Translate tr)
    : panel_(panel), store_(store), logger_(logger), tr_(std::move(tr)) {}

void GameDataImport::open(Finished finished) {
  // Replaces any earlier callback and installs the panel's handlers before showing it.
  finished_ = std::move(finished);
  open_ = true;
  panel_.onFiles({
      .starting =
          [this] {
            // Refuses a pick while closed or while one is running, which is how a second pick
            // during saving and any pick after success are ignored.
            if (!open_ || running_) return false;
            running_ = true;
            panel_.status(translated(tr_, formats::importText::kReading));
            return true;
          },
      .want = [](std::string_view name, uint64_t size) { return importReadChoice(name, size); },
      .arrived = [this](platform::ImportPick pick) { run(std::move(pick)); },
  });
  panel_.show(importPanelTexts(tr_));
}

void GameDataImport::retext() {
  // A finished import has cleared open_, so a later language change leaves the closed panel
  // closed.
  if (open_) panel_.show(importPanelTexts(tr_));
}

// Clears running_ so the next `starting` is accepted; open_ stays set, keeping the panel usable
// for another try.
void GameDataImport::fail(const std::string& text) {
  logger_.warn("[gamedata] import failed: " + text);
  panel_.error(text);
  running_ = false;
}

void GameDataImport::run(platform::ImportPick pick) {
  if (!running_) return;  // only after a `starting` that was accepted
  // A read error or a file refused as too big fails before anything is unpacked.
  if (!pick.error.empty()) return fail(formats::couldNotReadText(pick.error, tr_));
  if (!pick.tooBig.empty())
    return fail(formats::couldNotReadText(pick.tooBig + ": " + translated(tr_, formats::kArchiveTooBig), tr_));

  // Shared because the save's answer captures it and may run after run returns.
  auto found = std::make_shared<formats::FileMap>();
  // An ImportError's text is shown as it is; other errors are wrapped in the could-not-read text.
  // bad_alloc is caught before std::exception, which it derives from, so it gets its own message.
  try {
    std::vector<formats::ImportFile> files;
    files.reserve(pick.files.size());
    for (const auto& f : pick.files) {
      // The status shows a file's name as the user supplied it; a drop's depth is judged by its path.
      if (pick.dropped && !formats::droppedFileIncluded(f.path)) continue;
      files.push_back({f.name, f.bytes});
    }
    *found = formats::importFiles(files, [this](const std::string& s) { panel_.status(s); }, tr_);
  } catch (const formats::ImportError& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail(formats::couldNotReadText(translated(tr_, "out of memory"), tr_));
  } catch (const std::exception& e) {
    return fail(formats::couldNotReadText(e.what(), tr_));
  }
  pick.files.clear();  // the map holds copies; free the originals before the save copies again

  // For example "Found 4 game files…", shown before saving starts.
  panel_.status(formats::foundText(found->size(), tr_));
  store_.saveImported(*found, [this, found](const std::string& error) {
    // A failed save costs only the next start (the panel returns); this run plays on the files.
    if (!error.empty()) logger_.warn("[gamedata] the imported game files could not be saved: " + error);
    panel_.status(translated(tr_, formats::importText::kReady));
    panel_.close();
    // With both flags cleared, `starting` refuses every later pick.
    open_ = running_ = false;
    logger_.info("[gamedata] imported " + std::to_string(found->size()) + " game files");
    if (finished_) finished_(std::move(*found));
  });
}

// ---------------------------------------------------------------------------------------------------

GameDataStartup::GameDataStartup(assets::GameDataStore& store, platform::ImportPanel* panel,
                                 platform::Logger& logger, Callbacks callbacks, formats::Translate tr)
    : store_(store), panel_(panel), logger_(logger), cb_(std::move(callbacks)), tr_(std::move(tr)) {}

// Only the first escaping error is logged and reported; later ones are dropped.
void GameDataStartup::guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    // Steps run inside answers of the database, the fetches and the page: nothing may escape there.
    if (failed_) return;
    failed_ = true;
    logger_.error(std::string("[gamedata] start-up failed: ") + e.what());
    if (cb_.failed) cb_.failed(e.what());
  }
}

void GameDataStartup::start(bool importOnPurpose) {
  guarded([&] {
    if (cb_.progress) cb_.progress(0);
    // With importOnPurpose the stored set is never asked for.
    if (importOnPurpose) return openPanel();
    // Set before restoreStored, whose second callback lets the store ask whether the answer is
    // still wanted.
    waitingForStored_ = true;
    store_.restoreStored([this](bool ok) { storedAnswered(ok); }, [this] { return waitingForStored_; });
    // Armed only if no answer came while restoreStored ran; without cb_.after the wait has no
    // limit.
    if (waitingForStored_ && cb_.after) cb_.after(kStoredGameDataWaitMs, [this] { storedTooSlow(); });
  });
}

void GameDataStartup::storedAnswered(bool ok) {
  guarded([&] {
    // The timer already gave up on this answer, so it is only logged and the stored set is not
    // used.
    if (!waitingForStored_) {
      logger_.info("[gamedata] the database answered too late for this start");
      return;
    }
    waitingForStored_ = false;
    if (ok) return finish(Source::STORED);
    // A false answer falls through to the built-in set, as an incomplete stored set does in the
    // tests.
    tryBuiltIn();
  });
}

void GameDataStartup::storedTooSlow() {
  guarded([&] {
    // Once an answer has arrived, this timer does nothing.
    if (!waitingForStored_) return;
    waitingForStored_ = false;
    logger_.warn("[gamedata] the stored game files did not answer within " + std::to_string(kStoredGameDataWaitMs) +
                 " ms: starting without them");
    tryBuiltIn();
  });
}

void GameDataStartup::retext() {
  if (import_) import_->retext();
}

void GameDataStartup::tryBuiltIn() {
  store_.loadManifest(
      [this](double done, double total) {
        // Skipped while the total is unknown; e.g. 100 of 400 bytes done gives 0.25 × 80 = 20
        // percent.
        if (!cb_.progress || total <= 0) return;
        cb_.progress(int(std::clamp(done / total, 0.0, 1.0) * kGameDataPercent));
      },
      [this](bool ok) {
        // This answer comes from the fetcher after tryBuiltIn has returned, so it needs its own
        // guard; a failed load opens the panel.
        guarded([&] {
          if (ok) return finish(Source::BUILT_IN);
          openPanel();
        });
      });
}

void GameDataStartup::openPanel() {
  // The guarded caller turns this into cb_.failed.
  if (!panel_) throw std::runtime_error(kCannotImportHere);
  logger_.info("[gamedata] waiting for the player's game files");
  if (cb_.beforePanel) cb_.beforePanel();
  // A new import replaces any previous one; it holds references to this object's members, so the
  // start-up must outlive it.
  import_ = std::make_unique<GameDataImport>(*panel_, store_, logger_, tr_);
  import_->open([this](formats::FileMap files) {
    guarded([&] {
      store_.useImported(std::move(files));
      finish(Source::IMPORTED);
    });
  });
}

void GameDataStartup::finish(Source source) {
  // Indexed by Source's value, so the order must follow the enum: STORED, BUILT_IN, IMPORTED.
  static const char* names[] = {"stored", "built-in", "imported"};
  logger_.info(std::string("[gamedata] game files: ") + names[int(source)] + ", " +
               std::to_string(store_.assets().fileCount()) + " files");
  // Sets the bar to its full share even if progress already reached it, so the built-in path
  // reports 80 twice.
  if (cb_.progress) cb_.progress(kGameDataPercent);
  if (cb_.done) cb_.done(source);
}

}  // namespace icx
