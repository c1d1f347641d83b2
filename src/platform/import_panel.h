#pragma once
// The import panel: the full-window screen where the user hands over their own copy of the game
// files (a pick of files, a folder, or a drop). The panel only shows texts and moves bytes; what
// is read and what happens with it is decided by its owner (src/app). The page's back-end is
// web/glue/import.js behind src/platform/web/import_panel.cpp; `ManualImportPanel` serves tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace icx::platform {

// Everything the panel shows, already translated. Templates keep their placeholders: {game} in
// `intro` is shown as `game` in italics, {file} in `intro` and `dropZone` as `file` in code style.
struct ImportPanelTexts {
  std::vector<std::string> title;
  std::string intro, game, file, dropZone, chooseFile, chooseFolder, accept, note;
};

// One file of a pick or drop: its name as the user supplied it, its path relative to the dropped
// or picked folder (the name itself for a plain file), and its bytes.
struct PickedFile {
  std::string name;
  std::string path;
  std::vector<uint8_t> bytes;
};

struct ImportPick {
  std::vector<PickedFile> files;
  bool dropped = false;  // a drop (folders walked) rather than a picker
  std::string error;     // not empty: the page could not read the files, and this says why
  std::string tooBig;    // not empty: the owner refused this file as too big to read; no files then
};

// What the panel may do with a file before reading it.
enum class ReadChoice { READ, SKIP, TOO_BIG };

class ImportPanel {
 public:
  struct Handlers {
    // A pick or drop begins; false ignores it (an import is running).
    std::function<bool()> starting;
    // Whether a file of this name and size is read at all (the panel reads nothing else).
    std::function<ReadChoice(std::string_view name, uint64_t size)> want;
    // The files read, after a `starting` that answered true.
    std::function<void(ImportPick pick)> arrived;
  };

  virtual ~ImportPanel() = default;
  virtual void show(const ImportPanelTexts& texts) = 0;
  virtual void status(const std::string& text) = 0;
  // Shows the text in the error colour; the panel takes input again.
  virtual void error(const std::string& text) = 0;
  virtual void close() = 0;
  virtual void onFiles(Handlers handlers) = 0;
};

// Records what it is told; tests hand over files with `pick`.
class ManualImportPanel : public ImportPanel {
 public:
  bool shown = false, closed = false;
  ImportPanelTexts texts;
  // Status and error texts in order; errors start with "error: ".
  std::vector<std::string> lines;

  void show(const ImportPanelTexts& t) override {
    shown = true;
    closed = false;
    texts = t;
  }
  void status(const std::string& text) override { lines.push_back(text); }
  void error(const std::string& text) override { lines.push_back("error: " + text); }
  void close() override { closed = true; }
  void onFiles(Handlers handlers) override { handlers_ = std::move(handlers); }

  // A pick or drop as the page would deliver it: files the owner does not want are left out, and
  // one it finds too big ends the pick. False when the owner ignored it.
  bool pick(std::vector<PickedFile> files, bool dropped = false);
  // A pick exactly as given (a read failure, a file refused as too big).
  bool deliver(ImportPick pick);

 private:
  Handlers handlers_;
};

// The page's panel. Only in the web build.
std::unique_ptr<ImportPanel> makeBrowserImportPanel();

}  // namespace icx::platform
