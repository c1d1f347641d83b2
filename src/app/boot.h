#pragma once
// The game's start inside the page: the boot sequence behind its progress screen, the main loop, the
// global keys, focus and visibility, the `app` hooks and the state probe for automated runs.
// Everything reaches the outside through the platform interfaces, so native tests run it whole.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/game_data_startup.h"
#include "app/launch_params.h"
#include "app/screenshot.h"
#include "assets/asset_store.h"
#include "assets/game_data_store.h"
#include "engine/game_random.h"
#include "settings/settings.h"
#include "game/game_state.h"
#include "game/small_scenes.h"
#include "input/pad_bridge.h"
#include "lang/locale_services.h"
#include "lang/translation.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/fetcher.h"
#include "platform/import_panel.h"
#include "platform/frame_scheduler.h"
#include "platform/host_bridge.h"
#include "platform/kv_store.h"
#include "platform/log.h"
#include "platform/page.h"
#include "render/gl/classic_gl.h"

namespace icx {

// The `app` hooks through which scenes ask for application-level actions. Each starts empty; a hook
// whose page does not exist yet logs that it is not available.
struct AppHooks {
  std::function<void(const std::string& mode)> setGraphicsMode;
  std::function<std::string()> getGraphicsMode = [] { return std::string("remastered"); };
  std::function<void()> toggleFullscreen, quit, showControls, exportReplay, cancelExport, showReplays, showRunResults,
      showRecords, showWorkshop, showTournaments, showCredits, showMods, showLan, showLanguage, settingsChanged;
};

// What the main loop drives: the game state, the draw list and palette state it fills, and the
// classic renderer that draws them (none when the page has no canvas, as in native tests).
class GameLoop : public EngineCallbacks {
 public:
  void staticTick() override;
  void dynamicTick() override;
  bool dynamicTickReady() override { return gs ? gs->dynamicTickReady() : true; }
  double msPerDyntick() override { return gs ? gs->msPerDyntick() : 10; }
  void paletteTransform() override;
  void renderFrame(double interpolation, double alpha) override;

  std::string sceneName() const { return gs ? game::sceneName(gs->thisId) : "NONE"; }

  game::SceneRegistry scenes;
  render::DrawList drawList;
  render::VgaState vga;
  input::InputDevices input;
  std::unique_ptr<game::GameState> gs;
  std::unique_ptr<render::ClassicGl> renderer;  // null: nothing is drawn
  std::function<std::pair<int, int>()> canvasSize;
  std::function<render::ClassicOptions()> options;
  std::function<void()> controls;  // the touch controls and their overlay, once per frame
  std::uint64_t staticTicks = 0, dynamicTicks = 0, frames = 0;
};

// The boot screen's steps with their texts (English; shown translated) and percentages.
struct BootStep {
  const char* status;
  int percent;
};
inline constexpr BootStep kBootLoadingGameData{"LOADING GAME DATA", 0};
inline constexpr BootStep kBootLoadingMods{"LOADING THE MODS", 82};
inline constexpr BootStep kBootStartingRenderer{"STARTING THE RENDERER", 86};
inline constexpr BootStep kBootLoadingArtwork{"LOADING ARTWORK", 90};
inline constexpr BootStep kBootReady{"READY", 100};
inline constexpr const char* kNoWebGl2 = "WebGL2 is not available";
inline constexpr const char* kGraphicsResetText = "The graphics were reset: the game starts again...";
inline constexpr const char* kDropHintText =
    "Drop songs to add them to your music, or {MOD_EXTENSION} files to install mods.";

struct Platform {
  platform::Page& page;
  platform::KeyValueStore& storage;
  platform::Database& database;
  platform::HostBridge& host;
  const platform::Clock& clock;
  platform::FrameScheduler* scheduler;  // null: the owner drives frames (tests)
  platform::Logger& logger;
  platform::Fetcher& fetcher;          // the built-in files
  lang::LocaleServices& locale;        // preferred languages, plural rules, the document's language
  platform::ImportPanel* importPanel;  // null where there is none: missing game files then fail the boot
  input::PadSource* browserPads = nullptr;  // the page's Gamepad API; null natively
  std::function<std::tm()> localTime = {};  // empty: the wall clock's (screenshot names)
};

class Boot {
 public:
  explicit Boot(Platform platform);
  ~Boot();

  // Starts the boot sequence. It waits for the game files (their fetches, the database, or the
  // player's import), then goes on by itself to the running loop, or the boot screen shows the error.
  void run();

  enum class State { LOADING, RUNNING, FAILED };
  State state() const { return state_; }
  const std::string& bootStep() const { return step_; }
  // The boot screen's status text as shown: the step's or the failure's, in the language in force.
  const std::string& bootText() const { return bootText_; }

  // The probe line: "[probe] " + JSON of the state.
  std::string probeLine() const;

  Engine* engine() { return engine_.get(); }
  GameLoop& loop() { return loop_; }
  // The running game state, or null until the boot has started the game.
  game::GameState* game() { return loop_.gs.get(); }
  SettingsStore& settings() { return settings_; }
  assets::AssetStore& assets() { return assets_; }
  // The language in force and its translations; the game's texts (`assets().texts()`) follow it.
  lang::Translation& translation() { return translation_; }
  AppHooks& app() { return app_; }
  const LaunchParams& params() const { return params_; }
  const platform::DesktopInfo& desktop() const { return desktop_; }
  // Where the pads come from; null until the boot starts the input.
  input::HostPadBridge* padBridge() { return padBridge_.get(); }

  // Global keys, before the scene gets the key; true when the key was used.
  bool globalKey(const platform::KeyEvent& e);

  // How long toasts show.
  static constexpr int kToastMs = 3200;
  static constexpr int kGraphicsResetToastMs = 8000;
  static constexpr int kGraphicsResetReloadMs = 3000;

 private:
  void progress(const BootStep& step);
  // The current step's text, translated, with the bar at `percent`.
  void showStep(int percent);
  // The texts on screen again in the language in force (the boot screen, the import panel).
  void retext();
  // The rest of the boot, once the game-file table is filled.
  void afterGameData();
  // Runs part of the boot; an escaping error ends it in the failed state.
  void guarded(const std::function<void()>& part);
  void fail(const std::string& message);
  void installHooks();
  void installPageHandlers();
  // The pads (the host's or the browser's), the input settings and the touch pad's frame update.
  void startInput();
  // The pad layout, rumble and touch pad settings to the input devices.
  void applyInputSettings();
  void updateTouchControls();
  void toggleFullscreen();
  // Writes the window's real fullscreen state to the settings when it differs.
  void fullscreenSettled(bool state);
  // The boot screen's tips: a random one first, the next every kBootTipMs while the boot screen shows.
  void startTips();
  void nextTip();
  void stopTips();
  void graphicsReset(bool restored);
  void reload();
  void dropped(const std::vector<platform::DroppedFile>& files);
  // A one-line notice for ms milliseconds (already translated).
  void toast(const std::string& text, int ms);
  void setGraphicsMode(const std::string& mode);
  // Loads settings.language when it differs from the one loaded last (a change at run time).
  void followLanguageSetting();
  // The text-table builder: the game's texts in the language `code`.
  void buildTexts(const std::string& code, const std::vector<std::string>* translated);
  void probe();
  // The scenes and the game state in its first scene.
  void startGame();
  void pointer(const platform::PointerEvent& e);

  Platform p_;
  SettingsStore settings_;
  assets::AssetStore assets_;  // before the loop: the game state holds on to it
  lang::Translation translation_;  // after the assets, whose text table its builder fills
  std::string languageSetting_;    // settings.language when the language was last loaded from it
  std::set<std::string> untranslated_;  // languages whose English fallback has been logged
  LaunchParams params_;
  platform::DesktopInfo desktop_;
  std::unique_ptr<input::HostPadBridge> padBridge_;  // before the loop, whose pads read through it
  GameLoop loop_;
  std::unique_ptr<assets::GameDataStore> gameData_;
  std::unique_ptr<GameDataStartup> gameDataStartup_;
  std::unique_ptr<Engine> engine_;
  std::vector<platform::TouchCircle> touchShown_;  // what the page shows of the touch pad
  AppHooks app_;
  Screenshot screenshot_;
  State state_ = State::LOADING;
  std::string step_ = "START";
  // The boot's own generator, for the first tip: the game's generators are seeded elsewhere.
  engine::GameRandom bootRandom_;
  size_t tip_ = 0;
  bool tipsRunning_ = false;
  bool reloading_ = false;
  int percent_ = 0;
  std::string failure_;   // the failure's message as raised (English for the game's own)
  std::string bootText_;  // what the boot screen's status line shows
};

}  // namespace icx
