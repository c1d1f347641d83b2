// The game state: scene switching with its fades, ticks, objects, drawing order and input.
#include "game/game_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/game_files.h"
#include "formats/testing/game_fixtures.h"
#include "engine/har.h"
#include "game/small_scenes.h"

namespace icx::game {
namespace {

namespace fx = formats::testing;

// Builds a fixture BK with the given animation slots and seed, may replace the animation strings
// of listed slots, and registers the written bytes as a built-in file under `name` so scenes can
// load it.
void registerBk(assets::AssetStore& assets, const std::string& name, std::vector<int> slots, uint32_t seed,
                std::map<int, std::string> strings = {}) {
  formats::BkRaw bk = fx::sampleBk(seed, slots, 1, seed);
  // Each id in `strings` must be one of the slots given, since its entry is dereferenced.
  for (const auto& [id, text] : strings) bk.anims[size_t(id)]->animation.animString = text;
  assets.registerFile(assets::Layer::BUILT_IN, name, formats::writeBk(bk));
}

// A scene that records what the game state asks of it.
class ProbeScene : public Scene {
 public:
  ProbeScene(GameState& g, SceneId id) : Scene(g, id) {}
  // Counts paused and running ticks apart, so a test can see that the scene was ticked while
  // paused.
  void dynamicTick(bool paused) override { (paused ? pausedTicks : ticks)++; }
  void inputPoll() override {
    ++polls;
    // Keeps the action of each menu event handed out on this poll; MenuPollAndPointerClicks reads
    // them.
    for (const auto& e : gs.menuPoll()) events.push_back(e.action);
  }
  // Both draws use the same 2 × 2 `mark`, so RenderOrderAndTags finds scene draws by pointer and
  // tells them apart by tag.
  void render(render::DrawList& dl) override { dl.draw(&mark, 1, 1); }
  void renderOverlay(render::DrawList& dl) override { dl.draw(&mark, 2, 2); }
  int ticks = 0, pausedTicks = 0, polls = 0;
  std::vector<uint32_t> events;
  formats::Surface mark{2, 2, 7};
};

class GameStateTest : public ::testing::Test {
 protected:
  // VS, MELEE and ARENA0 open as ProbeScene, their factories registered after the placeholders and
  // the intro and credits scenes.
  void SetUp() override {
    registerBk(assets, "MAIN.BK", {}, 3);
    registerBk(assets, "VS.BK", {}, 4);
    registerBk(assets, "MELEE.BK", {}, 5);
    registerBk(assets, "ARENA0.BK", {}, 6);
    registerBk(assets, "INTRO.BK", {3, kIntroAnimation}, 7);
    registerBk(assets, "CREDITS.BK", {kCreditsAnimation}, 8);
    // A film: fade in while standing, slide 20 pixels right, then start animation 3 beside it.
    registerBk(assets, "END1.BK", {3, 30}, 9, {{30, "x=0bs0bf250A10-x=20A10-m3mx5A5-"}, {3, "A50-"}});
    registerPlaceholders(registry);
    registerIntroAndCredits(registry);
    for (SceneId id : {SceneId::VS, SceneId::MELEE, SceneId::ARENA0})
      registry.registerScene(id, [id](GameState& g) { return std::make_unique<ProbeScene>(g, id); });
  }

  GameState& make(SceneId start = SceneId::MENU) {
    // Each call builds a fresh game state over the same fixtures, replacing the old one, so a test
    // can start over with changed settings.
    gs = std::make_unique<GameState>(GameContext{settings, registry, dl, vga, held, logger, assets, translation, nullptr, 1}, start);
    return *gs;
  }
  // Only valid while the scene on screen is a ProbeScene; the static_cast assumes it.
  ProbeScene& probe() { return *static_cast<ProbeScene*>(gs->scene()); }
  void statics(int n) {
    for (int i = 0; i < n; ++i) gs->staticTick();
  }
  void dynamics(int n) {
    for (int i = 0; i < n; ++i) gs->dynamicTick();
  }
  // Static ticks until the scene on screen changes (at most `limit`).
  int ticksUntilSwap(int limit = 100) {
    // Watches sceneSerial rather than thisId and returns the 1-based tick of the swap, or −1 if
    // none comes within the limit.
    int serial = gs->sceneSerial;
    for (int i = 1; i <= limit; ++i) {
      gs->staticTick();
      if (gs->sceneSerial != serial) return i;
    }
    return -1;
  }

  Settings settings;
  SceneRegistry registry;
  render::DrawList dl;
  render::VgaState vga;
  InputDevices held;
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  platform::MemoryFetcher fetcher;
  lang::NativeLocaleServices locale;
  lang::Translation translation{fetcher, locale, nullptr};  // English: no files
  std::vector<std::unique_ptr<formats::LoadedAnimation>> animations;  // played by objects of the game state
  std::unique_ptr<GameState> gs;

  // A new object of the game state's world showing a 4 × 4 picture of colour `colour`.
  std::unique_ptr<GameObject> object(uint8_t colour = 1) {
    auto a = std::make_unique<formats::LoadedAnimation>();
    a->animationString = "A1000";
    // The picture is filled with `colour`; RenderOrderAndTags passes each name's letter so the
    // first pixel identifies the object.
    a->sprites.push_back({0, 0, 0, std::make_shared<formats::Surface>(4, 4, colour)});
    auto o = std::make_unique<GameObject>(gs->world(), 0, 0);
    o->setAnimation(a.get());
    o->selectSprite(0);
    // The object is handed only a raw pointer, so the fixture's vector keeps the animation alive.
    animations.push_back(std::move(a));
    return o;
  }
};

// Crossfade is on unless a test turns it off: the swap lands on the 29th static tick, then
// thisWaitTicks counts 30 ticks of fade-in.
TEST_F(GameStateTest, CrossfadeSwapsAfter29TicksAndFadesInOver30) {
  make(SceneId::VS);
  gs->setNext(SceneId::MELEE);
  gs->setNext(SceneId::MENU);  // ignored: the first target wins
  EXPECT_EQ(gs->nextId, SceneId::MELEE);
  std::vector<double> fades;
  int serial = gs->sceneSerial, swappedAt = -1;
  // paletteTransform and vga.render run each tick so vga.fade samples the fade-out as it goes.
  for (int i = 1; i <= 29 && swappedAt < 0; ++i) {
    gs->staticTick();
    gs->paletteTransform();
    vga.render();
    fades.push_back(vga.fade);
    if (gs->sceneSerial != serial) swappedAt = i;
  }
  EXPECT_EQ(swappedAt, 29);
  EXPECT_EQ(gs->thisId, SceneId::MELEE);
  EXPECT_EQ(gs->thisWaitTicks, 30);
  EXPECT_LT(fades.front(), 1.0);
  EXPECT_GT(fades[0], fades[10]);  // darker as the fade-out goes on
  int fadeIn = 0;
  // Each static tick lowers thisWaitTicks by one, as the count of 30 shows.
  while (gs->thisWaitTicks > 0) {
    gs->staticTick();
    ++fadeIn;
  }
  EXPECT_EQ(fadeIn, 30);
  gs->paletteTransform();
  vga.render();
  // Once the fade-in ends the palette is at full brightness and equal to the base palette.
  EXPECT_EQ(vga.fade, 1.0);
  EXPECT_EQ(vga.current, vga.base);
}

TEST_F(GameStateTest, WithoutCrossfadeOrWhenLeavingAnArenaTheSwapIsImmediate) {
  settings.video.crossfade = false;
  make(SceneId::VS);
  gs->setNext(SceneId::MELEE);
  EXPECT_EQ(ticksUntilSwap(), 1);
  EXPECT_EQ(gs->thisWaitTicks, 0);

  // With crossfade back on, only the arena end of each swap changes the timing.
  settings.video.crossfade = true;
  make(SceneId::VS);
  gs->setNext(SceneId::ARENA0);
  EXPECT_EQ(ticksUntilSwap(), 29);
  EXPECT_EQ(gs->thisWaitTicks, 0);  // arriving in an arena: no fade-in
  gs->setNext(SceneId::VS);
  EXPECT_EQ(ticksUntilSwap(), 1);  // leaving an arena: at once
  EXPECT_EQ(gs->thisWaitTicks, 30);
}

TEST_F(GameStateTest, AFailingSceneFallsBackToTheMenu) {
  make(SceneId::VS);
  gs->setNext(SceneId::ARENA1);  // no factory
  ticksUntilSwap();
  EXPECT_EQ(gs->thisId, SceneId::MENU);
  EXPECT_EQ(gs->nextId, SceneId::MENU);
  // A failed open is logged with the scene's name and the exception text, and the menu becomes
  // both this and the next scene.
  ASSERT_FALSE(logger.entries.empty());
  EXPECT_EQ(logger.entries.back().text, "The ARENA1 scene could not open: Scene ARENA1 is not implemented");

  // No END.BK.
  registry.registerScene(SceneId::END, [](GameState& g) { return std::make_unique<ProbeScene>(g, SceneId::END); });
  // A factory exists now, but loading END.BK fails in the Scene constructor, and that failure
  // takes the same path.
  gs->setNext(SceneId::END);
  ticksUntilSwap();
  EXPECT_EQ(gs->thisId, SceneId::MENU);
  EXPECT_EQ(logger.entries.back().text, "The END scene could not open: Game file not loaded: END.BK");

  // The menu factory now builds a scene that needs END.BK, so falling back to the menu fails as
  // well.
  registry.registerScene(SceneId::MENU, [](GameState& g) { return std::make_unique<ProbeScene>(g, SceneId::END); });
  gs->swapScene(SceneId::MELEE);
  gs->setNext(SceneId(int(SceneId::VICTORY) + 100));  // no factory, and the menu cannot open either
  // With the fallback failing too, the error leaves the tick as an exception instead of being
  // logged.
  EXPECT_THROW(ticksUntilSwap(), std::exception);
}

TEST_F(GameStateTest, SwitchingToNoneCallsOnQuitOnce) {
  make(SceneId::VS);
  int quits = 0;
  gs->onQuit = [&] { ++quits; };
  // NONE still waits out the fade: onQuit runs when the swap comes due, and VS stays on screen
  // because no scene is built.
  gs->setNext(SceneId::NONE);
  statics(40);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(gs->run);
  EXPECT_EQ(gs->thisId, SceneId::VS);

  make(SceneId::VS);
  gs->onQuit = [&] {
    ++quits;
    gs->nextId = SceneId::MENU;  // quitting is not possible: back to the menu
  };
  gs->setNext(SceneId::NONE);
  // The 29th tick reaches the swap; onQuit points nextId at the menu, so run stays true.
  statics(29);
  EXPECT_EQ(quits, 2);
  EXPECT_TRUE(gs->run);
  // The redirected swap to the menu completes within the next two static ticks.
  statics(2);
  EXPECT_EQ(gs->thisId, SceneId::MENU);
}

TEST_F(GameStateTest, HitPauseHoldsTickAndSlowMotionRestoresTheFirstSpeed) {
  make(SceneId::ARENA0);
  GameObject* o = object().release();
  gs->addObject(std::unique_ptr<GameObject>(o));
  // During the 4 paused ticks each dynamic tick advances only intTick; tick, the scene and the
  // objects wait.
  gs->hitPause();
  EXPECT_EQ(gs->hitPauseTicks, 4);
  dynamics(4);
  EXPECT_EQ(gs->tick, 0);
  EXPECT_EQ(gs->intTick, 4);
  EXPECT_EQ(probe().ticks, 0);  // nothing else ran
  EXPECT_EQ(o->age, 0);
  // The fifth tick runs normally: tick 1, intTick 5 and the object one tick older.
  dynamics(1);
  EXPECT_EQ(gs->tick, 1);
  EXPECT_EQ(gs->intTick, 5);
  EXPECT_EQ(o->age, 1);

  gs->speed = 10;
  // slowdown(3, 4) sets speed 4 and saves 10 for the restore.
  gs->slowdown(3, 4);
  gs->slowdown(50, 1);  // ignored while one runs
  EXPECT_EQ(gs->speed, 4);
  // 52 = 68 − 4 × 4, the same arena rule the TickLength cases follow.
  EXPECT_EQ(gs->msPerDyntick(), 52);
  dynamics(3);
  EXPECT_EQ(gs->speed, 4);
  // The fourth tick ends the slowdown, restores the saved speed and marks speedSlowdownTime −1.
  dynamics(1);
  EXPECT_EQ(gs->speed, 10);
  EXPECT_EQ(gs->speedSlowdownTime, -1);
  // A negative speed is clamped to 0.
  gs->slowdown(1, -5);
  EXPECT_EQ(gs->speed, 0);
  dynamics(2);

  // A knock-out in the world asks for speed - 10 over 12 ticks.
  gs->speed = 10;
  // The hook lowers the current speed by 10 (10 → 0) and sets the 12-tick duration.
  gs->world().hooks.slowDown(10, 12);
  EXPECT_EQ(gs->speed, 0);
  EXPECT_EQ(gs->speedSlowdownTime, 12);
}

TEST_F(GameStateTest, PauseFreezesShakeAndTimerButTheSceneStillTicks) {
  make(SceneId::ARENA0);
  int fired = 0;
  // Due at once, so only the pause can hold it back.
  gs->scene()->tickTimer.add(0, [&] { ++fired; });
  gs->screenShakeHorizontal = 5;
  gs->paused = true;
  // Paused ticks reach the scene as dynamicTick(true), while tick, the timer and the shake stay as
  // they were.
  dynamics(3);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(gs->screenShakeHorizontal, 5);
  EXPECT_EQ(probe().pausedTicks, 3);
  EXPECT_EQ(gs->tick, 0);
  gs->paused = false;
  // The first running tick fires the entry and lowers the shake from 5 to 4, which sets the draw
  // list's horizontal move.
  dynamics(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(gs->screenShakeHorizontal, 4);
  EXPECT_EQ(dl.targetMoveX, -1);  // trunc(sin(4) × 5 × 4 / 15) = −1
  // Four more ticks bring the shake to 0, and the move with it.
  dynamics(4);
  EXPECT_EQ(dl.targetMoveX, 0);
}

TEST_F(GameStateTest, ObjectIdsCountFromOneInEachGameState) {
  make(SceneId::ARENA0);
  GameState other(GameContext{settings, registry, dl, vga, held, logger, assets, translation, nullptr, 1}, SceneId::ARENA0);
  std::vector<int> ids;
  for (GameState* g : {gs.get(), &other, gs.get(), gs.get(), &other}) {
    auto o = std::make_unique<GameObject>(g->world(), 0, 0);
    GameObject* p = o.get();
    EXPECT_EQ(p->id(), 0);  // none before joining
    g->addObject(std::move(o));
    ids.push_back(p->id());
  }
  // Each game state numbers its own objects: gs gives 1, 2, 3 and other 1, 2, in the order they
  // are added.
  EXPECT_EQ(ids, (std::vector<int>{1, 1, 2, 3, 2}));
  // findObject(2) is other's second and last object, so findObjects lists in adding order.
  EXPECT_EQ(other.findObject(2), other.findObjects([](const GameObject&) { return true; }).back());

  // A scene's start-up objects: a second run builds the same ids.
  auto sceneIds = [&] {
    // Each call builds and drops a fresh INTRO game state, so equal lists show start-up ids do not
    // depend on earlier game states.
    GameState g(GameContext{settings, registry, dl, vga, held, logger, assets, translation, nullptr, 1}, SceneId::INTRO);
    std::vector<int> out;
    for (GameObject* o : g.findObjects([](const GameObject&) { return true; })) out.push_back(o->id());
    return out;
  };
  const std::vector<int> first = sceneIds();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 1);
  EXPECT_EQ(sceneIds(), first);
}

TEST_F(GameStateTest, RenderOrderAndTags) {
  make(SceneId::ARENA0);
  auto add = [&](const char* name, int layer, bool hud = false) {
    std::unique_ptr<GameObject> o = object(uint8_t(name[0]));
    o->hudLayer = hud;
    // Every object casts a shadow, so each also shows up as a "-shadow" entry.
    o->castShadow = true;
    GameObject* p = o.get();
    gs->addObject(std::move(o), layer);
    return p;
  };
  add("a", 0);
  GameObject* r1 = add("r", 0);
  add("h", 0, true);
  add("m", 1);
  GameObject* r2 = add("s", 2);
  add("t", 2);
  // r and s become robots; r, on layer 0, then draws with the tag-2 group after the shadows
  // instead of with layer 0.
  for (GameObject* r : {r1, r2}) r->har = std::make_unique<engine::Har>();
  r2->har->state = engine::STATE_DEFEAT;  // drawn in front
  gs->players[0].harObjId = r1->id();
  gs->players[1].harObjId = r2->id();
  dl.begin();
  gs->render();
  std::vector<std::string> seen;
  for (int i = 0; i < dl.count(); ++i) {
    const auto& c = dl.cmd(i);
    // The background is the one 320-wide surface, the scene's draws are matched by pointer, and
    // any other surface is an object whose first pixel is its letter.
    std::string what = c.surf->width == 320 ? "bg" : c.surf == &probe().mark ? "scene" : std::string(1, char(c.surf->pixels[0]));
    if (c.mode == render::BlendMode::SHADOW) what += "-shadow";
    seen.push_back(what + ":" + std::to_string(c.tag));
  }
  // Order: background and scene, the other layer-0 object and the HUD object (tag 3), every shadow
  // in adding order, robots and higher layers with tag 2, and the scene's overlay last.
  EXPECT_EQ(seen, (std::vector<std::string>{"bg:1", "scene:1", "a:0", "h:3", "a-shadow:0", "r-shadow:0", "h-shadow:0",
                                            "m-shadow:0", "s-shadow:0", "t-shadow:0", "r:2", "m:2", "s:2", "t:2",
                                            "scene:3"}));
  // After an arena render the draw list is left with wideStyle 1, no framebuffer options and tag
  // 0.
  EXPECT_EQ(dl.wideStyle, 1);
  EXPECT_EQ(dl.framebufferOptions, 0);
  EXPECT_EQ(dl.currentTag, 0);
}

TEST_F(GameStateTest, CreditsDrawWithThePlainPaletteAndEndTheGame) {
  make(SceneId::CREDITS);
  int quits = 0;
  gs->onQuit = [&] { ++quits; };
  dl.begin();
  gs->render();
  // Credits draw with wideStyle 2 and the plain palette instead of the arena's settings.
  EXPECT_EQ(dl.wideStyle, 2);
  EXPECT_EQ(dl.framebufferOptions, render::kFramebufferPlainPalette);
  EXPECT_EQ(gs->objectCount(), 1);  // only animation 20
  // 4501 dynamic ticks keep the credits; the 4502nd asks for NONE, and the 30 static ticks of the
  // fade call onQuit once.
  dynamics(4501);
  EXPECT_EQ(gs->nextId, SceneId::CREDITS);
  dynamics(1);
  EXPECT_EQ(gs->nextId, SceneId::NONE);
  statics(30);
  EXPECT_EQ(quits, 1);
}

TEST_F(GameStateTest, IntroPlaysAnimation25OnLayer2AndLeavesForTheMenu) {
  make(SceneId::INTRO);
  EXPECT_EQ(gs->objectCount(), 1);
  dynamics(1);  // objects show their first frame once they have been advanced
  dl.begin();
  gs->render();
  // Background plus the animation's sprite.
  EXPECT_EQ(dl.count(), 2);
  // The sprite carries the robots' tag, like the layer-2 objects in RenderOrderAndTags.
  EXPECT_EQ(dl.cmd(1).tag, render::TAG_ROBOTS);
  // 2500 ticks keep the intro; the 2501st asks for the menu, which arrives after the 29-tick fade.
  dynamics(2500);
  EXPECT_EQ(gs->nextId, SceneId::INTRO);
  dynamics(1);
  EXPECT_EQ(gs->nextId, SceneId::MENU);
  statics(29);
  EXPECT_EQ(gs->thisId, SceneId::MENU);

  // A key leaves early, but not during the first 25 static ticks.
  make(SceneId::INTRO);
  held.keyboard.setKey("Escape", true);
  // Escape is held from the start, yet the dynamic tick after 24 static ticks still ignores it;
  // after the 25th it acts.
  statics(24);
  dynamics(1);
  EXPECT_EQ(gs->nextId, SceneId::INTRO);
  statics(1);
  dynamics(1);
  EXPECT_EQ(gs->nextId, SceneId::MENU);
  held.keyboard.setKey("Escape", false);
}

// The scene with animation 30 started (layer 2), for the film tags.
class FilmScene : public Scene {
 public:
  explicit FilmScene(GameState& g) : Scene(g, SceneId::END1) {}
  // Only animation 30 is created at start-up, so the film is the one object until it spawns
  // animation 3.
  Startup startup(int animId) override { return {animId == 30, false}; }
};

TEST_F(GameStateTest, SceneFilmTagsMoveFadeAndSpawn) {
  registry.registerScene(SceneId::END1, [](GameState& g) { return std::make_unique<FilmScene>(g); });
  make(SceneId::END1);
  GameObject* film = gs->findObjects([](const GameObject& o) { return o.animationId() == 30; })[0];
  const int x0 = film->px();
  dynamics(1);  // the first frame is entered, and its first tick counts toward the fade
  // Opacity rises 25 per tick: 25 after one tick, 150 after six.
  EXPECT_EQ(film->opacity(), 25);
  dynamics(5);
  EXPECT_EQ(film->opacity(), 150);
  EXPECT_EQ(film->px(), x0 + 2 * 5);  // sliding 20 pixels from the tick after the frame was entered
  dynamics(5);
  EXPECT_EQ(film->px(), x0 + 20);  // there on the first tick of the next frame with `x=`
  EXPECT_EQ(gs->objectCount(), 1);
  dynamics(9);  // tick 19: still the second frame
  EXPECT_EQ(gs->objectCount(), 1);
  dynamics(1);  // tick 20: the third frame spawns animation 3 at the start point + mx
  auto spawned = gs->findObjects([](const GameObject& o) { return o.animationId() == 3; });
  ASSERT_EQ(spawned.size(), 1u);
  const formats::SceneInfo* info = formats::sceneInfo(gs->scene()->bk, 3);
  // The spawned object's x adds animation 3's own startX from the BK's scene info to the film's
  // start x + 5.
  EXPECT_EQ(spawned[0]->px(), x0 + 5 + info->ani.startX);
  dynamics(6);  // the film runs out at tick 25 and is removed on the next tick
  EXPECT_TRUE(gs->findObjects([](const GameObject& o) { return o.animationId() == 30; }).empty());  // finished
}

TEST_F(GameStateTest, MenuPollAndPointerClicks) {
  make(SceneId::VS);
  // Waits out the 25 static ticks in which, as in the intro, keys do not yet act.
  statics(25);
  held.keyboard.setKey("Enter", true);
  dynamics(2);
  // A held button counts only on the first poll, since Controller::filter passes buttons held now
  // but not on the call before.
  EXPECT_EQ(probe().events, (std::vector<uint32_t>{action::PUNCH, action::NONE}));
  held.keyboard.setKey("Enter", false);
  // A tap between two polls still counts once.
  probe().events.clear();
  held.keyboard.setKey("Escape", true);
  held.keyboard.setKey("Escape", false);
  dynamics(2);
  EXPECT_EQ(probe().events, (std::vector<uint32_t>{action::ESC}));
  probe().events.clear();
  // A right click becomes ESC on the next poll.
  gs->pointer(10, 10, "rclick");
  dynamics(1);
  EXPECT_EQ(probe().events, (std::vector<uint32_t>{action::ESC}));
  probe().events.clear();
  gs->pointer(10, 10, "click", /*menuFrameDrawn=*/true);  // a menu frame was drawn: no action
  dynamics(1);
  EXPECT_TRUE(probe().events.empty());
}

// A pad list the test sets directly; rumbles are recorded.
struct ListedPads : input::PadSource {
  // Returned fresh on each call, so a test can add pads after the game state is built.
  std::vector<std::optional<input::Pad>> list;
  std::vector<std::tuple<int, double, int>> rumbles;
  std::vector<std::optional<input::Pad>> pads() override { return list; }
  void rumble(int index, double strength, int ms) override { rumbles.emplace_back(index, strength, ms); }
};

TEST_F(GameStateTest, PlayersGetKeyboardAndGamepadControllers) {
  ListedPads source;
  held.pads.setSource(&source);
  // Pads with the standard mapping and 17 buttons, all released.
  auto pad = [](const char* id) {
    input::Pad p;
    p.id = id;
    p.mapping = "standard";
    p.buttons.resize(17);
    return p;
  };
  auto keyboard = [&](int player) { return dynamic_cast<KeyboardController*>(gs->getPlayer(player).ctrl.get()); };
  // Two keyboard players and one pad: player 1 reads it as well; a second pad goes to player 2.
  source.list = {pad("First")};
  make(SceneId::VS);
  ASSERT_TRUE(keyboard(0) && keyboard(1));
  EXPECT_EQ(keyboard(0)->keys, settings.keys.p1);
  EXPECT_EQ(keyboard(1)->keys, settings.keys.p2);
  // With automatic pads, keyboard player 1 reads the first pad and player 2 none until a second
  // pad appears.
  EXPECT_EQ(keyboard(0)->padIndex(), 0);
  EXPECT_EQ(keyboard(1)->padIndex(), -1);
  source.list.push_back(pad("Second"));
  // Adding a pad reaches player 2 without reconfiguring.
  EXPECT_EQ(keyboard(1)->padIndex(), 1);
  // Player 2 on the pad named "Second", stored at a position it has left: found again by its id, and
  // player 1 reads the other pad.
  settings.keys.ctrlType2 = int(ControllerType::GAMEPAD);
  settings.keys.gamepad2 = 0;
  settings.keys.gamepad2Id = "Second";
  // The pad named "Second" is found at index 1; that index is written back into the settings and
  // player 2 becomes a GamepadController.
  gs->reconfigureControllers();
  auto* p2 = dynamic_cast<GamepadController*>(gs->getPlayer(1).ctrl.get());
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->padIndex, 1);
  EXPECT_EQ(settings.keys.gamepad2, 1);
  EXPECT_EQ(keyboard(0)->padIndex(), 0);
  EXPECT_TRUE(gs->getPlayer(1).selectable);
  // Without automatic pads keyboard players read none.
  settings.keys.autoPads = false;
  gs->reconfigureControllers();
  EXPECT_EQ(keyboard(0)->padIndex(), -1);
}

TEST_F(GameStateTest, ImpactsRumbleThePadsOfTheRobotHitAndOfTheOtherPlayer) {
  ListedPads source;
  held.pads.setSource(&source);
  for (const char* id : {"First", "Second"}) {
    input::Pad p;
    p.id = id;
    source.list.push_back(p);
  }
  make(SceneId::ARENA0);  // two keyboard players, each with an automatic pad
  using T = engine::ImpactEvent;
  using R = std::vector<std::tuple<int, double, int>>;
  struct Case {
    const char* name;
    T::Type type;
    double power;
    int robot;
    R rumbles;
  } cases[] = {
      {"a hit of power 9 on player 2", T::HIT, 9, 1, {{1, 0.5, 106}, {0, 0.2, 60}}},
      {"a projectile's power is clamped to 60", T::PROJECTILE_HIT, 90, 0, {{0, 1, 310}, {1, 0.5, 60}}},
      {"a hazard hits like a blow", T::HAZARD_HIT, 0, 0, {{0, 0.3, 70}, {1, 0.1, 60}}},
      {"a block: only the robot hit", T::BLOCK, 20, 1, {{1, 0.18, 60}}},
      {"a knock-out", T::KO, 0, 0, {{0, 1, 450}, {1, 0.6, 300}}},
      {"a wall slam", T::WALL_SLAM, 30, 1, {{1, 0.85, 260}}},
      {"a hard landing", T::LANDING, 20, 0, {{0, 0.5, 140}}},
      {"a soft landing", T::LANDING, 14, 0, {}},
  };
  // Each case sends one impact and checks each rumble in order: pad index, strength within 1e-9
  // and length in ms, the robot hit's pad first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source.rumbles.clear();
    gs->world().impacts.send({.type = c.type, .power = c.power, .playerId = c.robot});
    ASSERT_EQ(source.rumbles.size(), c.rumbles.size());
    for (size_t i = 0; i < c.rumbles.size(); ++i) {
      EXPECT_EQ(std::get<0>(source.rumbles[i]), std::get<0>(c.rumbles[i]));
      EXPECT_NEAR(std::get<1>(source.rumbles[i]), std::get<1>(c.rumbles[i]), 1e-9);
      EXPECT_EQ(std::get<2>(source.rumbles[i]), std::get<2>(c.rumbles[i]));
    }
  }
  // Rumble switched off in the settings: nothing.
  source.rumbles.clear();
  settings.keys.rumble = false;
  gs->world().impacts.send({.type = T::KO, .playerId = 0});
  EXPECT_TRUE(source.rumbles.empty());
}

TEST_F(GameStateTest, TouchPadPlaysWithPlayerOneAndEveryNewSceneHidesIt) {
  held.touch.setMode("on");
  make(SceneId::ARENA0);
  // Touch mode on does not by itself show the pad; the game state must ask for it.
  EXPECT_FALSE(held.touch.shown());
  gs->wantTouchPad(true);
  ASSERT_TRUE(held.touch.shown());
  // The punch button held: player 1 punches, player 2 does not.
  const auto& punch = input::TouchPad::kButtons[0];
  // A touch start at the centre of the punch button, measured from the right and bottom edges of a
  // 1000 × 600 area.
  ASSERT_TRUE(held.touch.touch({1, platform::TouchEvent::START, 1000 - punch.right - punch.size / 2,
                                600 - punch.bottom - punch.size / 2, 1000, 600},
                               0));
  std::vector<InputEvent> events[2];
  for (int i = 0; i < 2; ++i) gs->getPlayer(i).ctrl->poll(events[i]);
  // Only player 1 gets the punch; both still report as keyboard controllers.
  EXPECT_EQ(events[0], (std::vector<InputEvent>{{"action", action::PUNCH, ControllerType::KEYBOARD}}));
  EXPECT_EQ(events[1], (std::vector<InputEvent>{{"action", action::NONE, ControllerType::KEYBOARD}}));
  gs->swapScene(SceneId::VS);
  // Swapping scenes hides the pad again.
  EXPECT_FALSE(held.touch.shown());
}

class FakeSound : public SoundSink {
 public:
  // Every play succeeds with handle 7, so each panning call can be matched to it.
  std::optional<Voice> play(int, const SoundOptions&) override { return Voice{7, 100}; }
  void setPanning(int handle, int panning) override { pans.emplace_back(handle, panning); }
  std::vector<std::pair<int, int>> pans;
};

TEST_F(GameStateTest, TrackedSoundsSweepTheirPanning) {
  FakeSound sound;
  gs = std::make_unique<GameState>(GameContext{settings, registry, dl, vga, held, logger, assets, translation, &sound, 1}, SceneId::VS);
  gs->playSound(300);  // out of range
  gs->playSound(-1);
  EXPECT_TRUE(gs->tracker.empty());
  // A sweep from −100 to 100 is the only kind of sound that gets tracked here.
  gs->playSound(12, SoundOptions{.panning = -100, .panningEnd = 100, .hasPanningSweep = true});
  ASSERT_EQ(gs->tracker.size(), 1u);
  gs->trackerTick(25);
  gs->trackerTick(25);
  // The pan moves linearly over the voice's 100: after 25, −100 + 200 × 25 / 100 = −50; after 50,
  // 0.
  EXPECT_EQ(sound.pans, (std::vector<std::pair<int, int>>{{7, -50}, {7, 0}}));
  gs->trackerTick(50);
  // Reaching 100 in total ends the sweep and drops the entry.
  EXPECT_TRUE(gs->tracker.empty());
  gs->silent = true;
  // A silent game state plays nothing, so nothing is tracked.
  gs->playSound(12);
  EXPECT_TRUE(gs->tracker.empty());
}

}  // namespace
}  // namespace icx::game
