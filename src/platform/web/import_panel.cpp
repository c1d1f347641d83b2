// The page's import panel: web/glue/import.js builds it and reads the files; this side hands it
// the texts and the way back into the game (a start, a choice per file before it is read, the
// bytes written straight into the game's memory, and the end of the pick).
#include <emscripten.h>

#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/import_panel.h"

EM_JS(void, icx_import_panel_call, (int what, const char* text), {
  var panel = window.icxImport;
  if (!panel) { console.error("[gamedata] the import panel script is missing"); return; }
  var t = UTF8ToString(text);
  function str(s) {
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  }
  if (what == 0) {
    panel.show(JSON.parse(t), {
      start: function () { return _icx_web_import_start() != 0; },
      // 0: skip the file, 1: read it, 2: too big to read.
      want: function (name, size) { return _icx_web_import_want(str(name), size); },
      add: function (name, path, bytes) {
        var n = bytes.length;
        var p = _icx_web_import_add(str(name), str(path), n);
        if (n && !p) return false;
        if (n) HEAPU8.set(bytes, p);  // HEAPU8 read after the call: the memory may have grown
        return true;
      },
      done: function (dropped, error, tooBig) {
        _icx_web_import_done(dropped ? 1 : 0, str(error || ""), str(tooBig || ""));
      }
    });
  } else if (what == 1) {
    panel.status(t);
  } else if (what == 2) {
    panel.error(t);
  } else {
    panel.close();
  }
});

namespace icx::platform {

namespace {

class BrowserImportPanel;
BrowserImportPanel* thePanel = nullptr;

class BrowserImportPanel : public ImportPanel {
 public:
  BrowserImportPanel() { thePanel = this; }
  ~BrowserImportPanel() override {
    if (thePanel == this) thePanel = nullptr;
  }
  void show(const ImportPanelTexts& t) override {
    nlohmann::json j = {{"title", t.title},           {"intro", t.intro},
                        {"game", t.game},             {"file", t.file},
                        {"dropZone", t.dropZone},     {"chooseFile", t.chooseFile},
                        {"chooseFolder", t.chooseFolder}, {"accept", t.accept},
                        {"note", t.note}};
    icx_import_panel_call(0, j.dump().c_str());
  }
  void status(const std::string& text) override { icx_import_panel_call(1, text.c_str()); }
  void error(const std::string& text) override { icx_import_panel_call(2, text.c_str()); }
  void close() override { icx_import_panel_call(3, ""); }
  void onFiles(Handlers handlers) override { handlers_ = std::move(handlers); }

  Handlers handlers_;
  ImportPick pick_;
  bool collecting_ = false;
};

std::string takeString(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

}  // namespace

std::unique_ptr<ImportPanel> makeBrowserImportPanel() { return std::make_unique<BrowserImportPanel>(); }

}  // namespace icx::platform

// Calls from the panel's script. Every string was allocated for us; we free it.
extern "C" {

EMSCRIPTEN_KEEPALIVE int icx_web_import_start() {
  using namespace icx::platform;
  if (!thePanel || !thePanel->handlers_.starting || !thePanel->handlers_.starting()) return 0;
  thePanel->pick_ = ImportPick();
  thePanel->collecting_ = true;
  return 1;
}

EMSCRIPTEN_KEEPALIVE int icx_web_import_want(char* name, double size) {
  using namespace icx::platform;
  std::string n = takeString(name);
  if (!thePanel || !thePanel->collecting_ || !(size >= 0)) return 0;
  // Sizes beyond 2^53 cannot come from a real file; they are too big like any other.
  uint64_t bytes = size < 9007199254740992.0 ? uint64_t(size) : UINT64_MAX;
  ReadChoice c = thePanel->handlers_.want ? thePanel->handlers_.want(n, bytes) : ReadChoice::READ;
  return c == ReadChoice::READ ? 1 : c == ReadChoice::TOO_BIG ? 2 : 0;
}

// Room for one file's bytes inside the pick; null when there is no room (or no pick).
EMSCRIPTEN_KEEPALIVE uint8_t* icx_web_import_add(char* name, char* path, double length) {
  using namespace icx::platform;
  PickedFile f;
  f.name = takeString(name);
  f.path = takeString(path);
  if (!thePanel || !thePanel->collecting_ || !(length >= 0) || length > double(SIZE_MAX / 2)) return nullptr;
  try {
    f.bytes.resize(size_t(length));
    thePanel->pick_.files.push_back(std::move(f));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return thePanel->pick_.files.back().bytes.data();
}

EMSCRIPTEN_KEEPALIVE void icx_web_import_done(int dropped, char* error, char* tooBig) {
  using namespace icx::platform;
  std::string e = takeString(error), big = takeString(tooBig);
  if (!thePanel || !thePanel->collecting_) return;
  ImportPick pick = std::move(thePanel->pick_);
  thePanel->pick_ = ImportPick();
  thePanel->collecting_ = false;
  pick.dropped = dropped != 0;
  pick.error = std::move(e);
  pick.tooBig = std::move(big);
  if (!pick.error.empty() || !pick.tooBig.empty()) pick.files.clear();
  if (thePanel->handlers_.arrived) thePanel->handlers_.arrived(std::move(pick));
}

}  // extern "C"
