/*
 * Runs a game through two kinds of tick. `staticTick` carries out a pending scene switch once its
 * fade countdown allows, then ticks the controllers, the scene and the world. `dynamicTick`
 * handles the hit pause, screen shake, scene input, the world's objects while unpaused, and the
 * end of a slowdown. `setNext` and `restartScene` only record the target and start a `kFadeTicks`
 * countdown. `swapScene` frees the old objects and scene before building the new one and falls
 * back to the menu when that fails. The world's hooks send sound through `playSound`, whose
 * tracker re-pans voices each dynamic tick, and `paletteTransform` darkens the picture from the
 * two wait counters.
 */
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "game/tick_length.h"

namespace icx::game {

GameState::GameState(GameContext ctx, SceneId startId)
    : world_(ctx.assets, ctx.seed), menuCtrl(ControllerType::KEYBOARD), ctx_(ctx),
      menuReader_(ctx.input.keyboard) {
  // What the world's objects ask for goes to the audio through the game state, which mutes it while
  // silent and pans the sounds that follow objects.
  world_.hooks.playSound = [this](int id, const SoundOptions& options) { playSound(id, options); };
  // A null or empty file name stops the music instead.
  world_.hooks.playMusic = [this](const char* file) {
    if (silent || !ctx_.sound) return;
    if (file && *file) ctx_.sound->playMusic(file);
    else ctx_.sound->stopMusic();
  };
  world_.hooks.jetSound = [this](int pan) {
    if (!silent && ctx_.sound) ctx_.sound->jet(pan);
  };
  // A knock-out slows the game down by `steps` of speed for `ticks` ticks.
  world_.hooks.slowDown = [this](int steps, int ticks) { slowdown(ticks, speed - steps); };
  world_.impacts.add([this](const engine::ImpactEvent& e) { rumbleImpact(e); });
  // Example: a speed setting of 5 gives 10.
  speed = ctx_.settings.gameplay.speed + 5;
  matchSettings = matchSettingsReset(ctx_.settings);
  reconfigureControllers();
  // `thisId` and `nextId` are equal, so `staticTick` sees no pending switch.
  thisId = nextId = startId;
  createScene(startId);
}

GameState::~GameState() {
  // The scene is freed first, then its objects are cleared, and `bk` is dropped because it points
  // into the scene.
  if (sc_) sc_->free();
  world_.clearScene();
  world_.bk = nullptr;
}

// ------------------------------------------------------------------------------------------ players

void GameState::reconfigureControllers() {
  KeySettings& keys = ctx_.settings.keys;
  input::Gamepads& pads = ctx_.input.pads;
  // The configured pads, found again by their ids; player 2 never takes player 1's pad.
  int* stored[2] = {&keys.gamepad1, &keys.gamepad2};
  const std::string* ids[2] = {&keys.gamepad1Id, &keys.gamepad2Id};
  int pad[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    // Player 2 is told to skip player 1's resolved pad. A found index is written back to the
    // settings.
    pad[i] = input::resolvePad(pads, *stored[i], *ids[i], i == 1 ? pad[0] : -1);
    if (pad[i] >= 0) *stored[i] = pad[i];
  }
  const ControllerType types[2] = {ControllerType(keys.ctrlType1), ControllerType(keys.ctrlType2)};
  std::vector<int> reserved;
  for (int i = 0; i < 2; ++i)
    if (types[i] == ControllerType::GAMEPAD && pad[i] >= 0) reserved.push_back(pad[i]);
  int numbered = 0;  // players that are not gamepad players, numbered in player order
  for (int i = 0; i < 2; ++i) {
    // Only players that are not gamepad type are numbered. Example: player 1 gamepad and player 2
    // keyboard gives player 2 number 0. A gamepad player whose pad was not found gets -1 and a
    // keyboard controller without a pad slot.
    const int number = types[i] == ControllerType::GAMEPAD ? -1 : numbered++;
    PlayerSlot& slot = players[size_t(i)];
    if (types[i] == ControllerType::GAMEPAD && pad[i] >= 0) {
      auto c = std::make_unique<GamepadController>(pads, pad[i], *ids[i]);
      // Checks the other player's controller as it is when called, so a later reconfiguration is
      // seen.
      c->padInUse = [this, i](int index) {
        auto* other = dynamic_cast<GamepadController*>(players[size_t(1 - i)].ctrl.get());
        return other && other->padIndex == index;
      };
      // Keeps the stored pad setting in step when the controller moves to another pad index.
      c->moved = [this, i](int from, int to) {
        int& setting = i == 0 ? ctx_.settings.keys.gamepad1 : ctx_.settings.keys.gamepad2;
        if (setting == from) setting = to;
      };
      slot.setCtrl(std::move(c));
    } else {
      auto c = std::make_unique<KeyboardController>(ctx_.input.keyboard, &pads, i == 0 ? keys.p1 : keys.p2);
      // The touch pad plays with player 1's keys.
      if (i == 0) c->touch = [this] { return ctx_.input.touch.input(); };
      // The n-th of them also reads the n-th pad that no gamepad player has.
      if (keys.autoPads && number >= 0) {
        c->padSlot = number;
        c->reservedPads = reserved;
      }
      slot.setCtrl(std::move(c));
    }
    slot.selectable = true;
  }
}

void GameState::rumbleImpact(const engine::ImpactEvent& e) {
  // Impacts for any other player id are ignored.
  if (!ctx_.settings.keys.rumble || (e.playerId != 0 && e.playerId != 1)) return;
  using T = engine::ImpactEvent;
  input::Impact kind = input::Impact::HIT;
  switch (e.type) {
    case T::HIT:
    case T::PROJECTILE_HIT:
    case T::HAZARD_HIT: kind = input::Impact::HIT; break;
    case T::BLOCK: kind = input::Impact::BLOCK; break;
    case T::KO: kind = input::Impact::KNOCKOUT; break;
    case T::WALL_SLAM: kind = input::Impact::WALL_SLAM; break;
    case T::LANDING: kind = input::Impact::LANDING; break;
  }
  const input::ImpactRumble r = input::impactRumble(kind, e.power);
  // The hit player feels the target rumble and the other player feels the source rumble.
  if (r.target) players[size_t(e.playerId)].ctrl->rumble(r.target->strength, r.target->ms);
  if (r.source) players[size_t(1 - e.playerId)].ctrl->rumble(r.source->strength, r.source->ms);
}

// ------------------------------------------------------------------------------------------ objects

void GameState::syncRobots() {
  for (size_t i = 0; i < 2; ++i) world_.robotIds[i] = players[i].harObjId;
}

bool GameState::harsAreAlive() {
  syncRobots();
  return world_.harsAreAlive();
}

// ------------------------------------------------------------------------------------ scene switching

void GameState::setNext(SceneId id) {
  // A request during a running countdown is dropped, so the first request wins.
  if (nextWaitTicks > 0) return;
  nextWaitTicks = kFadeTicks;
  nextNextId = SceneId::MENU;
  nextId = id;
}

void GameState::restartScene() {
  if (nextWaitTicks > 0) return;
  nextWaitTicks = kFadeTicks;
  nextNextId = SceneId::MENU;
  // `nextId` equals `thisId`, so `sceneRestart` is what makes `staticTick` swap.
  nextId = thisId;
  sceneRestart = true;
}

void GameState::createScene(SceneId id) {
  const SceneFactory* factory = ctx_.scenes.find(id);
  if (!factory) throw std::runtime_error("Scene " + sceneName(id) + " is not implemented");
  wantTouchPad(false);  // the new scene asks for it when it wants it
  std::unique_ptr<Scene> scene = (*factory)(*this);
  sc_ = std::move(scene);
  // Set before `init` so the scene's setup can already spawn objects that play its animations.
  world_.bk = &sc_->bk;  // hazards and dust play animations of the scene's file
  sc_->init();
  if (onSceneChange) onSceneChange(id);
}

void GameState::swapScene(SceneId id) {
  // The objects leave before the scene goes: they play animations of its file.
  if (sc_) sc_->free();
  world_.clearScene();
  world_.bk = nullptr;
  sc_.reset();
  thisId = nextId = id;
  sceneRestart = false;
  // Counts swaps, so a stale reference to an earlier scene can be recognised.
  ++sceneSerial;
  // Drops a queued menu action so it does not reach the new scene.
  menuCtrl.queued = 0;
  try {
    createScene(id);
  } catch (const std::exception& e) {
    // A failing menu is rethrown because no fallback is left. Any other scene is logged and
    // replaced by the menu.
    if (id == SceneId::MENU) throw;
    ctx_.logger.error("The " + sceneName(id) + " scene could not open: " + e.what());
    world_.clearScene();
    world_.bk = nullptr;
    sc_.reset();
    thisId = nextId = SceneId::MENU;
    createScene(SceneId::MENU);
  }
  tick = 0;
}

bool GameState::takesInput() const {
  // A non-arena scene ignores input for its first `kInputGuardTicks` static ticks. Any scene
  // ignores it while a switch or restart is pending.
  if (!isArena(thisId) && sc_ && sc_->staticTicksSinceStart < kInputGuardTicks) return false;
  return thisId == nextId && !sceneRestart;
}

// ------------------------------------------------------------------------------------------- timing

double GameState::msPerDyntick() const { return icx::msPerDyntick(isArena(thisId), speed, warpSpeed); }

void GameState::slowdown(int ticks, int s) {
  // Only one slowdown at a time: -1 means none is running. `dynamicTick` restores the earlier
  // speed when the counter reaches 0.
  if (speedSlowdownTime >= 0) return;
  speedSlowdownPrevious = speed;
  speedSlowdownTime = ticks;
  speed = std::max(s, 0);
}

void GameState::staticTick() {
  if (thisWaitTicks > 0) --thisWaitTicks;
  if (nextWaitTicks > 0) --nextWaitTicks;
  bool crossfade = ctx_.settings.video.crossfade && !isArena(thisId);
  // With crossfade, the swap waits until the fade-out countdown is down to 1. Without it, the swap
  // happens on the next static tick.
  if ((thisId != nextId || sceneRestart) && (nextWaitTicks <= 1 || !crossfade)) {
    // NONE means quit. `onQuit` may set a new `nextId`, which keeps the game running. The tick
    // ends there.
    if (nextId == SceneId::NONE) {
      if (run) {
        run = false;
        nextWaitTicks = 0;
        if (onQuit) onQuit();
        if (nextId != SceneId::NONE) run = true;
      }
      world_.collectGarbage();
      return;
    }
    swapScene(nextId);
    // Recomputed because the new scene may be an arena, which never crossfades.
    crossfade = ctx_.settings.video.crossfade && !isArena(thisId);
    thisWaitTicks = crossfade ? kFadeTicks : 0;
    nextWaitTicks = 0;
  }
  menuCtrl.tick(paused);
  for (auto& p : players) p.ctrl->tick(paused);
  if (sc_) {
    ++sc_->staticTicksSinceStart;
    sc_->staticTick(paused);
  }
  world_.staticTick();
  world_.collectGarbage();
}

void GameState::dynamicTick() {
  world_.snapshotPositions();
  // During a hit pause only positions are snapshotted and `intTick` counts. Shake, objects and the
  // slowdown countdown stay frozen.
  if (hitPauseTicks > 0) {
    --hitPauseTicks;
    ++intTick;
    return;
  }
  if (!paused) {
    if (screenShakeHorizontal > 0) --screenShakeHorizontal;
    if (screenShakeVertical > 0) --screenShakeVertical;
  }
  const int h = screenShakeHorizontal, v = screenShakeVertical;
  // Since sin stays within -1..1, the offset is at most h/3 pixels; for example, h = 15 allows up
  // to 5.
  if ((h > 0 || v > 0) && ctx_.settings.video.screenShake) {
    // A cosmetic offset of the picture; nothing in the fight depends on it.
    ctx_.drawList.moveTarget(int(std::trunc(core::sin(double(h)) * 5 * h / 15)),
                             int(std::trunc(core::sin(double(v)) * 5 * v / 15)));
  } else {
    ctx_.drawList.moveTarget(0, 0);
  }
  if ((h > 0 || v > 0) && ctx_.settings.keys.rumble) {
    const int m = std::max(h, v);
    // Strength grows with the stronger shake, and the rumble lasts that many dynamic ticks in
    // milliseconds.
    for (auto& p : players) p.ctrl->rumble(m / 12.0, m * msPerDyntick());
  }
  for (auto& p : players) p.ctrl->dyntick();
  if (sc_) {
    if (!paused) sc_->tickTimer.run();
    sc_->dynamicTick(paused);
    if (takesInput()) sc_->inputPoll();
  }
  if (!paused) {
    // Finished objects leave, then advance, move, collide and apply; the world counts `tick`.
    world_.tickObjects();
    trackerTick(msPerDyntick());
  }
  // The counter counts down once per dynamic tick. At 0 the earlier speed comes back and the
  // counter drops to -1, which allows a new slowdown.
  if (speedSlowdownTime == 0) speed = speedSlowdownPrevious;
  if (speedSlowdownTime >= 0) --speedSlowdownTime;
  ++intTick;
  world_.collectGarbage();
}

// -------------------------------------------------------------------------------- palette and drawing

void GameState::paletteTransform() {
  world_.paletteTransformRegister(ctx_.vga);
  if (nextWaitTicks > 0 || thisWaitTicks > 0) {
    int d = 0;
    // The fade-in falls from 255 to 0 and the fade-out rises from 0. Example: `nextWaitTicks` 15
    // gives 255 - 127 = 128. When both counters run, the fade-out wins.
    if (thisWaitTicks > 0) d = thisWaitTicks * 255 / kFadeTicks;
    if (nextWaitTicks > 0) d = 255 - nextWaitTicks * 255 / kFadeTicks;
    ctx_.vga.enableDarken(d);
  }
  if (sc_) sc_->paletteTransform();
}

void GameState::render() {
  render::DrawList& dl = ctx_.drawList;
  dl.setWideStyle(isArena(thisId) ? 1 : 2);
  dl.setTag(render::TAG_BACKGROUND);
  if (sc_) {
    sc_->renderBackground(dl);
    sc_->render(dl);
  }
  syncRobots();
  world_.render(dl);
  dl.setTag(render::TAG_HUD);
  if (sc_) sc_->renderOverlay(dl);
  dl.setTag(render::TAG_OBJECTS);
  if (thisId == SceneId::CREDITS) dl.setFramebufferOptions(render::kFramebufferPlainPalette);
}

// -------------------------------------------------------------------------------------------- sound

void GameState::playSound(int id, const SoundOptions& options) {
  // Out-of-range ids, a silent game and missing audio play nothing and are not tracked.
  if (id < 0 || id > engine::kLastSoundId || silent || !ctx_.sound) return;
  auto voice = ctx_.sound->play(id, options);
  if (!voice) return;
  TrackedSound t;
  t.handle = voice->handle;
  t.soundId = id;
  // `duration` counts down to expiry, and `total` keeps the full length for the sweep.
  t.duration = t.total = voice->lengthMs;
  t.panning = t.panStart = options.panning;
  t.panEnd = options.panningEnd;
  t.hasSweep = options.hasPanningSweep;
  t.follow = options.followObjectId;
  tracker.push_back(t);
}

void GameState::trackerTick(double ms) {
  for (auto& t : tracker) t.duration -= ms;
  // Expired voices leave before panning, so a finished sound is never re-panned.
  tracker.erase(std::remove_if(tracker.begin(), tracker.end(), [](const TrackedSound& t) { return t.duration <= 0; }),
                tracker.end());
  for (auto& t : tracker) {
    int pan;
    if (GameObject* o = t.follow ? findObject(t.follow) : nullptr) {
      // Maps an x of 0..320 to -100..100. Example: x 240 gives (80*100/160) = 50.
      pan = int(std::trunc((o->px() - 160) * 100 / 160));
    } else if (t.hasSweep && t.total > 0) {
      // Linear sweep by elapsed share. Example: -100 to 100, total 1000 ms, 250 ms left gives -100
      // + 150 = 50.
      pan = t.panStart + int(std::trunc((t.total - t.duration) * (t.panEnd - t.panStart) / t.total));
    } else {
      continue;
    }
    pan = std::clamp(pan, -100, 100);
    // The audio is only told when the truncated pan actually changes.
    if (pan != t.panning) {
      t.panning = pan;
      if (ctx_.sound) ctx_.sound->setPanning(t.handle, pan);
    }
  }
}

// -------------------------------------------------------------------------------------------- input

std::vector<InputEvent> GameState::menuPoll(const MenuPollOptions& options) {
  // `last` keeps the previous poll's bits for edge detection, and a queued action is reported
  // first as a keyboard event.
  menuCtrl.last = menuCtrl.current;
  menuCtrl.current = 0;
  std::vector<InputEvent> events;
  if (menuCtrl.queued) {
    events.push_back({"action", menuCtrl.queued, ControllerType::KEYBOARD});
    menuCtrl.current |= menuCtrl.queued;
    menuCtrl.queued = 0;
  }
  // Each key or pad reading goes through the menu controller's filter.
  for (const auto& [bits, source] : menuReader_.read(ctx_.input.keyboard, &ctx_.input.pads, options))
    menuCtrl.cmd(bits, events, source);
  return events;
}

void GameState::pointer(double x, double y, const std::string& kind, bool menuFrameDrawn) {
  bool used = sc_ && sc_->pointer(x, y, kind);
  // The scene sees the pointer first. The menu fallback applies only outside arenas while input is
  // taken: a right click queues ESC and a click queues PUNCH unless the menu frame handled it.
  if (used || !sc_ || !takesInput() || isArena(thisId)) return;
  if (kind == "rclick") menuCtrl.queued = action::ESC;
  else if (kind == "click" && !menuFrameDrawn) menuCtrl.queued = action::PUNCH;
}

// Without a scene, key events are reported as unused.
bool GameState::keyEvent(const std::string& code, bool down) { return sc_ && sc_->keyEvent(code, down); }

void GameState::focusLost() {
  if (sc_) sc_->focusLost();
}

}  // namespace icx::game
