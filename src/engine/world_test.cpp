// The world: the order of a tick's passes over snapshots of the list, collision pairing, removal
// during a tick, singletons and lookups, the drawing order.
#include "engine/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "platform/log.h"

namespace icx::engine {
namespace {

// Writes into a log when it is destroyed: objects capture one in a callback, so the log shows when
// the world destroys them.
struct Sentinel {
  Sentinel(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  ~Sentinel() { log.push_back(name + ".destroyed"); }
  std::string name;
  std::vector<std::string>& log;
};

struct Rig {
  // Before the world: its objects play these and write into the log until they are destroyed.
  std::vector<std::unique_ptr<formats::LoadedAnimation>> animations;
  std::vector<std::string> log;
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  World world{assets, 7};

  // A one-sprite animation whose sprite is a 4 × 4 picture of colour `colour`.
  const formats::LoadedAnimation* animation(int id, uint8_t colour = 1) {
    auto a = std::make_unique<formats::LoadedAnimation>();
    a->id = id;
    a->animationString = "A100";
    a->sprites.push_back({0, 0, 0, std::make_shared<formats::Surface>(4, 4, colour)});
    animations.push_back(std::move(a));
    return animations.back().get();
  }

  // An object that writes its move, collisions, apply and free into the log. Its move lists the
  // ages of every object in the list, which the advance pass counts up.
  GameObject* add(const std::string& name, int group = kGroupScenery, uint32_t layers = kLayerScenery, int layer = 0,
                  int anim = 1) {
    auto o = std::make_unique<GameObject>(world, 0, 0);
    o->setAnimation(animation(anim, uint8_t(name[0])));
    o->setRepeat(true);
    o->group = group;
    o->layers = layers;
    auto sentinel = std::make_shared<Sentinel>(name, log);
    o->onMove = [this, name](GameObject&) {
      std::string ages;
      for (const auto& e : world.entries()) ages += std::to_string(e.obj->age);
      log.push_back(name + ".move " + ages);
    };
    o->onCollide = [this, name](GameObject&, GameObject& other) { log.push_back(name + ">" + nameOf(other)); };
    o->onDynamicTick = [this, name](GameObject&) { log.push_back(name + ".apply"); };
    o->onFree = [this, name, sentinel](GameObject&) { log.push_back(name + ".free"); };
    names.emplace_back(o.get(), name);
    GameObject* p = o.get();
    world.addObject(std::move(o), layer);
    return p;
  }
  std::string nameOf(const GameObject& o) const {
    for (const auto& [p, n] : names)
      if (p == &o) return n;
    return "?";
  }
  void tick() {
    world.tickObjects();
    world.collectGarbage();
  }
  std::vector<std::pair<const GameObject*, std::string>> names;
};

TEST(World, ATickAdvancesMovesCollidesAndAppliesEachOverItsOwnSnapshot) {
  Rig rig;
  GameObject* a = rig.add("a");
  rig.add("b");
  GameObject* c = rig.add("c");
  GameObject* f = rig.add("f");
  f->setFinished(true);  // leaves before anything runs
  // During the move pass a adds d and removes c: d is not moved this tick but collides and applies;
  // c is freed at once, skipped by the rest of the tick and destroyed after it.
  a->onMove = [&](GameObject&) {
    rig.log.push_back("a.move");
    rig.add("d");
    rig.world.delObject(c);
  };
  rig.tick();
  EXPECT_EQ(rig.log, (std::vector<std::string>{"f.free", "a.move", "c.free", "b.move 110", "a>b", "a>d", "b>d",
                                               "a.apply", "b.apply", "d.apply", "f.destroyed", "c.destroyed"}));
  EXPECT_EQ(rig.world.tick, 1);
  rig.log.clear();
  a->onMove = nullptr;
  rig.tick();  // d takes part in every pass now
  EXPECT_EQ(rig.log, (std::vector<std::string>{"b.move 221", "d.move 221", "a>b", "a>d", "b>d", "a.apply", "b.apply",
                                               "d.apply"}));
  EXPECT_EQ(rig.world.objectCount(), 3);
  EXPECT_EQ(rig.world.tick, 2);
}

TEST(World, CollisionPairsFollowLayersAndGroups) {
  Rig rig;
  struct Made {
    const char* name;
    int group;
    uint32_t layers;
  } made[] = {{"a", 0, 1}, {"b", 0, 1}, {"c", 2, 1}, {"d", 2, 1}, {"e", 1, 2}, {"f", 3, 2}, {"g", 0, 3}};
  for (const auto& s : made) rig.add(s.name, s.group, s.layers);
  rig.tick();
  std::vector<std::string> pairs;
  for (const auto& l : rig.log)
    if (l.find('>') != std::string::npos) pairs.push_back(l);
  // Same group 0: none; groups differ: yes; both 2: yes; group 1 pairs with anything sharing a layer.
  EXPECT_EQ(pairs, (std::vector<std::string>{"a>c", "a>d", "b>c", "b>d", "c>d", "c>g", "d>g", "e>f", "e>g", "f>g"}));
}

TEST(World, CollisionsStopForAnObjectRemovedByOne) {
  Rig rig;
  GameObject* a = rig.add("a");
  GameObject* b = rig.add("b");
  rig.add("c");
  a->onCollide = [&](GameObject&, GameObject& other) {
    rig.log.push_back("a>" + rig.nameOf(other));
    rig.world.delObject(b);
  };
  rig.tick();
  std::vector<std::string> pairs;
  for (const auto& l : rig.log)
    if (l.find('>') != std::string::npos) pairs.push_back(l);
  EXPECT_EQ(pairs, (std::vector<std::string>{"a>b", "a>c"}));
}

TEST(World, SingletonsIdsLookupsAndClearing) {
  Rig rig;
  auto make = [&](int anim) {
    auto o = std::make_unique<GameObject>(rig.world, 0, 0);
    o->setAnimation(rig.animation(anim));
    return o;
  };
  EXPECT_TRUE(rig.world.addObject(make(4), 0, true));
  EXPECT_FALSE(rig.world.addObject(make(4), 0, true));  // no id used up
  EXPECT_TRUE(rig.world.addObject(make(4), 0, false));
  EXPECT_TRUE(rig.world.addObject(make(5), 0, true, /*persistent=*/true));
  std::vector<int> ids;
  for (const auto& e : rig.world.entries()) ids.push_back(e.obj->id());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rig.world.findObject(0), nullptr);
  EXPECT_EQ(rig.world.findObject(3)->animationId(), 5);
  rig.world.delAnimation(4);
  EXPECT_EQ(rig.world.objectCount(), 2);
  EXPECT_TRUE(rig.world.addObject(make(4), 0, true));  // the singleton left
  EXPECT_EQ(rig.world.entries().back().obj->id(), 4);

  rig.world.findObject(2)->group = kGroupScrap;
  rig.world.clearObjects(kGroupScrap | kGroupHazard);
  EXPECT_EQ(rig.world.objectCount(), 2);
  rig.world.clearScene();  // the persistent one stays
  ASSERT_EQ(rig.world.objectCount(), 1);
  EXPECT_EQ(rig.world.entries()[0].obj->id(), 3);
}

TEST(World, SoundRequestsOutsideTheTableAreDropped) {
  Rig rig;
  std::vector<int> played;
  rig.world.hooks.playSound = [&](int id, const SoundOptions&) { played.push_back(id); };
  for (int id : {-1, 0, 299, 300}) rig.world.playSound(id, {});
  EXPECT_EQ(played, (std::vector<int>{0, 299}));
}

TEST(World, DrawsLayerZeroShadowsRobotsAndLayersInOrder) {
  Rig rig;
  // Letters are the pictures' colours; robots are r (behind) and s (in front while it attacks).
  auto add = [&](const char* name, int layer, bool hud = false) {
    GameObject* o = rig.add(name, kGroupScenery, kLayerScenery, layer);
    o->hudLayer = hud;
    o->castShadow = name[0] == 'a' || name[0] == 'r';
    o->dynamicTickAdvance();  // shows its sprite
    return o;
  };
  add("a", 0);
  GameObject* r = add("r", 1);
  add("h", 0, true);
  add("m", 1);
  add("u", 2, true);
  GameObject* s = add("s", 0);
  add("t", 2);
  for (GameObject* robot : {r, s}) {
    robot->har = std::make_unique<Har>();
    robot->group = kGroupRobot;
  }
  rig.world.robotIds = {r->id(), s->id()};
  auto frame = [&] {
    render::DrawList dl;
    dl.begin();
    dl.setTag(render::TAG_MENUS);
    rig.world.render(dl);
    std::string out;
    for (int i = 0; i < dl.count(); ++i) {
      const auto& c = dl.cmd(i);
      out += std::string(1, char(c.surf->pixels[0])) + (c.mode == render::BlendMode::SHADOW ? "~" : "") +
             std::to_string(c.tag) + " ";
    }
    return out;
  };
  // Robots draw in their own passes whatever their draw layer; HUD objects keep the overlay tag.
  EXPECT_EQ(frame(), "a0 h3 a~0 r~0 r2 s2 m2 u3 t2 ");
  s->har->executingMove = 20;
  EXPECT_EQ(frame(), "a0 h3 a~0 r~0 r2 m2 s2 u3 t2 ");
  r->har->state = STATE_DEFEAT;
  EXPECT_EQ(frame(), "a0 h3 a~0 r~0 m2 r2 s2 u3 t2 ");
}

// Listeners run in the order they joined; one that throws is logged and the others still hear the
// event; a suppressed list (a replay seeking) sends nothing; a removed listener hears no more.
TEST(ImpactListeners, OrderFailuresSuppressionAndRemoval) {
  platform::MemoryLogger logger;
  ImpactListeners listeners(logger);
  std::string log;
  const int a = listeners.add([&](const ImpactEvent& e) { log += "a" + std::to_string(int(e.type)) + " "; });
  listeners.add([&](const ImpactEvent&) { throw std::runtime_error("boom"); });
  listeners.add([&](const ImpactEvent&) { throw 7; });
  listeners.add([&](const ImpactEvent& e) { log += "d" + std::to_string(e.playerId) + " "; });

  listeners.send({.type = ImpactEvent::HIT, .playerId = 1});
  EXPECT_EQ(log, "a1 d1 ");
  ASSERT_EQ(logger.entries.size(), 2u);
  EXPECT_EQ(logger.entries[0].text, "[engine] impact listener failed: boom");
  EXPECT_EQ(logger.entries[1].text, "[engine] impact listener failed: unknown error");

  listeners.suppressed = true;
  listeners.send({.type = ImpactEvent::KO});
  EXPECT_EQ(log, "a1 d1 ");

  listeners.suppressed = false;
  listeners.remove(a);
  listeners.send({.type = ImpactEvent::BLOCK, .playerId = 0});
  EXPECT_EQ(log, "a1 d1 d0 ");
}

}  // namespace
}  // namespace icx::engine
