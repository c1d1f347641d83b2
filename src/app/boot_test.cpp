/*
 * Drives Boot end to end against an in-memory platform. Each test builds a World whose fetcher
 * serves a built-in game-file set and its manifest, boots with a launch query, then fires the
 * page's events, the manual clock and the frame scheduler by hand. Results are read through Boot's
 * accessors, the page's and host's recorded output, and the "[probe] " log lines. World::boot
 * calls Boot::run and then settle, so every fetch, database job and host language request queued
 * during the boot has been answered before a test looks. Frames advance only through runFor, so
 * tick and frame counts depend on the duration and step given.
 */
#include "app/boot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/boot_tips.h"
#include "app/shipped_files.h"
#include "datagen.h"
#include "formats/bk.h"
#include "formats/testing/game_fixtures.h"

namespace icx {
namespace {

// The files the boot cannot do without. World always serves these four, and the import tests pick
// exactly them; tests that need the boot to wait remove the manifest instead.
const char* const kRequired[] = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"};

// Copies a string's characters into Bytes, for file contents the tests only need to be present or
// to tell apart.
formats::Bytes bytesOf(std::string_view s) { return formats::Bytes(s.begin(), s.end()); }

// Scene files the game state can open: the menu's, and the intro with its animation 25.
formats::Bytes mainBk() { return formats::writeBk(formats::testing::sampleBk(1, {}, 1, 3)); }
formats::Bytes introBk() { return formats::writeBk(formats::testing::sampleBk(2, {25}, 1, 4)); }
// The credits scene's file, built like the other two, so that a boot with scene=credits has a file
// to open.
formats::Bytes creditsBk() { return formats::writeBk(formats::testing::sampleBk(3, {20}, 1, 5)); }
// The bytes served under a name: the text tables from the built-in generator, so that real texts
// such as number 279 can be compared; the three built scene files; and a readable placeholder for
// every other name.
formats::Bytes fileBytes(const std::string& name) {
  if (name == "ENGLISH.DAT" || name == "GERMAN.DAT") {
    // Held by value because `bytes` refers into it; the copy below is taken before the tables go
    // out of scope.
    const auto tables = datagen::textTables();  // the built-in set's
    const auto& bytes = datagen::fileNamed(tables, name).bytes;
    return formats::Bytes(bytes.begin(), bytes.end());
  }
  if (name == "MAIN.BK") return mainBk();
  if (name == "INTRO.BK") return introBk();
  if (name == "CREDITS.BK") return creditsBk();
  return bytesOf("built-in " + name);
}

// The whole platform in memory; frames are fired by hand.
struct World {
  platform::ManualPage page;
  platform::MemoryKeyValueStore storage;
  platform::MemoryDatabase database;
  platform::FakeHostBridge host;
  platform::ManualClock clock;
  platform::ManualFrameScheduler scheduler;
  platform::MemoryLogger logger;
  platform::MemoryFetcher fetcher;
  platform::ManualImportPanel panel;
  lang::NativeLocaleServices locale;
  nlohmann::json osLanguages = nlohmann::json::array();  // the host's answer to "os_languages"

  // A built-in set with the required files, unless a test takes it away.
  explicit World(std::vector<std::string> extra = {"INTRO.BK", "CREDITS.BK", "GERMAN.DAT"}) {
    // Each file is served under gamedata/ and listed with its byte size from the same bytes, so
    // the manifest and the served files always agree. An empty `extra` leaves only the four
    // required files, as the missing-intro test uses.
    nlohmann::json list = nlohmann::json::array();
    std::vector<std::string> names(std::begin(kRequired), std::end(kRequired));
    names.insert(names.end(), extra.begin(), extra.end());
    for (const auto& n : names) {
      formats::Bytes b = fileBytes(n);
      list.push_back({{"name", n}, {"size", b.size()}});
      fetcher.serve("gamedata/" + n, std::move(b));
    }
    // Served last and as text; a test that forgets it makes the boot find no built-in set, so it
    // waits behind the import panel or fails.
    fetcher.serveText("gamedata/manifest.json", nlohmann::json({{"files", list}}).dump());
    // The German translation files, so that lang=de has translations to load.
    testing::serveGermanTranslations(fetcher);
  }

  void settle() {
    // One pass is not enough: an answer can queue further work (a finished fetch may start the
    // next one or a database write), so it loops until a pass answers nothing. The sum, rather
    // than ||, makes all three run on every pass.
    while (answerLanguages() + fetcher.runPending() + database.runPending() > 0) {
    }
  }
  // Answers the host's language requests (and takes them off the list of calls).
  int answerLanguages() {
    // Calls are erased while walking, so `i` only moves on past a kept call.
    int answered = 0;
    for (size_t i = 0; i < host.calls.size();) {
      if (host.calls[i].command != "os_languages") {
        ++i;
        continue;
      }
      // The reply is moved out before the erase destroys the element, and run after it, so a reply
      // that adds host calls cannot disturb the entry being handled.
      auto reply = std::move(host.calls[i].reply);
      host.calls.erase(host.calls.begin() + std::ptrdiff_t(i));
      reply(osLanguages, "");
      ++answered;
    }
    return answered;
  }
  std::unique_ptr<Boot> boot(const std::string& query = "") {
    // Set before the Boot exists, since run reads the query through parseLaunchParams at once.
    page.queryText = query;
    auto b = std::make_unique<Boot>(
        Platform{page, storage, database, host, clock, &scheduler, logger, fetcher, locale, &panel});
    b->run();
    settle();
    return b;
  }
  // Display refreshes every `step` ms for `ms` ms.
  void runFor(double ms, double step = 16) {
    // The clock moves first and the scheduler fires at the new time. With 1000 ms and a 16 ms
    // step, t runs 0, 16, …, 992: 63 fires covering 1008 ms.
    for (double t = 0; t < ms; t += step) {
      clock.advance(step);
      scheduler.fire(clock.nowMs());
    }
  }
  std::vector<nlohmann::json> probes() const {
    std::vector<nlohmann::json> out;
    for (const auto& e : logger.entries) {
      // rfind at position 0 is a prefix check; substr(8) drops the eight characters of "[probe] ".
      // Log order is kept, so back() is the newest probe.
      if (e.text.rfind("[probe] ", 0) == 0) out.push_back(nlohmann::json::parse(e.text.substr(8)));
    }
    return out;
  }
};

TEST(Boot, RunsThroughItsStepsToARunningLoop) {
  World w;
  auto b = w.boot("probe");
  EXPECT_EQ(b->state(), Boot::State::RUNNING);
  EXPECT_TRUE(w.page.bootHidden);
  EXPECT_EQ(w.page.bootStatus, "READY");
  EXPECT_EQ(w.page.bootPercent, 100);
  ASSERT_TRUE(b->engine()->running());
  EXPECT_TRUE(w.scheduler.pending());

  // 63 display refreshes over 1008 ms; the tick bounds allow for how the engine rounds its 10 ms
  // steps against them.
  w.runFor(1000);
  // 10 ms ticks outside fights: about 100 of each per second.
  EXPECT_GE(b->loop().staticTicks, 95u);
  EXPECT_LE(b->loop().staticTicks, 100u);
  // Every dynamic tick the engine counts is one GameLoop::dynamicTick, and the game state's own
  // tick counter moves with them.
  EXPECT_EQ(b->loop().dynamicTicks, b->engine()->ticks);
  EXPECT_EQ(b->game()->tick, int64_t(b->engine()->ticks));
  EXPECT_GE(b->engine()->frames, 60u);

  auto probes = w.probes();
  ASSERT_FALSE(probes.empty());
  // The first probe comes from the boot's last step, after the state turned RUNNING; INTRO because
  // startGame prefers it whenever it is registered.
  EXPECT_EQ(probes.front()["boot"], "RUNNING");
  EXPECT_EQ(probes.front()["scene"], "INTRO");
  // The once-a-second probe is the page's timer.
  ASSERT_EQ(w.page.timers.size(), 1u);
  // With "probe", installPageHandlers leaves exactly one page timer; calling it by hand logs a
  // fresh probe with the ticks so far.
  EXPECT_EQ(w.page.timers[0].first, 1000);
  w.page.timers[0].second(w.clock.nowMs());
  EXPECT_GT(w.probes().back()["staticTicks"].get<int>(), 90);
}

TEST(Boot, WaitsBehindTheImportPanelWhenThereAreNoGameFiles) {
  World w;
  // Without a manifest there is no built-in set: the boot shows the import panel and hides its own
  // screen (beforePanel), so it is covered.
  w.fetcher.forget("gamedata/manifest.json");
  auto b = w.boot("");
  EXPECT_EQ(b->state(), Boot::State::LOADING);
  EXPECT_EQ(b->bootStep(), "LOADING GAME DATA");
  EXPECT_TRUE(w.page.bootCovered);
  ASSERT_TRUE(w.panel.shown);

  std::vector<platform::PickedFile> files;
  // A MAIN.BK different from the built-in one, so the check below tells the picked bytes from the
  // served ones.
  formats::Bytes ownMain = formats::writeBk(formats::testing::sampleBk(9, {}, 1, 9));
  for (const char* n : kRequired)
    files.push_back({n, n, std::string(n) == "MAIN.BK" ? ownMain : bytesOf(std::string("own ") + n)});
  ASSERT_TRUE(w.panel.pick(files));
  w.settle();
  // Picking ends in the done callback: the boot screen shows again and afterGameData runs to
  // RUNNING within the same settle.
  EXPECT_TRUE(w.panel.closed);
  EXPECT_FALSE(w.page.bootCovered);
  EXPECT_EQ(b->state(), Boot::State::RUNNING);
  auto main = b->assets().get("MAIN.BK");
  EXPECT_EQ(formats::Bytes(main.begin(), main.end()), ownMain);
}

TEST(Boot, ImportParameterOpensThePanelDespiteTheBuiltInSet) {
  World w;
  // The "import" parameter reaches GameDataStartup::start, which opens the panel without fetching
  // anything, not even the manifest.
  auto b = w.boot("import");
  EXPECT_TRUE(w.panel.shown);
  EXPECT_EQ(b->state(), Boot::State::LOADING);
  EXPECT_EQ(w.fetcher.totalRequests(), 0);
}

TEST(Boot, MissingGameFilesWithoutAPanelFailTheBoot) {
  World w;
  w.fetcher.forget("gamedata/manifest.json");
  w.page.queryText = "";
  // A null import panel: with no built-in set and nothing to import, the failed callback ends the
  // boot through fail.
  Boot b(Platform{w.page, w.storage, w.database, w.host, w.clock, &w.scheduler, w.logger, w.fetcher, w.locale, nullptr});
  b.run();
  w.settle();
  EXPECT_EQ(b.state(), Boot::State::FAILED);
  ASSERT_TRUE(w.page.bootFailure);
  EXPECT_EQ(*w.page.bootFailure, "The game files are missing and cannot be imported here.");
}

// Without the parameter, probe() logs nothing and no once-a-second timer is installed.
TEST(Boot, ProbeIsSilentWithoutTheParameter) {
  World w;
  auto b = w.boot("");
  w.runFor(100);
  EXPECT_TRUE(w.probes().empty());
  EXPECT_TRUE(w.page.timers.empty());
}

TEST(Boot, CorruptSpeedLoadsTheDefaultAndTheGameRuns) {
  World w;
  // "fast" is not a number: the speed falls back to its default while the valid rounds field of
  // the same record is kept.
  w.storage.set(kSettingsKey, R"({"gameplay":{"speed":"fast","rounds":2},"revision":6})");
  auto b = w.boot("");
  EXPECT_EQ(b->settings().settings().gameplay.speed, 5);
  EXPECT_EQ(b->settings().settings().gameplay.rounds, 2);
  w.runFor(200);
  EXPECT_GT(b->engine()->ticks, 10u);
}

TEST(Boot, F2SwitchesTheLookAndTheChangeSurvivesARestart) {
  World w;
  {
    auto b = w.boot("");
    EXPECT_EQ(b->app().getGraphicsMode(), "remastered");
    // F2 flips the look through setGraphicsMode, whose settingsChanged saves; the second boot on
    // the same storage reads "classic" back.
    EXPECT_TRUE(w.page.emitKey({"F2", "F2"}));
    EXPECT_EQ(b->app().getGraphicsMode(), "classic");
    platform::KeyEvent repeat{"F2", "F2"};
    repeat.repeat = true;
    EXPECT_FALSE(w.page.emitKey(repeat));  // repeats do nothing
    EXPECT_EQ(b->app().getGraphicsMode(), "classic");
  }
  platform::ManualPage fresh;
  w.page = std::move(fresh);
  auto again = w.boot("");
  EXPECT_EQ(again->settings().settings().video.graphics, "classic");
}

TEST(Boot, FullscreenKeysToggleAndWriteTheRealState) {
  struct Case {
    platform::KeyEvent key;
    bool framed;
    bool toggles;
  };
  platform::KeyEvent f11{"F11", "F11"}, altEnter{"Enter", "Enter"}, altPadEnter{"NumpadEnter", "Enter"}, plainEnter{"Enter", "Enter"};
  // Alt with Enter or NumpadEnter, F11 and Meta+Ctrl+F toggle; Enter alone does not, and a framed
  // page ignores every toggle because toggleFullscreen returns first.
  altEnter.alt = altPadEnter.alt = true;
  platform::KeyEvent cmdCtrlF{"KeyF", "f"};
  cmdCtrlF.meta = cmdCtrlF.ctrl = true;
  const Case cases[] = {{f11, false, true},        {altEnter, false, true}, {altPadEnter, false, true},
                        {cmdCtrlF, false, true},   {plainEnter, false, false}, {f11, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.code);
    World w;
    // No host: the browser path, where the document's fullscreen settles only when the test calls
    // settleFullscreen.
    w.host.hostPresent = false;
    w.page.desktopInfo.framed = c.framed;
    auto b = w.boot("");
    w.page.emitKey(c.key);
    // The browser settles the request later: the setting waits for the real state.
    EXPECT_FALSE(b->settings().settings().video.fullscreen);
    // The settled state reaches fullscreenSettled, which writes it to the settings only when it
    // differs.
    w.host.settleFullscreen();
    EXPECT_EQ(w.host.documentIsFullscreen, c.toggles);
    EXPECT_EQ(b->settings().settings().video.fullscreen, c.toggles);
  }
}

TEST(Boot, FullscreenTheWindowRefusesLeavesTheSettingAsItIs) {
  // A browser that refuses: the document stays windowed and so does the setting.
  World browser;
  browser.host.hostPresent = false;
  browser.host.refuseDocumentFullscreen = true;
  auto b = browser.boot("");
  browser.page.emitKey({"F11", "F11"});
  // The refused request settles windowed; fullscreenSettled sees no difference, so nothing is
  // changed or saved.
  browser.host.settleFullscreen();
  EXPECT_FALSE(b->settings().settings().video.fullscreen);
  EXPECT_EQ(browser.storage.get(kSettingsKey).value_or("").find(R"("fullscreen":true)"), std::string::npos);

  // The desktop window is asked, set to the opposite, and the state it took is stored and saved.
  World desktop;
  desktop.page.desktopInfo = {true, false, "main"};
  auto d = desktop.boot("");
  // Pops the newest host call, checks its command and replies, as the host would.
  auto answer = [&](const char* command, nlohmann::json result) {
    ASSERT_FALSE(desktop.host.calls.empty());
    auto call = std::move(desktop.host.calls.back());
    desktop.host.calls.pop_back();
    EXPECT_EQ(call.command, command);
    call.reply(result, "");
  };
  // The only call so far is startInput's pads_start; clearing it leaves back() to the fullscreen
  // calls.
  desktop.host.calls.clear();  // pads_start
  desktop.page.emitKey({"F11", "F11"});
  // A toggle first asks the window's state, then asks for the opposite ({"on":true}); the reply
  // with the state the window took is what gets stored and saved.
  answer("window_is_fullscreen", false);
  EXPECT_EQ(desktop.host.calls.back().args, (nlohmann::json{{"on", true}}));
  answer("window_fullscreen", true);
  EXPECT_TRUE(d->settings().settings().video.fullscreen);
  EXPECT_NE(desktop.storage.get(kSettingsKey).value_or("").find(R"("fullscreen":true)"), std::string::npos);
  // The second toggle asks to leave fullscreen, but the reply says the window stayed: the setting
  // keeps true.
  desktop.page.emitKey({"F11", "F11"});
  answer("window_is_fullscreen", true);
  answer("window_fullscreen", true);  // the window system kept it fullscreen
  EXPECT_TRUE(d->settings().settings().video.fullscreen);
}

TEST(Boot, ScreenshotKeysSaveThroughTheHost) {
  struct Case {
    platform::KeyEvent key;
    bool desktop;
    bool saves;
  };
  platform::KeyEvent f12{"F12", "F12"}, printDown{"PrintScreen", "PrintScreen"},
      printUp{"PrintScreen", "PrintScreen", false}, f12Repeat{"F12", "F12"};
  f12Repeat.repeat = true;
  // F12 saves only in the desktop host and never on a repeat; Print Screen saves on release in
  // either host and never on its press.
  const Case cases[] = {{f12, true, true},       {f12, false, false},       {f12Repeat, true, false},
                        {printUp, false, true},  {printUp, true, true},     {printDown, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.code + (c.key.down ? " down" : " up") + (c.desktop ? " desktop" : " browser"));
    World w;
    w.page.desktopInfo.desktop = w.host.hostPresent = c.desktop;
    // The page has a picture to give, so the screenshot gets as far as saving.
    w.page.canvasPicture = {0x89, 'P', 'N', 'G'};
    auto b = w.boot("");
    EXPECT_EQ(w.page.emitKey(c.key), c.saves);
    // A browser saves by download and the desktop host by a save_file call; the two are added so
    // each case counts one way of saving.
    auto saves = w.host.downloads.size() + std::count_if(w.host.calls.begin(), w.host.calls.end(),
                                                         [](const auto& call) { return call.command == "save_file"; });
    EXPECT_EQ(saves, c.saves ? 1u : 0u);
  }
}

TEST(Boot, StoredFullscreenIsAppliedInTheDesktopAndReadBackInABrowser) {
  World desktop;
  desktop.storage.set(kSettingsKey, R"({"video":{"fullscreen":true}})");
  desktop.page.desktopInfo = {true, false, "main"};
  // In the desktop window the stored fullscreen is asked for during the boot, with no gesture
  // needed.
  desktop.boot("");
  auto set = std::find_if(desktop.host.calls.begin(), desktop.host.calls.end(),
                          [](const auto& call) { return call.command == "window_fullscreen"; });
  ASSERT_NE(set, desktop.host.calls.end());
  EXPECT_EQ(set->args, (nlohmann::json{{"on", true}}));

  World browser;
  browser.host.hostPresent = false;
  browser.storage.set(kSettingsKey, R"({"video":{"fullscreen":true}})");
  auto b = browser.boot("");
  // In a browser no request is made; the document's windowed state is read back and overrides the
  // stored true.
  EXPECT_TRUE(browser.host.fullscreenRequests.empty());  // no request without the player's gesture
  EXPECT_FALSE(b->settings().settings().video.fullscreen);
}

TEST(Boot, AnotherWindowsSettingsAreMergedIntoTheLiveRecord) {
  World w;
  auto b = w.boot("");
  Settings& live = b->settings().settings();
  // A storage event for the settings key merges into the same Settings object, so references taken
  // before it stay valid and see the change.
  w.page.emitStorage(std::string(kSettingsKey), std::string(R"({"sound":{"musicVol":2}})"));
  EXPECT_EQ(&live, &b->settings().settings());
  EXPECT_EQ(live.sound.musicVol, 2);
  w.page.emitStorage("icx3870r.records", std::string("{}"));  // other keys are not settings
  EXPECT_EQ(live.sound.musicVol, 2);
}

TEST(Boot, UnusableLaunchParametersAreLoggedAndHooksWithoutAPageSaySo) {
  World w;
  // "fight=abc" is not a usable fight and lands in the rejected list, while seed and warp still
  // apply to the game state.
  auto b = w.boot("fight=abc&seed=12&warp");
  EXPECT_EQ(b->game()->rand.seed(), 12u);
  EXPECT_TRUE(b->game()->warpSpeed);
  bool logged = false;
  for (const auto& e : w.logger.entries) logged |= e.text.find("launch parameter ignored: fight=abc") != std::string::npos;
  EXPECT_TRUE(logged);
  // A hook whose page does not exist logs that it is not available; the log's last line shows it.
  b->app().showReplays();
  EXPECT_NE(w.logger.entries.back().text.find("showReplays is not available"), std::string::npos);
}

TEST(Boot, TheIntroEndsInTheMenuAndAMissingSceneFileFallsBackToIt) {
  {
    World w;
    auto b = w.boot("probe");
    // 1300 refreshes of 20 ms.
    w.runFor(26000, 20);  // 2500 dynamic ticks of 10 ms, then the fade
    EXPECT_EQ(b->game()->thisId, game::SceneId::MENU);
    EXPECT_EQ(w.probes().back()["scene"], "MENU");
    EXPECT_EQ(b->engine()->errors, 0u);
  }
  // Without INTRO.BK the intro cannot open: the boot still reaches RUNNING, the game sits in the
  // menu and the open failure is logged.
  World w(std::vector<std::string>{});  // no INTRO.BK
  auto b = w.boot("probe");
  EXPECT_EQ(b->state(), Boot::State::RUNNING);
  EXPECT_EQ(b->game()->thisId, game::SceneId::MENU);
  bool logged = false;
  for (const auto& e : w.logger.entries) logged |= e.text == "The INTRO scene could not open: Game file not loaded: INTRO.BK";
  EXPECT_TRUE(logged);
}

TEST(Boot, KeysReachTheSceneAndTheCreditsQuitTheDesktopWindow) {
  for (bool desktop : {false, true}) {
    World w;
    w.page.desktopInfo.desktop = w.host.hostPresent = desktop;
    w.page.desktopInfo.window = desktop ? "main" : "";
    // The scene parameter replaces the intro as the first scene.
    auto b = w.boot("scene=credits");
    EXPECT_EQ(b->game()->thisId, game::SceneId::CREDITS);
    w.runFor(400);  // past the 25 static ticks that ignore input
    EXPECT_FALSE(w.page.emitKey({"Escape", "Escape"}));  // the scene reads it through the menu poll
    w.runFor(600);
    // The release makes the credits quit through app().quit: the desktop window asks the host for
    // window_close, while a browser goes back to the menu.
    w.page.emitKey({"Escape", "Escape", false});
    const bool closed = std::any_of(w.host.calls.begin(), w.host.calls.end(),
                                    [](const auto& call) { return call.command == "window_close"; });
    EXPECT_EQ(closed, desktop) << desktop;
    // Where the window cannot close, quitting returns to the menu.
    if (!desktop) {
      EXPECT_EQ(b->game()->thisId, game::SceneId::MENU);
    }
  }
}

TEST(Boot, TheGameReadsTheDesktopHostsPadsAndDrawsTheTouchPad) {
  World w;
  auto b = w.boot("");
  ASSERT_TRUE(b->padBridge());
  // startInput makes exactly one host call, starting the host's pads; the reply and then a pads
  // event feed the bridge.
  ASSERT_EQ(w.host.calls.size(), 1u);
  EXPECT_EQ(w.host.calls[0].command, "pads_start");
  w.host.calls[0].reply(true, "");
  w.host.emit("pads", nlohmann::json::parse(R"([{"number": 3, "name": "Pad", "vendor": null, "product": null,
      "axes": [0, 0, 0, 0], "pressed": 0, "buttons": [0, 0, 0, 0]}])"));
  EXPECT_EQ(b->loop().input.pads.padId(0), "Pad");
  // The probe names the pad bridge's state; "shell" once the host's pad list has arrived.
  EXPECT_NE(b->probeLine().find(R"("pads":"shell")"), std::string::npos);
  // The page leaves: no more pad lists.
  w.page.emitLeave();
  // Leaving the page stops the bridge, which removes its listener for pad lists.
  EXPECT_EQ(w.host.listeners("pads"), 0u);

  // The touch pad follows the setting and the scene, and the page draws it.
  b->settings().change([](Settings& s) { s.keys.touch = "on"; });
  // settingsChanged applies the touch setting through applyInputSettings; the scene then asks for
  // the pad, and one frame draws its four circles.
  b->app().settingsChanged();
  b->game()->wantTouchPad(true);
  w.runFor(16);
  ASSERT_EQ(w.page.touchPad.size(), 4u);
  // A touch 34 px from the top right corner of a 1280×800 canvas lands on the pause button.
  EXPECT_TRUE(w.page.emitTouch({1, platform::TouchEvent::START, 1280 - 34, 34, 1280, 800}));  // pause
  w.runFor(16);
  EXPECT_TRUE(w.page.touchPad.back().pressed);
  const int draws = w.page.touchPadDraws;
  w.runFor(200);
  // updateTouchControls draws only when the view changes, so the 200 ms in between add exactly one
  // draw.
  EXPECT_EQ(w.page.touchPadDraws, draws + 1);  // once more, when Escape is let go
  EXPECT_FALSE(w.page.touchPad.back().pressed);
  b->game()->wantTouchPad(false);
  w.runFor(16);
  EXPECT_TRUE(w.page.touchPad.empty());
}

TEST(Boot, TheLanguageComesFromTheParameterTheSettingOrTheSystem) {
  struct Case {
    const char* name;
    const char* query;
    const char* setting;  // stored settings.language; null: nothing stored ("auto")
    bool host;
    nlohmann::json osLanguages;
    std::vector<std::string> preferred;  // the platform's
    const char* chosen;
  };
  const Case cases[] = {
      {"the parameter over the setting", "lang=de", "fr", true, {"ru"}, {"es"}, "de"},
      {"the setting over the system", "", "fr", true, {"ru"}, {"es"}, "fr"},
      {"the host's languages first", "", nullptr, true, {"pt-BR", "en-US"}, {"ja"}, "pt"},
      {"the platform's without the host", "", nullptr, false, {"ru"}, {"ja-JP", "de"}, "ja"},
      {"an unsupported parameter asks the system", "lang=xx", "fr", true, {"sv-SE"}, {}, "sv"},
      {"nothing the game has", "", nullptr, true, {"tlh"}, {"x-pig-latin", ""}, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // A stored record with only the language; cases with a null setting store nothing, which loads
    // as "auto".
    if (c.setting) w.storage.set(kSettingsKey, std::string(R"({"revision":6,"language":")") + c.setting + "\"}");
    w.host.hostPresent = c.host;
    w.osLanguages = c.osLanguages;
    w.locale.preferred = c.preferred;
    // "probe" is always in the query so the last probe can be read for the language it reports.
    auto b = w.boot(*c.query ? std::string("probe&") + c.query : "probe");
    EXPECT_EQ(b->translation().currentLanguage(), c.chosen);
    EXPECT_EQ(w.locale.documentLanguage, c.chosen);
    EXPECT_EQ(w.probes().back()["lang"], c.chosen);
    // The parameter is not a choice of the player's: the setting stays.
    EXPECT_EQ(b->settings().settings().language, c.setting ? c.setting : "auto");
  }
}

TEST(Boot, TheGameTextsFollowTheLanguageAndFallBackToEnglish) {
  const std::string english = "How high the robots jump. 100 is normal.";
  const std::string german = "Wie hoch die Roboter springen. 100 ist normal.";
  World w;
  auto b = w.boot("lang=de");
  const formats::TextTable& texts = b->game()->assets().texts();
  // The table keeps the English count whatever the language; text 279 is replaced by the German
  // one.
  EXPECT_EQ(texts.count(), formats::kEnglishTextCount);
  EXPECT_EQ(texts.text(279), german);

  // The same path as a settings page: change the record, call settingsChanged
  // (followLanguageSetting), then settle so the language's files load and its table is built.
  auto choose = [&](const char* code) {
    b->settings().change([&](Settings& s) { s.language = code; });
    b->app().settingsChanged();
    w.settle();
  };
  // A language without translation files shows the English texts and says so once.
  auto fallbackNotes = [&] {
    return std::count_if(w.logger.entries.begin(), w.logger.entries.end(), [](const auto& e) {
      return e.text == "[engine] the game's texts have no translation for fr yet: they are shown in English";
    });
  };
  choose("fr");
  EXPECT_EQ(b->translation().currentLanguage(), "fr");
  EXPECT_EQ(texts.text(279), english);
  EXPECT_EQ(fallbackNotes(), 1);
  choose("de");
  EXPECT_EQ(texts.text(279), german);
  choose("fr");
  EXPECT_EQ(texts.text(279), english);
  EXPECT_EQ(fallbackNotes(), 1);
  choose("auto");  // the system's: English here
  EXPECT_EQ(b->translation().currentLanguage(), "en");
  EXPECT_EQ(texts.text(279), english);
}

TEST(Boot, TheInterfaceTextsShowInTheLanguageAndFollowItsChanges) {
  World w;
  w.page.desktopInfo.desktop = w.host.hostPresent = true;
  w.page.canvasPicture = {0x89, 'P', 'N', 'G'};
  auto b = w.boot("lang=de&probe");
  // The boot screen shows the translated step while the probe's "boot" keeps the English step
  // name.
  EXPECT_EQ(w.page.bootStatus, "BEREIT");
  EXPECT_EQ(w.probes().back()["bootText"], "BEREIT");
  EXPECT_EQ(w.probes().back()["boot"], "RUNNING");  // the harness's step names stay English
  // The continue dialog's text, which GERMAN.DAT cannot hold, comes from the translation file.
  EXPECT_EQ(b->assets().texts().text(213), "WEITERKÄMPFEN?");
  EXPECT_EQ(std::count_if(w.logger.entries.begin(), w.logger.entries.end(),
                          [](const auto& e) { return e.text.find("have no translation") != std::string::npos; }),
            0);

  // F12 in the desktop host sends save_file; answering it with a path makes the screenshot toast,
  // the last log line.
  auto screenshotToast = [&] {
    w.page.emitKey({"F12", "F12"});
    auto& call = w.host.calls.back();
    EXPECT_EQ(call.command, "save_file");
    call.reply(nlohmann::json("/home/a/Downloads/Ironclash 3870 Divedodedo/shot.png"), "");
    return w.logger.entries.back().text;
  };
  // 3500 ms is the screenshot's own toast length, not kToastMs.
  EXPECT_EQ(screenshotToast(),
            "[engine] toast (3500 ms): Bildschirmfoto gespeichert: /home/a/Downloads/Ironclash 3870 Divedodedo/shot.png");
  b->settings().change([&](Settings& s) { s.language = "en"; });
  b->app().settingsChanged();
  w.settle();
  EXPECT_EQ(screenshotToast(),
            "[engine] toast (3500 ms): Screenshot saved: /home/a/Downloads/Ironclash 3870 Divedodedo/shot.png");
  EXPECT_EQ(b->assets().texts().text(213), "CONTINUE THE FIGHT?");
}

TEST(Boot, TheImportPanelTakesTheLanguageWhenItArrives) {
  World w;
  // The panel opens before the German files arrive; retext passes each language change on to
  // GameDataStartup, which retexts the panel.
  auto b = w.boot("import&lang=de");
  // The panel opened before the translation files were there, and took them when they came.
  ASSERT_TRUE(w.panel.shown);
  EXPECT_EQ(w.panel.texts.chooseFile, "Datei wählen…");
  EXPECT_EQ(w.panel.texts.dropZone, "{file}, ein Zip oder den Spielordner hier ablegen");
  EXPECT_EQ(w.panel.texts.title, (std::vector<std::string>{"IRONCLASH", "3870", "REMASTERED"}));
  // Only one of the required files: the import ends with an error line naming the three still
  // missing.
  ASSERT_TRUE(w.panel.pick({{"SOUNDS.DAT", "SOUNDS.DAT", bytesOf("sounds")}}));
  w.settle();
  EXPECT_EQ(w.panel.lines, (std::vector<std::string>{"Die Spieldateien werden gelesen…",
                                                      "error: Einige Spieldateien fehlen: FIGHTR0.AF, MAIN.BK, ENGLISH.DAT."}));
  EXPECT_EQ(w.page.bootStatus, "SPIELDATEN WERDEN GELADEN");
}

TEST(Boot, NoWebGl2FailsTheBoot) {
  World w;
  // No graphics: afterGameData throws kNoWebGl2, guarded catches it and fail ends the boot.
  w.page.graphics = platform::Graphics::UNAVAILABLE;
  auto b = w.boot("");
  EXPECT_EQ(b->state(), Boot::State::FAILED);
  EXPECT_EQ(w.page.bootFailure, std::optional<std::string>("WebGL2 is not available"));

  // In German on screen; the log keeps the text as raised.
  World de;
  de.page.graphics = platform::Graphics::UNAVAILABLE;
  auto german = de.boot("lang=de");
  // fail shows a message translated when the translation has it, and logs it as raised.
  EXPECT_EQ(de.page.bootFailure, std::optional<std::string>("WebGL2 ist nicht verfügbar"));
  EXPECT_TRUE(std::any_of(de.logger.entries.begin(), de.logger.entries.end(),
                          [](const auto& e) { return e.text == "[engine] boot failed: WebGL2 is not available"; }));
}

TEST(Boot, TipsTurnEvery5200MsInTheirLanguageUntilTheBootScreenGoes) {
  World w;
  w.fetcher.forget("gamedata/manifest.json");  // the boot waits behind the import panel
  w.fetcher.serveText("lang/ui/de.json", nlohmann::json{{"F3 skips to the next song.", "F3 spielt das n\u00e4chste Lied."}}.dump());
  // startTips seeds from nowMs × 1000, here 1234500; the same generator below repeats its pick.
  w.clock.set(1234.5);
  auto b = w.boot("lang=de&seed=77");
  ASSERT_EQ(b->state(), Boot::State::LOADING);
  // The first tip is the boot's own pick; the game's generators are untouched by it.
  engine::GameRandom pick(1234500);
  size_t tip = size_t(pick.index(int(kBootTips.size())));
  EXPECT_EQ(w.page.bootTip, kBootTips[tip]);
  // Beside the tips' timer, the game files' limit for the stored set (answered already: it would do
  // nothing).
  ASSERT_EQ(w.page.delayed.size(), 2u);
  EXPECT_EQ(w.page.delayed[1].first, kStoredGameDataWaitMs);
  w.page.delayed.pop_back();
  std::vector<std::string> shown;
  // nextTip schedules its successor each time, so exactly one timer waits; one full round shows
  // every tip, starting after the first, translated when shown.
  for (size_t i = 0; i < kBootTips.size(); ++i) {
    ASSERT_EQ(w.page.delayed.size(), 1u);
    EXPECT_EQ(w.page.delayed[0].first, 5200);
    w.page.fireDelayed();
    shown.push_back(w.page.bootTip);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    const std::string english = kBootTips[(tip + 1 + i) % kBootTips.size()];
    EXPECT_EQ(shown[i], english == "F3 skips to the next song." ? "F3 spielt das n\u00e4chste Lied." : english);
  }

  // The game files arrive: the boot screen goes, and the tips with it.
  std::vector<platform::PickedFile> files;
  for (const char* n : kRequired) files.push_back({n, n, fileBytes(n)});
  ASSERT_TRUE(w.panel.pick(files));
  w.settle();
  ASSERT_EQ(b->state(), Boot::State::RUNNING);
  // The seed parameter reaches the game's generator; the boot's own generator never touched it.
  EXPECT_EQ(b->game()->rand.seed(), 77u);
  EXPECT_EQ(w.page.bootTip, "");
  // Timers still waiting call nextTip, which returns at once because stopTips cleared
  // tipsRunning_.
  while (w.page.fireDelayed()) {
  }
  EXPECT_EQ(w.page.bootTip, "");
}

TEST(Boot, ALostGraphicsContextSaysSoAndReloadsThePageOnce) {
  auto toasts = [](const World& w) {
    std::vector<std::string> out;
    for (const auto& e : w.logger.entries)
      if (e.text.starts_with("[engine] toast")) out.push_back(e.text);
    return out;
  };
  World w;
  auto b = w.boot("");
  // The tips' last timer is cleared, so only the reload timer is left to look at.
  w.page.delayed.clear();  // the tips' last timer
  w.page.emitGraphicsReset(false);
  EXPECT_EQ(toasts(w), std::vector<std::string>{"[engine] toast (8000 ms): The graphics were reset: the game starts again..."});
  ASSERT_EQ(w.page.delayed.size(), 1u);
  EXPECT_EQ(w.page.delayed[0].first, 3000);
  EXPECT_EQ(w.page.reloads, 0);
  w.page.fireDelayed();
  EXPECT_EQ(w.page.reloads, 1);

  // Restored before the reload's time: at once, and only once.
  World r;
  auto rb = r.boot("");
  r.page.delayed.clear();
  r.page.emitGraphicsReset(false);
  // A restore reloads at once; the timer fired later finds reloading_ set and does nothing.
  r.page.emitGraphicsReset(true);
  EXPECT_EQ(r.page.reloads, 1);
  r.page.fireDelayed();
  EXPECT_EQ(r.page.reloads, 1);
}

TEST(Boot, DroppedFilesAreSortedIntoModsAndSongsAndAnythingElseIsExplained) {
  // Shown when a drop holds neither a mod nor a song, with the mod extension filled into the hint.
  const std::string explained =
      "[engine] toast (3200 ms): Drop songs to add them to your music, or .icxmod files to install mods.";
  struct Case {
    const char* name;
    std::vector<platform::DroppedFile> files;
    std::vector<std::string> logged;  // toasts and stand-in notes, in order
  };
  // As the cases show, a mod is told by its extension in any case and wins over an audio type;
  // songs are told by type or extension; a bare "icxmod" or a program is neither.
  const Case cases[] = {
      {"a picture", {{"robot.png", "image/png"}}, {explained}},
      {"a mod, any case", {{"Big Arena.ICXMOD", ""}},
       {"[mods] installing dropped mods comes with mod packages; not installed: Big Arena.ICXMOD"}},
      {"songs by type or name", {{"theme", "audio/x-flac"}, {"loop.OGG", ""}, {"notes.txt", "text/plain"}},
       {"[engine] the music library comes with the player's music; not added: theme, loop.OGG"}},
      {"a mod named like a song", {{"x.mp3.icxmod", "audio/mpeg"}},
       {"[mods] installing dropped mods comes with mod packages; not installed: x.mp3.icxmod"}},
      {"nothing the game takes", {{"icxmod", ""}, {"game.exe", "application/x-msdownload"}}, {explained}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto b = w.boot("");
    const size_t before = w.logger.entries.size();
    w.page.emitDrop(c.files);
    std::vector<std::string> logged;
    // Only the entries logged after the drop, in order; each kind's names are joined with ", ".
    for (size_t i = before; i < w.logger.entries.size(); ++i) logged.push_back(w.logger.entries[i].text);
    EXPECT_EQ(logged, c.logged);
  }
}

TEST(ScreenshotFileName, PadsEveryFieldButTheYear) {
  // Month, day, hour, minute and second are padded to two digits; the year is written as given.
  EXPECT_EQ(screenshotFileName(2026, 3, 7, 9, 5, 1), "ICX 3870 2026-03-07 09-05-01.png");
  EXPECT_EQ(screenshotFileName(1994, 12, 31, 23, 59, 59), "ICX 3870 1994-12-31 23-59-59.png");
}

}  // namespace
}  // namespace icx
