/*
 * Keeps the scene's objects in one insertion-ordered list of entries, each with a draw layer
 * clamped to 0 … 2 and singleton and persistent flags. Every removal goes through `removeAt`,
 * which marks the object dead and frees it at once but parks it in the graveyard until
 * `collectGarbage`, so pointers held by a loop that is still running stay valid. `tickObjects`
 * first drops finished objects, then runs the advance, move, collision and apply passes over
 * pointer snapshots. `render` finds the two robots through `robotIds` and draws them between the
 * layers.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/har.h"

namespace icx::engine {

// The presentation generator starts elsewhere in the sequence than the match generator, so that
// cosmetics never mirror the draws of a fight.
World::World(assets::AssetStore& assets, uint32_t seed) : rand(seed), presentation(~seed), impacts(assets.logger()), assets_(&assets) {}

// Each object still in the list is marked dead and freed, so its `onFree` runs, before the entries
// destroy it; graveyard objects were already freed when they were removed.
World::~World() {
  for (auto& e : entries_) {
    e.obj->alive = false;
    e.obj->free();
  }
}

const formats::AnimationScript* World::script(std::string_view text) {
  try {
    return &assets_->animationScript(text);
  } catch (const std::exception&) {
    return nullptr;  // an unreadable string plays as no animation
  }
}

// ------------------------------------------------------------------------------------------ objects

std::vector<GameObject*> World::snapshot() const {
  std::vector<GameObject*> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.obj.get());
  return out;
}

// Only singleton entries block a singleton, so a plain object playing the same animation does not.
// A rejected object returns before `lastObjectId_` moves, which keeps ids consecutive.
bool World::addObject(std::unique_ptr<GameObject> obj, int layer, bool singleton, bool persistent) {
  if (!obj) return false;
  if (singleton) {
    const int anim = obj->animationId();
    for (const auto& e : entries_)
      if (e.singleton && e.obj->animationId() == anim) return false;
  }
  obj->id_ = ++lastObjectId_;
  entries_.push_back({std::move(obj), std::clamp(layer, 0, 2), singleton, persistent});
  return true;
}

GameObject* World::findObject(int id) {
  // Id 0 means no object, as in an unset `robotIds` slot, so it never matches.
  if (id == 0) return nullptr;
  for (auto& e : entries_)
    if (e.obj->id() == id) return e.obj.get();
  return nullptr;
}

std::vector<GameObject*> World::findObjects(const std::function<bool(const GameObject&)>& pred) {
  std::vector<GameObject*> out;
  for (auto& e : entries_)
    if (pred(*e.obj)) out.push_back(e.obj.get());
  return out;
}

// Erasing shifts the later entries down one place, so callers that walk the list by index must not
// advance after a removal.
void World::removeAt(size_t i) {
  std::unique_ptr<GameObject> obj = std::move(entries_[i].obj);
  entries_.erase(entries_.begin() + std::ptrdiff_t(i));
  obj->alive = false;
  obj->free();
  graveyard_.push_back(std::move(obj));  // destroyed after the tick: loops may still hold it
}

// Removes only the first match, so a second object playing the same animation stays.
void World::delAnimation(int animId) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].obj->animationId() == animId) {
      removeAt(i);
      return;
    }
  }
}

void World::delObject(GameObject* obj) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].obj.get() == obj) {
      removeAt(i);
      return;
    }
  }
}

void World::clearObjects(int groupMask) {
  // onFree may remove further objects, so the index is checked against the list as it is now.
  for (size_t i = 0; i < entries_.size();) {
    // Removes each object whose group shares any bit with the mask. With kGroupScrap |
    // kGroupHazard, a scrap object and a hazard object both go.
    if (entries_[i].obj->group & groupMask) removeAt(i);
    else ++i;
  }
}

void World::clearScene() {
  for (size_t i = 0; i < entries_.size();) {
    if (!entries_[i].persistent) removeAt(i);
    else ++i;
  }
}

std::vector<GameObject*> World::getProjectiles() {
  return findObjects([](const GameObject& o) { return (o.layers & kLayerProjectile) != 0; });
}

bool World::harsAreAlive() {
  const GameObject* a = robot(0);
  const GameObject* b = robot(1);
  return a && b && a->har && b->har && a->har->health > 0 && b->har->health > 0;
}

// -------------------------------------------------------------------------------------------- ticks

void World::snapshotPositions() {
  for (GameObject* o : snapshot()) o->snapshotPosition();
}

void World::tickObjects() {
  for (size_t i = 0; i < entries_.size();) {
    if (entries_[i].obj->isFinished()) removeAt(i);
    else ++i;
  }
  // Each pass takes its own copy of the list: an object added during one pass first takes part in
  // the next, and one removed is skipped by the rest of the pass.
  for (GameObject* o : snapshot())
    if (o->alive) o->dynamicTickAdvance();
  for (GameObject* o : snapshot())
    if (o->alive) o->move();
  const std::vector<GameObject*> objs = snapshot();
  // Each unordered pair is tried once, and the earlier object in the list gets `collide`. For a,
  // b, c the order is a>b, a>c, b>c.
  for (size_t i = 0; i < objs.size(); ++i) {
    for (size_t j = i + 1; j < objs.size(); ++j) {
      GameObject* a = objs[i];
      GameObject* b = objs[j];
      // If `a` dies during its own row, the rest of that row stops. A dead `b` is only skipped,
      // and the row goes on.
      if (!a->alive) break;
      if (!b->alive || !(a->layers & b->layers) || !mayCollide(a->group, b->group)) continue;
      a->collide(*b);
    }
  }
  for (GameObject* o : snapshot())
    if (o->alive) o->dynamicTickApply();
  ++tick;
}

void World::staticTick() {
  for (GameObject* o : snapshot())
    if (o->alive) o->staticTick();
}

// ----------------------------------------------------------------------------------------- requests

void World::playSound(int id, const SoundOptions& options) {
  // Ids outside 0 … kLastSoundId never reach the hook, and nothing plays when no hook is set.
  if (id < 0 || id > kLastSoundId) return;
  if (hooks.playSound) hooks.playSound(id, options);
}

// ------------------------------------------------------------------------------------------ drawing

void World::render(render::DrawList& dl, double alpha) const {
  const GameObject* robots[2] = {nullptr, nullptr};
  for (const auto& e : entries_)
    for (size_t p = 0; p < 2; ++p)
      if (robotIds[p] != 0 && e.obj->id() == robotIds[p]) robots[p] = e.obj.get();
  auto isRobot = [&](const GameObject* o) { return o == robots[0] || o == robots[1]; };
  // HUD-layer objects carry the overlay tag; the pass's own tag is set again after each.
  auto draw = [&](const GameObject& o, render::DrawTag passTag) {
    if (o.hudLayer) dl.setTag(render::TAG_HUD);
    o.render(dl, alpha);
    if (o.hudLayer) dl.setTag(passTag);
  };
  auto layer = [&](int n, render::DrawTag passTag) {
    for (const auto& e : entries_)
      if (e.layer == n && !isRobot(e.obj.get())) draw(*e.obj, passTag);
  };
  // `harDrawnInFront` picks the side of layer 1 on which a robot is drawn; a robot's own entry
  // layer is ignored.
  auto robotsInFront = [&](bool front) {
    for (const GameObject* r : robots)
      if (r && harDrawnInFront(*r) == front) draw(*r, render::TAG_ROBOTS);
  };
  dl.setTag(render::TAG_OBJECTS);
  layer(0, render::TAG_OBJECTS);
  // Every entry's shadow comes after all of layer 0 and before any robot, robots included.
  for (const auto& e : entries_) e.obj->renderShadow(dl, alpha);
  dl.setTag(render::TAG_ROBOTS);
  robotsInFront(false);
  layer(1, render::TAG_ROBOTS);
  robotsInFront(true);
  layer(2, render::TAG_ROBOTS);
}

void World::paletteTransformRegister(render::VgaState& vga) const {
  for (const auto& e : entries_) e.obj->paletteTransformRegister(vga);
}

}  // namespace icx::engine
