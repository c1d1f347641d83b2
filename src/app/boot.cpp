#include "app/boot.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/boot_tips.h"
#include "app/dropped_files.h"

namespace icx {

void GameLoop::staticTick() {
  ++staticTicks;
  if (gs) gs->staticTick();
}

void GameLoop::dynamicTick() {
  ++dynamicTicks;
  if (gs) gs->dynamicTick();
}

void GameLoop::paletteTransform() {
  if (gs) gs->paletteTransform();
  vga.render();
}

void GameLoop::renderFrame(double interpolation, double /*alpha*/) {
  if (controls) controls();
  drawList.begin(interpolation);
  if (gs) gs->render();
  if (renderer && canvasSize) {
    auto [w, h] = canvasSize();
    renderer->render(drawList, vga, options ? options() : render::ClassicOptions{}, w, h);
  }
  ++frames;
}

Boot::Boot(Platform platform)
    : p_(platform),
      settings_(platform.storage, platform.logger),
      assets_(platform.logger),
      translation_(platform.fetcher, platform.locale, &platform.host),
      screenshot_({platform.page, platform.host, platform.logger, [this] { loop_.renderFrame(-1, -1); },
                   platform.localTime ? platform.localTime : localTimeNow,
                   [this](std::string_view text, const lang::TextValues& values, int ms) { toast(translation_.t(text, values), ms); }}) {}

Boot::~Boot() = default;

void Boot::progress(const BootStep& step) {
  step_ = step.status;
  showStep(step.percent);
}

void Boot::showStep(int percent) {
  percent_ = percent;
  bootText_ = translation_.t(step_);
  p_.page.bootProgress(bootText_, percent);
}

void Boot::retext() {
  if (state_ == State::FAILED) {
    bootText_ = translation_.has(failure_) ? translation_.t(failure_) : failure_;
    p_.page.bootError(bootText_);
  } else if (state_ == State::LOADING && step_ != "START") {
    showStep(percent_);
  } else if (state_ == State::RUNNING) {
    bootText_ = translation_.t(kBootReady.status);  // gone from the screen, still reported
  }
  if (tipsRunning_) p_.page.showBootTip(translation_.t(kBootTips[tip_]));
  if (gameDataStartup_) gameDataStartup_->retext();
}

void Boot::guarded(const std::function<void()>& part) {
  try {
    part();
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void Boot::fail(const std::string& message) {
  if (state_ == State::FAILED) return;
  state_ = State::FAILED;
  stopTips();
  failure_ = message;
  p_.logger.error("[engine] boot failed: " + message);
  // The game's own failure texts are shown translated; other messages as they came.
  bootText_ = translation_.has(message) ? translation_.t(message) : message;
  p_.page.bootError(bootText_);
}

void Boot::run() {
  guarded([&] {
    params_ = parseLaunchParams(p_.page.query());
    for (const auto& r : params_.rejected) p_.logger.warn("[platform] launch parameter ignored: " + r);
    desktop_ = p_.page.desktop();

    settings_.load();
    // The language of the parameter, else of the settings ("auto": the system's). It loads while the
    // game files do; its text table is built once they are there. A failure leaves English. The
    // texts already on screen follow each change.
    translation_.onLanguageChange([this](const std::string&) { retext(); });
    languageSetting_ = settings_.settings().language;
    translation_.setLanguage(params_.lang ? *params_.lang : languageSetting_);
    startTips();

    // The game files; the boot goes on when the asset store holds them.
    progress(kBootLoadingGameData);
    gameData_ = std::make_unique<assets::GameDataStore>(assets_, p_.database, p_.fetcher, p_.logger);
    GameDataStartup::Callbacks callbacks;
    callbacks.progress = [this](int percent) { showStep(percent); };
    callbacks.beforePanel = [this] { p_.page.setBootVisible(false); };
    callbacks.done = [this](GameDataStartup::Source) {
      p_.page.setBootVisible(true);
      afterGameData();
    };
    callbacks.failed = [this](const std::string& message) { fail(message); };
    callbacks.after = [this](int ms, std::function<void()> fn) { p_.page.after(ms, std::move(fn)); };
    gameDataStartup_ = std::make_unique<GameDataStartup>(*gameData_, p_.importPanel, p_.logger, std::move(callbacks),
                                                         [this](std::string_view text) { return translation_.t(text); });
    gameDataStartup_->start(params_.import);
  });
}

void Boot::afterGameData() {
  guarded([&] {
    // No mods are loaded yet; the step is shown so that the bar moves as it will with them.
    progress(kBootLoadingMods);
    // Settings again: what is available may have changed since the first load.
    settings_.load();
    followLanguageSetting();
    // The game's texts follow every language change from now on.
    translation_.onTextTable(
        [this](const std::string& code, const std::vector<std::string>* translated) { buildTexts(code, translated); });
    startInput();
    // The renderer. The classic look draws in both look settings.
    progress(kBootStartingRenderer);
    switch (p_.page.createGraphics()) {
      case platform::Graphics::UNAVAILABLE: throw std::runtime_error(kNoWebGl2);
      case platform::Graphics::WEBGL2:
        loop_.renderer = std::make_unique<render::ClassicGl>();
        loop_.canvasSize = [this] { return p_.page.canvasSize(); };
        loop_.options = [this] {
          const auto& v = settings_.settings().video;
          return render::ClassicOptions{v.classicFilter, v.classicWidescreen};
        };
        break;
      case platform::Graphics::HEADLESS: break;
    }
    // No sound sink yet: the game state plays nothing.
    startGame();
    // No artwork to load for the classic look.
    progress(kBootLoadingArtwork);
    progress(kBootReady);

    // The main loop, the app hooks, the window's fullscreen state and the page's events.
    engine_ = std::make_unique<Engine>(loop_, p_.clock, p_.scheduler, p_.logger);
    engine_->interpolate =
        settings_.settings().video.motionSmoothing && settings_.settings().video.graphics == "remastered";
    installHooks();
    // The desktop window takes the stored fullscreen; a browser cannot enter fullscreen without the
    // player's gesture, so the setting follows the document's state instead.
    if (!desktop_.framed) {
      if (!p_.host.available()) p_.host.isFullscreen(p_.logger, [this](bool state) { fullscreenSettled(state); });
      else if (settings_.settings().video.fullscreen) p_.host.setFullscreen(true, p_.logger, [](bool) {});
    }
    installPageHandlers();

    stopTips();
    p_.page.hideBoot();
    state_ = State::RUNNING;
    step_ = "RUNNING";
    engine_->start();
    probe();
  });
}

void Boot::startInput() {
  padBridge_ = std::make_unique<input::HostPadBridge>(p_.host, p_.browserPads, p_.logger, p_.clock);
  loop_.input.pads.setSource(padBridge_.get());
  padBridge_->start();
  applyInputSettings();
  loop_.controls = [this] { updateTouchControls(); };
}

void Boot::applyInputSettings() {
  const KeySettings& keys = settings_.settings().keys;
  loop_.input.pads.setPadLayout(keys.padLayout);
  loop_.input.pads.setRumbleEnabled(keys.rumble);
  loop_.input.touch.setMode(keys.touch);
}

void Boot::updateTouchControls() {
  loop_.input.touch.update(p_.clock.nowMs());
  auto view = loop_.input.touch.view();
  if (view == touchShown_) return;
  touchShown_ = std::move(view);
  p_.page.drawTouchPad(touchShown_);
}

void Boot::startGame() {
  // The scenes that exist, then placeholders for the other ids up to SCOREBOARD.
  game::registerIntroAndCredits(loop_.scenes);
  game::registerPlaceholders(loop_.scenes);
  // The intro, unless the launch parameters name another scene (a scene without a factory, such as
  // a fight's arena, falls back to the menu).
  game::SceneId first = loop_.scenes.has(game::SceneId::INTRO) ? game::SceneId::INTRO : game::SceneId::MENU;
  if (params_.scene) first = game::SceneId(*params_.scene);
  if (params_.fight) first = game::arenaScene(*params_.fight);
  const uint32_t seed = params_.seed ? *params_.seed : uint32_t(uint64_t(p_.clock.nowMs()) & 0xFFFFFFFFu);
  loop_.gs = std::make_unique<game::GameState>(
      game::GameContext{settings_.settings(), loop_.scenes, loop_.drawList, loop_.vga, loop_.input, p_.logger, assets_,
                        translation_, nullptr, seed},
      game::SceneId::MENU);
  auto& gs = *loop_.gs;
  gs.warpSpeed = params_.warp;
  gs.onQuit = [this] { app_.quit(); };
  gs.onSceneChange = [this](game::SceneId) {
    if (loop_.renderer) loop_.renderer->resetAtlas();
    if (state_ == State::RUNNING) probe();  // the boot's last step reports the first scene
  };
  if (first != game::SceneId::MENU) {
    gs.swapScene(first);
    gs.thisWaitTicks = settings_.settings().video.crossfade && !game::isArena(gs.thisId) ? game::kFadeTicks : 0;
  }
  loop_.vga.render();
}

void Boot::pointer(const platform::PointerEvent& e) {
  if (!loop_.gs) return;
  double x = e.x, y = e.y;
  if (loop_.renderer) render::canvasToNative(loop_.renderer->viewport(), e.x, e.y, x, y);
  loop_.gs->pointer(x, y, e.kind, false);
}

void Boot::installHooks() {
  // Hooks whose pages do not exist yet say so when called.
  const std::pair<std::function<void()> AppHooks::*, const char*> pending[] = {
      {&AppHooks::showControls, "showControls"},   {&AppHooks::exportReplay, "exportReplay"},
      {&AppHooks::cancelExport, "cancelExport"},   {&AppHooks::showReplays, "showReplays"},
      {&AppHooks::showRunResults, "showRunResults"}, {&AppHooks::showRecords, "showRecords"},
      {&AppHooks::showWorkshop, "showWorkshop"},   {&AppHooks::showTournaments, "showTournaments"},
      {&AppHooks::showCredits, "showCredits"},     {&AppHooks::showMods, "showMods"},
      {&AppHooks::showLan, "showLan"},             {&AppHooks::showLanguage, "showLanguage"},
  };
  for (const auto& [hook, name] : pending) {
    app_.*hook = [this, name = name] { p_.logger.info(std::string("[engine] ") + name + " is not available in this version yet"); };
  }
  app_.setGraphicsMode = [this](const std::string& mode) { setGraphicsMode(mode); };
  app_.getGraphicsMode = [this] { return settings_.settings().video.graphics; };
  app_.toggleFullscreen = [this] { toggleFullscreen(); };
  app_.quit = [this] {
    // The desktop window closes (ending the process); a browser or framed page goes to the main menu.
    if (!desktop_.framed && p_.host.quitApp(p_.logger)) return;
    if (loop_.gs) loop_.gs->setNext(game::SceneId::MENU);
  };
  app_.settingsChanged = [this] {
    settings_.save();
    applyInputSettings();
    followLanguageSetting();
    if (engine_) {
      const auto& v = settings_.settings().video;
      engine_->interpolate = v.motionSmoothing && v.graphics == "remastered";
    }
    // The classic renderer reads its options every frame.
  };
}

void Boot::installPageHandlers() {
  p_.page.onKey([this](const platform::KeyEvent& e) {
    // Key releases always reach the held set, so that a key released during a global action is not
    // left held.
    if (!e.down) loop_.input.keyboard.keyUp(e.code);
    if (globalKey(e)) return true;
    if (e.down) loop_.input.keyboard.recordPress(e);
    return loop_.gs && loop_.gs->keyEvent(e.code, e.down);
  });
  p_.page.onFocus([this](bool focused) {
    if (focused) return;
    loop_.input.keyboard.clearHeld();  // key releases outside the window never arrive
    if (params_.nopause) return;
    p_.logger.info("[engine] focus lost");
    if (loop_.gs) loop_.gs->focusLost();
  });
  p_.page.onVisibility([this](bool hidden) {
    if (!hidden || params_.nopause) return;
    p_.logger.info("[engine] page hidden");
    if (loop_.gs) loop_.gs->focusLost();
  });
  p_.page.onPointer([this](const platform::PointerEvent& e) { pointer(e); });
  p_.page.onTouch([this](const platform::TouchEvent& e) { return loop_.input.touch.touch(e, p_.clock.nowMs()); });
  p_.page.onLeave([this] {
    if (padBridge_) padBridge_->leave();
  });
  p_.page.onGraphicsReset([this](bool restored) { graphicsReset(restored); });
  p_.page.onDrop([this](const std::vector<platform::DroppedFile>& files) { dropped(files); });
  p_.page.onStorage([this](const std::string& key, std::optional<std::string> value) {
    if (key == kSettingsKey && settings_.mergeFromOtherWindow(value)) app_.settingsChanged();
  });
  // The probe reports once a second.
  if (params_.probe) p_.page.every(1000, [this](double) { probe(); });
}

bool Boot::globalKey(const platform::KeyEvent& e) {
  // Print Screen takes the screenshot on release (the system may keep its press); F12 only in the
  // desktop host, where it is no browser's developer key.
  if ((e.code == "PrintScreen" && !e.down) || (e.code == "F12" && e.down && !e.repeat && desktop_.desktop)) {
    screenshot_.take();
    return true;
  }
  if (!e.down || e.repeat) return false;  // repeats do nothing for the global keys
  bool enter = e.code == "Enter" || e.code == "NumpadEnter";
  if (e.code == "F11" || (e.alt && enter) || (e.meta && e.ctrl && e.code == "KeyF")) {
    app_.toggleFullscreen();
    return true;
  }
  if (e.code == "F2") {
    setGraphicsMode(settings_.settings().video.graphics == "classic" ? "remastered" : "classic");
    return true;
  }
  return false;
}

void Boot::toast(const std::string& text, int ms) {
  // Stand-in until toasts are drawn over the game: the notice goes to the log, where a harness sees it.
  p_.logger.info("[engine] toast (" + std::to_string(ms) + " ms): " + text);
}

void Boot::toggleFullscreen() {
  if (desktop_.framed) return;  // a framed page never changes fullscreen
  // The state the window took, not the wish: a browser settles it later, and may refuse.
  p_.host.toggleFullscreen(p_.logger, [this](bool state) {
    p_.logger.info(std::string("[engine] fullscreen toggled: now ") + (state ? "on" : "off"));
    fullscreenSettled(state);
  });
}

void Boot::fullscreenSettled(bool state) {
  if (settings_.settings().video.fullscreen == state) return;
  settings_.change([&](Settings& s) { s.video.fullscreen = state; });
  if (state_ == State::RUNNING) probe();
}

void Boot::startTips() {
  // Fractions of a millisecond differ from start to start where whole ones hardly do.
  bootRandom_.setSeed(uint32_t(uint64_t(p_.clock.nowMs() * 1000.0) & 0xFFFFFFFFu));
  tip_ = size_t(bootRandom_.index(int(kBootTips.size())));
  tipsRunning_ = true;
  p_.page.showBootTip(translation_.t(kBootTips[tip_]));
  p_.page.after(kBootTipMs, [this] { nextTip(); });
}

void Boot::nextTip() {
  if (!tipsRunning_) return;
  tip_ = (tip_ + 1) % kBootTips.size();
  // Translated when shown: the language may arrive while the boot screen is up.
  p_.page.showBootTip(translation_.t(kBootTips[tip_]));
  p_.page.after(kBootTipMs, [this] { nextTip(); });
}

void Boot::stopTips() {
  if (!tipsRunning_) return;
  tipsRunning_ = false;
  p_.page.showBootTip("");
}

void Boot::graphicsReset(bool restored) {
  // The renderer's textures and programs went with the context: a fresh page rebuilds them all.
  if (restored) return reload();
  p_.logger.warn("[renderer] the graphics context was lost");
  toast(translation_.t(kGraphicsResetText), kGraphicsResetToastMs);
  p_.page.after(kGraphicsResetReloadMs, [this] { reload(); });
}

void Boot::reload() {
  if (reloading_) return;
  reloading_ = true;
  p_.page.reload();
}

void Boot::dropped(const std::vector<platform::DroppedFile>& files) {
  std::vector<std::string> mods, songs;
  for (const auto& f : files) {
    switch (dropKind(f)) {
      case DropKind::MOD: mods.push_back(f.name); break;
      case DropKind::SONG: songs.push_back(f.name); break;
      case DropKind::OTHER: break;
    }
  }
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  // Stand-ins: installing mods comes with mod packages, the music library with the player's music.
  // Their paths then show "{mods} installed: it plays from the next start (EXTRAS > MODS)." and the
  // song count.
  if (!mods.empty()) p_.logger.info("[mods] installing dropped mods comes with mod packages; not installed: " + list(mods));
  if (!songs.empty())
    p_.logger.info("[engine] the music library comes with the player's music; not added: " + list(songs));
  if (mods.empty() && songs.empty()) {
    toast(translation_.t(kDropHintText, {{"MOD_EXTENSION", kModExtension}}), kToastMs);
  }
}

void Boot::setGraphicsMode(const std::string& mode) {
  if (mode != "classic" && mode != "remastered") return;
  if (settings_.settings().video.graphics == mode) return;
  settings_.settings().video.graphics = mode;
  app_.settingsChanged();
  p_.logger.info("[renderer] look: " + mode);
  probe();
}

void Boot::followLanguageSetting() {
  const std::string& wanted = settings_.settings().language;
  if (wanted == languageSetting_) return;
  languageSetting_ = wanted;
  translation_.setLanguage(wanted);
}

void Boot::buildTexts(const std::string& code, const std::vector<std::string>* translated) {
  assets_.buildTextTable(code, translated);
  p_.logger.info("[engine] language: " + code);
  // German has GERMAN.DAT; the other languages but English have only their translation files.
  const bool ownTexts = code == "en" || translated || (code == "de" && assets_.has("GERMAN.DAT"));
  if (!ownTexts && untranslated_.insert(code).second)
    p_.logger.info("[engine] the game's texts have no translation for " + code + " yet: they are shown in English");
  if (state_ == State::RUNNING) probe();  // the boot's last step reports the first language
}

std::string Boot::probeLine() const {
  nlohmann::json j = {
      {"boot", step_},
      {"bootText", bootText_},
      {"scene", loop_.sceneName()},
      {"standIn", false},
      {"staticTicks", loop_.staticTicks},
      {"dynamicTicks", loop_.dynamicTicks},
      {"ticks", engine_ ? engine_->ticks : 0},
      {"frames", engine_ ? engine_->frames : 0},
      {"errors", engine_ ? engine_->errors : 0},
      {"look", settings_.settings().video.graphics},
      {"speed", settings_.settings().gameplay.speed},
      {"fullscreen", settings_.settings().video.fullscreen},
      {"lang", translation_.currentLanguage()},
      {"desktop", desktop_.desktop},
      {"pads", padBridge_ ? input::HostPadBridge::stateName(padBridge_->state()) : "none"},
      {"t", p_.clock.nowMs()},
  };
  if (loop_.gs) {
    j["sceneSerial"] = loop_.gs->sceneSerial;
    j["renderer"] = loop_.renderer ? "classic" : "none";
  }
  if (params_.seed) j["seed"] = *params_.seed;
  if (params_.warp) j["warp"] = true;
  return "[probe] " + j.dump();
}

void Boot::probe() {
  if (params_.probe) p_.logger.info(probeLine());
}

}  // namespace icx
