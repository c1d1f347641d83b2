/*
 * Tests the command layer with environments built from maps, a temporary home folder and a fake
 * window system. The save_file tests cover name cleaning and refusal, finding the download folder
 * from user-dirs.dirs, never overwriting, concurrent saves of one name, and folder errors. The
 * language tests check that POSIX names become tags, in order and each once. The table tests check
 * that unknown names and ill-typed arguments are refused with exact texts. FakeWindows holds
 * fullscreen requests until a test calls settle, so the tests can check that window_fullscreen
 * answers only then and with the state the window took.
 */
#include "hostcore/commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <set>
#include <thread>

#include "hostcore/save_file.h"

namespace icx::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A listed name gives its value, even when that value is empty, and any other name gives nullopt;
// the real process environment is never read.
Environment envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// A fresh folder under the test's temporary directory, removed afterwards.
struct TempHome {
  fs::path root;
  TempHome() {
    // mkdtemp fills in the trailing XXXXXX of the writable buffer in place and creates a new,
    // uniquely named folder there.
    std::string pattern = (fs::temp_directory_path() / "icx-host-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  ~TempHome() {
    // The error_code overload keeps cleanup from throwing inside a destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Where save_file is expected to write when HOME is root and no user-dirs file names another
  // folder.
  fs::path saves() const { return root / "Downloads" / kSaveSubfolder; }
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A missing name leaves out the x-file-name header and a missing body leaves body unset, so each
// refusal can be tested on its own. By default the body is "bytes".
CommandRequest saveRequest(std::optional<std::string> name, std::optional<std::string> body = "bytes") {
  CommandRequest r{"save_file", nullptr, std::nullopt, {}, {}};
  if (body) r.body = std::vector<uint8_t>(body->begin(), body->end());
  if (name) r.headers["x-file-name"] = *name;
  return r;
}

// Gives the CommandError text, or "(no error)" on success so that an unexpected success shows as a
// mismatch. Other exception types propagate.
std::string errorOf(const Commands& commands, const CommandRequest& request) {
  try {
    commands.run(request);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SaveFile, NamesAreSanitisedOrRefusedWithTheirText) {
  struct Case {
    const char* requested;
    const char* saved;  // or the error text
  };
  // In these cases, path separators, leading dots and spaces, and tab, colon, star and question
  // marks are dropped. A name with non-ASCII bytes or a newline is refused as missing. ".png"
  // loses its dot with the leading ones and has no extension left.
  const Case cases[] = {
      {"../../etc/passwd.png", "etcpasswd.png"},
      {".hidden.png", "hidden.png"},
      {"clip.MP4", "clip.MP4"},
      {" . shot 1.json  \t", "shot 1.json"},
      {"a\tb:c*d?.gif", "abcd.gif"},
      {"replay.REC", "replay.REC"},
      {"noextension", "not a kind of file the game saves: noextension"},
      {"shot.exe", "not a kind of file the game saves: shot.exe"},
      {"png", "not a kind of file the game saves: png"},
      {".png", "not a kind of file the game saves: png"},  // its dot goes with the leading ones
      {"Bild-\xc3\xbc.png", "missing file name"},
      {"a\nb.png", "missing file name"},
      {"///...", "missing file name"},
      {"", "missing file name"},
  };
  // Folds both outcomes into one string: the cleaned name, or the error text.
  auto outcome = [](const CommandRequest& request) -> std::string {
    try {
      return checkSaveRequest(request);
    } catch (const CommandError& e) {
      return e.what();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(outcome(saveRequest(c.requested)), c.saved);
  }
  EXPECT_EQ(outcome(saveRequest(std::nullopt)), "missing file name");
  EXPECT_EQ(outcome(saveRequest("a.png", std::nullopt)), "expected the file's bytes");
}

TEST(SaveFile, DownloadFolderFromUserDirsElseHomeDownloads) {
  TempHome t;
  fs::path home = t.root;
  fs::create_directories(home / ".config");
  fs::create_directories(home / "xdg");
  // This copy expands $HOME, while the ~/.config copy names an absolute folder.
  std::ofstream(home / "xdg" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 << "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n";
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n";
  // Without XDG_CONFIG_HOME, ~/.config/user-dirs.dirs is read; with it, that folder's file is used
  // instead. A folder without the file falls back to HOME/Downloads.
  EXPECT_EQ(downloadFolder(envOf({{"HOME", home}})), fs::path("/srv/dl"));
  EXPECT_EQ(downloadFolder(envOf({{"HOME", home}, {"XDG_CONFIG_HOME", home / "xdg"}})), home / "Herunterladen");
  EXPECT_EQ(downloadFolder(envOf({{"HOME", home}, {"XDG_CONFIG_HOME", home / "none"}})), home / "Downloads");
}

TEST(SaveFile, WritesIntoANewFolderAndNeverOverwrites) {
  TempHome t;
  Commands commands({}, envOf({{"HOME", t.root}}));
  auto save = [&](const char* name, const char* body) {
    return fs::path(commands.run(saveRequest(name, body)).get<std::string>());
  };
  // Three saves of one name give "clip.MP4", "clip (2).MP4" and "clip (3).MP4": the counter goes
  // before the extension and earlier files keep their bytes.
  EXPECT_EQ(save("clip.MP4", "one"), t.saves() / "clip.MP4");  // folder and parents made on the way
  EXPECT_EQ(save("clip.MP4", "two"), t.saves() / "clip (2).MP4");
  EXPECT_EQ(save("clip.MP4", "three"), t.saves() / "clip (3).MP4");
  EXPECT_EQ(contents(t.saves() / "clip.MP4"), "one");
  EXPECT_EQ(contents(t.saves() / "clip (2).MP4"), "two");
  // An empty body still creates a file, of size zero.
  EXPECT_EQ(save("../../etc/passwd.png", ""), t.saves() / "etcpasswd.png");
  EXPECT_EQ(fs::file_size(t.saves() / "etcpasswd.png"), 0u);

  // A link in the way is not followed (nor its target truncated); the name moves on.
  std::ofstream(t.root / "target.png") << "keep";
  // Both links count as taken names, the one pointing at a real file and the dangling one. The
  // save lands on "shot (3).png", the target still holds "keep", and nothing appears where the
  // dangling link points.
  fs::create_symlink(t.root / "target.png", t.saves() / "shot.png");
  fs::create_symlink(t.root / "nowhere.png", t.saves() / "shot (2).png");
  EXPECT_EQ(save("shot.png", "new"), t.saves() / "shot (3).png");
  EXPECT_EQ(contents(t.root / "target.png"), "keep");
  EXPECT_FALSE(fs::exists(t.root / "nowhere.png"));
}

TEST(SaveFile, SavesOfOneNameAtOnceAllKeepTheirBytes) {
  TempHome t;
  const int n = 8;
  std::vector<std::string> paths(n);
  std::vector<std::thread> threads;
  // Eight threads save 64 KiB each under one name at once. Each must get its own path and find
  // only its own byte value in that file.
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      std::vector<uint8_t> bytes(64 * 1024, uint8_t('a' + i));
      paths[i] = writeNewFile(t.saves(), "same.gif", bytes).string();
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), size_t(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(contents(paths[i]), std::string(64 * 1024, char('a' + i)));
}

TEST(SaveFile, FolderErrorsAnswerWithTheSystemText) {
  TempHome t;
  // A plain file named Downloads blocks the folder. The error must carry the system's text and the
  // save subfolder, and the blocking file must stay as it was.
  std::ofstream(t.root / "Downloads") << "a file where the folder should be";
  Commands commands({}, envOf({{"HOME", t.root}}));
  std::string error = errorOf(commands, saveRequest("a.png"));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  EXPECT_NE(error.find(kSaveSubfolder), std::string::npos) << error;
  EXPECT_EQ(contents(t.root / "Downloads"), "a file where the folder should be");
}

TEST(OsLanguages, PosixNamesBecomeTagsInOrderOnce) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> tags;
  };
  // In "language list first", LANGUAGE gives fr and de-AT, with its second fr skipped. LC_ALL and
  // LC_MESSAGES then add theirs, and LANG's fr is a repeat. In "odd names", the path and "x" fail
  // the language check.
  const Case cases[] = {
      {"lang only", {{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
      {"modifier and encoding", {{"LANG", "ca_ES.UTF-8@valencia"}}, {"ca-ES"}},
      {"language list first",
       {{"LANGUAGE", "fr:de_AT:fr"}, {"LC_ALL", "it_IT"}, {"LC_MESSAGES", "es_ES.utf8"}, {"LANG", "fr"}},
       {"fr", "de-AT", "it-IT", "es-ES"}},
      {"C and POSIX and empty skipped",
       {{"LANGUAGE", "::C"}, {"LC_ALL", ""}, {"LC_MESSAGES", "POSIX"}, {"LANG", "C.UTF-8"}},
       {}},
      {"nothing set", {}, {}},
      {"odd names skipped", {{"LANGUAGE", "/usr/share/locale:x:pt_br"}, {"LANG", "en_US"}}, {"pt-BR", "en-US"}},
      {"numeric region", {{"LANG", "es_419.UTF-8"}}, {"es-419"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(osLanguages(envOf(c.env)), c.tags);
  }
  Commands commands({}, envOf({{"LANG", "de_DE.UTF-8"}}));
  // Through the table, os_languages reads the environment given to Commands.
  EXPECT_EQ(commands.run({"os_languages", nullptr, std::nullopt, {}, {}}), json({"de-DE"}));
}

TEST(Commands, UnknownNamesAndUnfitArgumentsAreRefused) {
  Services services{std::make_shared<Lan>(), std::make_shared<Pads>()};
  Commands commands(services, envOf({}));
  auto rumble = [](json args) { return CommandRequest{"pads_rumble", std::move(args), std::nullopt, {}, {}}; };
  struct Case {
    const char* name;
    CommandRequest request;
    std::string error;
  };
  // The integer 0 passes u32, while the text "0", -1, 2.5 and 4294967296 do not, and true is not a
  // number. A null args reports the first key the handler reads, number.
  const Case cases[] = {
      {"unknown", {"no_such", nullptr, std::nullopt, {}, {}}, "unknown command: no_such"},
      {"case matters", {"OS_LANGUAGES", nullptr, std::nullopt, {}, {}}, "unknown command: OS_LANGUAGES"},
      {"lan not offered yet", {"lan_info", nullptr, std::nullopt, {}, {}}, "unknown command: lan_info"},
      {"missing key", rumble({{"number", 0}, {"strong", 1}, {"weak", 0.5}}), "pads_rumble: missing argument ms"},
      {"no object", rumble(nullptr), "pads_rumble: missing argument number"},
      {"wrong type", rumble({{"number", "0"}, {"strong", 1}, {"weak", 0.5}, {"ms", 10}}),
       "pads_rumble: argument number must be an unsigned 32-bit number"},
      {"negative", rumble({{"number", -1}, {"strong", 1}, {"weak", 0.5}, {"ms", 10}}),
       "pads_rumble: argument number must be an unsigned 32-bit number"},
      {"fraction", rumble({{"number", 0}, {"strong", 1}, {"weak", 0.5}, {"ms", 2.5}}),
       "pads_rumble: argument ms must be an unsigned 32-bit number"},
      {"too large", rumble({{"number", 0}, {"strong", 1}, {"weak", 0.5}, {"ms", 4294967296ull}}),
       "pads_rumble: argument ms must be an unsigned 32-bit number"},
      {"not a number", rumble({{"number", 0}, {"strong", true}, {"weak", 0.5}, {"ms", 1}}),
       "pads_rumble: argument strong must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(commands, c.request), c.error);
  }
  // The upper bound 4294967295 is accepted, and rumble answers null.
  EXPECT_EQ(commands.run(rumble({{"number", 1}, {"strong", 1}, {"weak", 0.25}, {"ms", 4294967295u}})), json(nullptr));
  // With a default-constructed Pads, pads_start answers false.
  EXPECT_EQ(commands.run({"pads_start", nullptr, std::nullopt, {}, {}}), json(false));
  EXPECT_EQ(commands.find("save_file").runs, Runs::WORKER);

  // Without pads in Services, the failure is the handler's own message, not an unknown command.
  Commands withoutPads({}, envOf({}));
  EXPECT_EQ(errorOf(withoutPads, {"pads_start", nullptr, std::nullopt, {}, {}}),
            "pads_start: the gamepad service is not running");
}

// Windows whose fullscreen settles when the test says, to the state the window system chose.
struct FakeWindows : Windows {
  // Only "main" exists, starting windowed; any other label throws CommandError.
  std::map<std::string, bool> fullscreen{{"main", false}};
  std::vector<std::string> closed;
  // Requests in arrival order, each with the wanted state and the callback that answers it.
  std::vector<std::pair<bool, std::function<void(bool)>>> pending;  // wanted state, settled

  bool& of(const std::string& window) {
    auto it = fullscreen.find(window);
    if (it == fullscreen.end()) throw CommandError("no window " + window);
    return it->second;
  }
  void setFullscreen(const std::string& window, bool on, std::function<void(bool)> settled) override {
    of(window);
    pending.emplace_back(on, std::move(settled));
  }
  bool isFullscreen(const std::string& window) override { return of(window); }
  void close(const std::string& window) override {
    of(window);
    closed.push_back(window);
  }
  // The window system answers the oldest request: it grants it or keeps the state as it is.
  void settle(bool grant) {
    // Needs a pending request, since front() of an empty vector is undefined. It always changes
    // and reports "main", whatever window was asked for.
    auto [wanted, settled] = std::move(pending.front());
    pending.erase(pending.begin());
    if (grant) fullscreen["main"] = wanted;
    settled(fullscreen["main"]);
  }
};

TEST(Commands, WindowOperationsActOnTheCallersWindowAndFullscreenAnswersTheRealState) {
  FakeWindows windows;
  Commands commands({}, envOf({}), &windows);
  // The window defaults to "main"; an empty label stands for a page without a window.
  auto request = [](const char* name, json args, std::string window = "main") {
    return CommandRequest{name, std::move(args), std::nullopt, {}, std::move(window)};
  };
  std::vector<std::pair<json, std::string>> answers;
  auto collect = [&](const json& result, const std::string& error) { answers.emplace_back(result, error); };

  // Answered only once the window system has settled, with the state it chose.
  commands.call(request("window_fullscreen", {{"on", true}}), collect);
  // Nothing is answered yet: the answer waits in pending until settle.
  EXPECT_TRUE(answers.empty());
  windows.settle(true);
  commands.call(request("window_fullscreen", {{"on", false}}), collect);
  // The second request is refused, so its answer is true, the state kept, not the false that was
  // asked for.
  windows.settle(false);  // refused: still fullscreen
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], std::make_pair(json(true), std::string()));
  EXPECT_EQ(answers[1], std::make_pair(json(true), std::string()));
  EXPECT_EQ(commands.run(request("window_is_fullscreen", nullptr)), json(true));
  EXPECT_EQ(commands.run(request("window_close", nullptr)), json(nullptr));
  EXPECT_EQ(windows.closed, std::vector<std::string>{"main"});
  EXPECT_EQ(commands.find("window_close").runs, Runs::GUI);
  // run refuses a command that answers later, although call accepts it.
  EXPECT_EQ(errorOf(commands, request("window_fullscreen", {{"on", true}})), "window_fullscreen: answers later, not at once");

  Commands windowless({}, envOf({}));
  struct Case {
    const char* name;
    const Commands& commands;
    CommandRequest request;
    std::string error;
  };
  // Each failing call must answer exactly once, with a null result and the error text. "no window
  // studio" comes from FakeWindows, not from the layer.
  const Case cases[] = {
      {"no on", commands, request("window_fullscreen", json::object()), "window_fullscreen: missing argument on"},
      {"on not a flag", commands, request("window_fullscreen", {{"on", 1}}),
       "window_fullscreen: argument on must be true or false"},
      {"window gone", commands, request("window_fullscreen", {{"on", true}}, "studio"), "no window studio"},
      {"no caller window", commands, request("window_is_fullscreen", nullptr, ""),
       "window_is_fullscreen: the calling page has no window"},
      {"no windows", windowless, request("window_close", nullptr), "window_close: there are no windows here"},
      {"unknown through call", commands, request("window_maximise", nullptr), "unknown command: window_maximise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    c.commands.call(c.request, collect);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, json(nullptr));
    EXPECT_EQ(answers[0].second, c.error);
  }
  // No refused fullscreen request reached pending, and only the earlier close took effect.
  EXPECT_TRUE(windows.pending.empty());
  EXPECT_EQ(windows.closed.size(), 1u);
}

}  // namespace
}  // namespace icx::host
