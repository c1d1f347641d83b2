#include "game/game_state.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "game/tick_length.h"
#include "game/anim_object.h"

namespace icx::game {

namespace {
// Objects sharing a layer bit collide when their groups differ; within one group only scenery
// (which meets anything) and the two robots do.
bool mayCollide(int groupA, int groupB) {
  return groupA != groupB || groupA == kGroupScenery || (groupA == kGroupRobot && groupB == kGroupRobot);
}
}  // namespace

GameState::GameState(GameContext ctx, SceneId startId)
    : rand(ctx.seed), menuCtrl(ControllerType::KEYBOARD), ctx_(ctx) {
  speed = ctx_.settings.gameplay.speed + 5;
  matchSettings = matchSettingsReset(ctx_.settings);
  reconfigureControllers();
  thisId = nextId = startId;
  createScene(startId);
}

GameState::~GameState() {
  if (sc_) sc_->free();
  for (auto& e : objects_) e.obj->free();
}

// ------------------------------------------------------------------------------------------ players

void GameState::reconfigureControllers() {
  // Gamepad players arrive with the controls; until then every player reads a key set.
  const ControllerType types[2] = {ControllerType(ctx_.settings.keys.ctrlType1),
                                   ControllerType(ctx_.settings.keys.ctrlType2)};
  for (int i = 0; i < 2; ++i) {
    const bool pad = types[i] == ControllerType::GAMEPAD;
    players[size_t(i)].setCtrl(std::make_unique<Controller>(pad ? ControllerType::GAMEPAD : ControllerType::KEYBOARD));
    players[size_t(i)].selectable = true;
  }
}

// ------------------------------------------------------------------------------------------ objects

std::vector<GameObject*> GameState::snapshot() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& e : objects_) out.push_back(e.obj.get());
  return out;
}

bool GameState::addObject(std::unique_ptr<GameObject> obj, int layer, bool singleton) {
  if (!obj) return false;
  if (singleton) {
    for (const auto& e : objects_)
      if (e.singleton && e.obj->animationId() == obj->animationId()) return false;
  }
  obj->id_ = ++lastObjectId_;
  objects_.push_back({std::move(obj), std::clamp(layer, 0, 2), singleton});
  return true;
}

GameObject* GameState::findObject(int id) {
  if (id == 0) return nullptr;
  for (auto& e : objects_)
    if (e.obj->id() == id) return e.obj.get();
  return nullptr;
}

std::vector<GameObject*> GameState::findObjects(const std::function<bool(const GameObject&)>& pred) {
  std::vector<GameObject*> out;
  for (auto& e : objects_)
    if (pred(*e.obj)) out.push_back(e.obj.get());
  return out;
}

void GameState::removeAt(size_t i) {
  std::unique_ptr<GameObject> obj = std::move(objects_[i].obj);
  objects_.erase(objects_.begin() + std::ptrdiff_t(i));
  obj->alive = false;
  obj->free();
  graveyard_.push_back(std::move(obj));  // destroyed after the tick: loops may still hold it
}

void GameState::delAnimation(int animId) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].obj->animationId() == animId) {
      removeAt(i);
      return;
    }
  }
}

void GameState::delObject(GameObject* obj) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].obj.get() == obj) {
      removeAt(i);
      return;
    }
  }
}

std::vector<GameObject*> GameState::getProjectiles() {
  return findObjects([](const GameObject& o) { return (o.layers & kLayerProjectile) != 0; });
}

void GameState::clearObjects(int groupMask) {
  for (size_t i = objects_.size(); i-- > 0;)
    if (objects_[i].obj->group & groupMask) removeAt(i);
}

GameObject* GameState::robot(int player) { return findObject(players[size_t(player)].harObjId); }

bool GameState::harsAreAlive() {
  GameObject* a = robot(0);
  GameObject* b = robot(1);
  return a && b && a->health() > 0 && b->health() > 0;
}

void GameState::spawnObject(GameObject* /*parent*/, int animId, double x, double y, double vx, double vy, int flags) {
  if (!sc_) return;
  const formats::SceneInfo* info = formats::sceneInfo(sc_->bk, animId);
  if (!info) return;
  auto obj = std::make_unique<AnimObject>(assets(), info->ani, x + info->ani.startX, y + info->ani.startY, vx, vy);
  obj->setRepeat(info->probability == 1);
  (void)flags;  // animation effect 16 belongs to the fight engine's objects
  obj->spawnHook = [this](GameObject& p, int a, double px, double py, double pvx, double pvy, int f) {
    spawnObject(&p, a, px, py, pvx, pvy, f);
  };
  obj->destroyHook = [this](int a) { delAnimation(a); };
  addObject(std::move(obj), 0, false);
}

// ------------------------------------------------------------------------------------ scene switching

void GameState::setNext(SceneId id) {
  if (nextWaitTicks > 0) return;
  nextWaitTicks = kFadeTicks;
  nextNextId = SceneId::MENU;
  nextId = id;
}

void GameState::restartScene() {
  if (nextWaitTicks > 0) return;
  nextWaitTicks = kFadeTicks;
  nextNextId = SceneId::MENU;
  nextId = thisId;
  sceneRestart = true;
}

void GameState::createScene(SceneId id) {
  const SceneFactory* factory = ctx_.scenes.find(id);
  if (!factory) throw std::runtime_error("Scene " + sceneName(id) + " is not implemented");
  std::unique_ptr<Scene> scene = (*factory)(*this);
  sc_ = std::move(scene);
  sc_->init();
  if (onSceneChange) onSceneChange(id);
}

void GameState::swapScene(SceneId id) {
  if (sc_) {
    sc_->free();
    sc_.reset();
  }
  while (!objects_.empty()) removeAt(objects_.size() - 1);
  thisId = nextId = id;
  sceneRestart = false;
  ++sceneSerial;
  menuCtrl.queued = 0;
  try {
    createScene(id);
  } catch (const std::exception& e) {
    if (id == SceneId::MENU) throw;
    ctx_.logger.error("The " + sceneName(id) + " scene could not open: " + e.what());
    sc_.reset();
    while (!objects_.empty()) removeAt(objects_.size() - 1);
    thisId = nextId = SceneId::MENU;
    createScene(SceneId::MENU);
  }
  tick = 0;
}

bool GameState::takesInput() const {
  if (!isArena(thisId) && sc_ && sc_->staticTicksSinceStart < kInputGuardTicks) return false;
  return thisId == nextId && !sceneRestart;
}

// ------------------------------------------------------------------------------------------- timing

double GameState::msPerDyntick() const { return icx::msPerDyntick(isArena(thisId), speed, warpSpeed); }

void GameState::slowdown(int ticks, int s) {
  if (speedSlowdownTime >= 0) return;
  speedSlowdownPrevious = speed;
  speedSlowdownTime = ticks;
  speed = std::max(s, 0);
}

void GameState::staticTick() {
  if (thisWaitTicks > 0) --thisWaitTicks;
  if (nextWaitTicks > 0) --nextWaitTicks;
  bool crossfade = ctx_.settings.video.crossfade && !isArena(thisId);
  if ((thisId != nextId || sceneRestart) && (nextWaitTicks <= 1 || !crossfade)) {
    if (nextId == SceneId::NONE) {
      if (run) {
        run = false;
        nextWaitTicks = 0;
        if (onQuit) onQuit();
        if (nextId != SceneId::NONE) run = true;
      }
      collectGarbage();
      return;
    }
    swapScene(nextId);
    crossfade = ctx_.settings.video.crossfade && !isArena(thisId);
    thisWaitTicks = crossfade ? kFadeTicks : 0;
    nextWaitTicks = 0;
  }
  menuCtrl.staticTick();
  for (auto& p : players) p.ctrl->staticTick();
  if (sc_) {
    ++sc_->staticTicksSinceStart;
    sc_->staticTick(paused);
  }
  for (GameObject* o : snapshot())
    if (o->alive) o->staticTick();
  collectGarbage();
}

void GameState::dynamicTick() {
  for (GameObject* o : snapshot()) o->snapshotPosition();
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
  if ((h > 0 || v > 0) && ctx_.settings.video.screenShake) {
    // A cosmetic offset of the picture; nothing in the fight depends on it.
    ctx_.drawList.moveTarget(int(std::trunc(core::sin(double(h)) * 5 * h / 15)),
                             int(std::trunc(core::sin(double(v)) * 5 * v / 15)));
  } else {
    ctx_.drawList.moveTarget(0, 0);
  }
  if ((h > 0 || v > 0) && ctx_.settings.keys.rumble) {
    const int m = std::max(h, v);
    for (auto& p : players) p.ctrl->rumble(m / 12.0, m * msPerDyntick());
  }
  for (auto& p : players) p.ctrl->dynamicTick();
  if (sc_) {
    if (!paused) sc_->tickTimer.run();
    sc_->dynamicTick(paused);
    if (takesInput()) sc_->inputPoll();
  }
  if (!paused) {
    for (size_t i = objects_.size(); i-- > 0;)
      if (objects_[i].obj->isFinished()) removeAt(i);
    std::vector<GameObject*> objs = snapshot();
    for (GameObject* o : objs)
      if (o->alive) o->dynamicTickAdvance();
    for (GameObject* o : objs)
      if (o->alive) o->move();
    for (size_t i = 0; i < objs.size(); ++i) {
      for (size_t j = i + 1; j < objs.size(); ++j) {
        GameObject* a = objs[i];
        GameObject* b = objs[j];
        if (!a->alive || !b->alive || !(a->layers & b->layers)) continue;
        if (mayCollide(a->group, b->group)) a->collide(*b);
      }
    }
    for (GameObject* o : objs)
      if (o->alive) o->dynamicTickApply();
    trackerTick(msPerDyntick());
    ++tick;
  }
  if (speedSlowdownTime == 0) speed = speedSlowdownPrevious;
  if (speedSlowdownTime >= 0) --speedSlowdownTime;
  ++intTick;
  collectGarbage();
}

// -------------------------------------------------------------------------------- palette and drawing

void GameState::paletteTransform() {
  for (GameObject* o : snapshot())
    if (o->alive) o->paletteTransformRegister(ctx_.vga);
  if (nextWaitTicks > 0 || thisWaitTicks > 0) {
    int d = 0;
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
  GameObject* robots[2] = {robot(0), robot(1)};
  auto isRobot = [&](const GameObject* o) { return o && (o == robots[0] || o == robots[1]); };
  dl.setTag(render::TAG_OBJECTS);
  for (const auto& e : objects_) {
    if (e.layer != 0 || isRobot(e.obj.get())) continue;
    if (e.obj->hudLayer) dl.setTag(render::TAG_HUD);
    e.obj->render(dl);
    if (e.obj->hudLayer) dl.setTag(render::TAG_OBJECTS);
  }
  for (const auto& e : objects_) e.obj->renderShadow(dl);
  dl.setTag(render::TAG_ROBOTS);
  for (GameObject* r : robots)
    if (r && !r->inFront()) r->render(dl);
  for (const auto& e : objects_)
    if (e.layer == 1 && !isRobot(e.obj.get())) e.obj->render(dl);
  for (GameObject* r : robots)
    if (r && r->inFront()) r->render(dl);
  for (const auto& e : objects_)
    if (e.layer == 2 && !isRobot(e.obj.get())) e.obj->render(dl);
  dl.setTag(render::TAG_HUD);
  if (sc_) sc_->renderOverlay(dl);
  dl.setTag(render::TAG_OBJECTS);
  if (thisId == SceneId::CREDITS) dl.setFramebufferOptions(render::kFramebufferPlainPalette);
}

// -------------------------------------------------------------------------------------------- sound

void GameState::playSound(int id, const SoundOptions& options) {
  if (id < 0 || id > 299 || silent || !ctx_.sound) return;
  auto voice = ctx_.sound->play(id, options);
  if (!voice) return;
  TrackedSound t;
  t.handle = voice->handle;
  t.soundId = id;
  t.duration = t.total = voice->lengthMs;
  t.panning = t.panStart = options.panning;
  t.panEnd = options.panningEnd;
  t.hasSweep = options.hasPanningSweep;
  t.follow = options.followObjectId;
  tracker.push_back(t);
}

void GameState::trackerTick(double ms) {
  for (auto& t : tracker) t.duration -= ms;
  tracker.erase(std::remove_if(tracker.begin(), tracker.end(), [](const TrackedSound& t) { return t.duration <= 0; }),
                tracker.end());
  for (auto& t : tracker) {
    int pan;
    if (GameObject* o = t.follow ? findObject(t.follow) : nullptr) {
      pan = int(std::trunc((o->px() - 160) * 100 / 160));
    } else if (t.hasSweep && t.total > 0) {
      pan = t.panStart + int(std::trunc((t.total - t.duration) * (t.panEnd - t.panStart) / t.total));
    } else {
      continue;
    }
    pan = std::clamp(pan, -100, 100);
    if (pan != t.panning) {
      t.panning = pan;
      if (ctx_.sound) ctx_.sound->setPanning(t.handle, pan);
    }
  }
}

// -------------------------------------------------------------------------------------------- input

std::vector<InputEvent> GameState::menuPoll(const MenuPollOptions& options) {
  menuCtrl.last = menuCtrl.current;
  menuCtrl.current = 0;
  std::vector<InputEvent> events;
  if (menuCtrl.queued) {
    events.push_back({"action", menuCtrl.queued, ControllerType::KEYBOARD});
    menuCtrl.current |= menuCtrl.queued;
    menuCtrl.queued = 0;
  }
  std::vector<std::pair<uint32_t, ControllerType>> held;
  const HeldInputs& input = ctx_.input;
  auto key = [&](std::initializer_list<const char*> codes, uint32_t bit) {
    for (const char* c : codes)
      if (input.held(c)) {
        held.emplace_back(bit, ControllerType::KEYBOARD);
        return;
      }
  };
  key({"ArrowRight", "Numpad6"}, action::RIGHT);
  key({"ArrowLeft", "Numpad4"}, action::LEFT);
  key({"ArrowUp", "Numpad8"}, action::UP);
  key({"ArrowDown", "Numpad2"}, action::DOWN);
  key({"Enter", "NumpadEnter"}, action::PUNCH);
  key({"ShiftRight", "Numpad0"}, action::KICK);
  key({"Escape"}, action::ESC);
  for (const PadState& p : ctx_.input.pads) {
    if (!p.connected) continue;
    auto pad = [&](uint32_t bit) { held.emplace_back(bit, ControllerType::GAMEPAD); };
    if (p.back) pad(action::ESC);
    if (p.start) pad(options.startIsEsc ? action::ESC : action::PUNCH);
    if (!options.playerScene) {
      if (p.up) pad(action::UP);
      if (p.down) pad(action::DOWN);
      if (p.left) pad(action::LEFT);
      if (p.right) pad(action::RIGHT);
      if (p.a) pad(action::PUNCH);
      if (p.x || p.y) pad(action::KICK);
      if (p.b) pad(action::ESC);
    }
  }
  ctx_.input.tapped.clear();
  for (auto& e : menuCtrl.filter(held)) events.push_back(e);
  return events;
}

void GameState::pointer(double x, double y, const std::string& kind, bool menuFrameDrawn) {
  bool used = sc_ && sc_->pointer(x, y, kind);
  if (used || !sc_ || !takesInput() || isArena(thisId)) return;
  if (kind == "rclick") menuCtrl.queued = action::ESC;
  else if (kind == "click" && !menuFrameDrawn) menuCtrl.queued = action::PUNCH;
}

bool GameState::keyEvent(const std::string& code, bool down) { return sc_ && sc_->keyEvent(code, down); }

void GameState::focusLost() {
  if (sc_) sc_->focusLost();
}

}  // namespace icx::game
