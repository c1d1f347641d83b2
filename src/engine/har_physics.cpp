// A robot's physics and per-tick upkeep: movement, landing, walls, the stun meter, pushing, the
// palette band, landing dust and the trail.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/numeric.h"
#include "engine/har.h"
#include "engine/hits.h"
#include "engine/spawn.h"
#include "engine/world.h"
#include "formats/palette_transform.h"

namespace icx::engine {

namespace {

// Gravity used instead of the robot's own once either robot has no health left (see bothAlive).
constexpr double kKnockOutGravity = 230.0 / 256;
// Cap on the downward speed per tick; e.g. 12.5 plus gravity 1.25 is cut to 13.
constexpr double kMaxFallSpeed = 13;
constexpr int kLandingSound = 56;
constexpr int kDustAnimation = 26;  // of the arena's BK file

// While this is true, harMove leaves the robot where the thrower puts it.
bool beingThrown(const GameObject& obj) { return obj.har && obj.har->throwDuration > 0; }
bool inStasis(const GameObject& obj) { return obj.har && obj.har->inStasisTicks > 0; }

// False when this robot or its enemy has no health left; a missing enemy counts as alive.
bool bothAlive(const GameObject& obj) {
  if (obj.har->health <= 0) return false;
  const GameObject* e = harEnemy(obj);
  return !e || e->har->health > 0;
}

void stop(GameObject& obj) { obj.setVel(0, 0); }

// Restarts the move as a loop at the robot's own stride.
void playLooping(GameObject& obj, int move) {
  harSetMove(obj, move, true);
  obj.setStride(obj.har->stride);
}

// Friction on the ground: 1 pixel per tick toward standing still.
double friction(double v) {
  // E.g. 3.5 becomes 2.5, while 0.4 and -0.7 become 0.
  if (v > 0) return v <= 1 ? 0 : v - 1;
  if (v < 0) return v >= -1 ? 0 : v + 1;
  return v;
}

// Walk-to: true when the robot arrived this tick (and nothing else moves it this tick).
bool walkToArrival(GameObject& obj) {
  Har& h = *obj.har;
  // Without a destination above 0 and a move to resume, no walk-to is running.
  if (h.walkDestination <= 0 || h.walkDoneAnim == 0) return false;
  const double dest = h.walkDestination;
  // Arrival means reaching or passing the destination in the facing direction; facing right, posX
  // 203 with destination 200 counts and snaps back to 200.
  const bool arrived = obj.direction > 0 ? obj.posX >= dest : obj.posX <= dest;
  if (!arrived) return false;
  obj.posX = dest;
  if (obj.animationState.shadowCornerHack) {  // started by `cf`: end facing the enemy
    obj.animationState.shadowCornerHack = false;
    if (GameObject* e = harEnemy(obj)) harFaceEnemy(obj, *e);
  }
  stop(obj);
  // Copied before the fields are cleared, because the resumed move may set a new walk-to.
  const int resume = h.walkDoneAnim, tick = h.walkDoneTick;
  h.walkDestination = -1;
  h.walkDoneAnim = 0;
  h.walkDoneTick = 0;
  harSetMove(obj, resume, false);
  if (h.walkDestination == -1) obj.setTickPos(tick);  // unless the resumed move walks again
  return true;
}

// Landing and standing on the ground (y at or below 190).
void onGround(GameObject& obj) {
  Har& h = *obj.har;
  obj.posY = kGroundY;
  // Touching the ground clears the list of repeat hits and the combo flag.
  h.rehits.clear();
  h.rehitCombo = false;
  // Read before any branch stops the robot, since stop zeroes velY.
  const bool falling = obj.velY > 0;
  GameObject* enemy = harEnemy(obj);

  // A CL tag has priority over the state branches: the landing continues into the move's nextMove
  // at stride 1.
  if (obj.frameIsSet(formats::CL)) {
    stop(obj);
    const formats::MoveRecord* current = h.afData ? h.afData->move(obj.animationId()) : nullptr;
    if (current && current->nextMove) harSetMove(obj, current->nextMove, false);
    obj.setStride(1);
  } else if ((h.state == STATE_SCRAP || h.state == STATE_DESTRUCTION) && falling) {
    stop(obj);
    harFinished(obj);
    landingDust(obj, true);
  } else if (h.state == STATE_VICTORY && falling) {
    stop(obj);
    playLooping(obj, kMoveStand);
    harEvent(obj, {.type = HarEventType::LAND});
    landingDust(obj, true);
  } else if (h.state == STATE_JUMPING && !(enemy && beingThrown(*enemy)) && !obj.frameIsSet(formats::CG)) {
    const int f = harHeldDirection(obj);
    if (f == 6) {
      h.state = STATE_WALKTO;
      playLooping(obj, kMoveWalk);
      harEvent(obj, {.type = HarEventType::WALK, .direction = 1});
    } else if (f == 4) {
      h.state = STATE_WALKFROM;
      playLooping(obj, kMoveWalk);
      harEvent(obj, {.type = HarEventType::WALK, .direction = -1});
    } else {
      h.state = STATE_STANDING;
      playLooping(obj, kMoveStand);
    }
    stop(obj);
    // The jump delay is set to 3 on landing.
    h.jumpDelay = 3;
    harEvent(obj, {.type = HarEventType::LAND});
    landingDust(obj, true);
  } else if (h.state == STATE_RECOIL) {
    if (obj.velY > 6) {  // a hard fall bounces once
      // The dust's power grows with the fall, e.g. velY 8 gives 24. The robot then rises at -3
      // with half its horizontal speed, and one robot id gets a shake of 15 rather than 5.
      landingDust(obj, false, 3 * obj.velY);
      obj.velY = -3;
      obj.velX /= 2;
      const bool heavy = h.id == kRobotDezu;
      obj.setCustomString(heavy ? "l40s4sp13zzN3-zzM100" : "l20s4sp13zzN3-zzM100");
      obj.spriteState.screenShakeVertical = heavy ? 15 : 5;
    }
    // A recoil past its fifth tick on sprite 12 is forced downward, so the check below lands it in
    // the same tick.
    if (obj.velY >= 0 && obj.playerCurrentTick() > 5 && obj.curSpriteId == 12 && !beingThrown(obj)) obj.velY = 1;
    if (obj.velY > 0) {
      stop(obj);
      harEvent(obj, {.type = HarEventType::LAND});
      harFinished(obj);
    }
  }

  // A scrap keeps its horizontal speed on the ground; every other state slows by friction.
  if (h.state != STATE_SCRAP) obj.velX = friction(obj.velX);
  // Walking is a position step; the walk animation only shows it.
  if (h.state == STATE_WALKTO) {
    if (enemy) harFaceEnemy(obj, *enemy);
    obj.posX += double(h.fwdSpeed) * obj.direction;
  } else if (h.state == STATE_WALKFROM) {
    if (enemy) harFaceEnemy(obj, *enemy);
    obj.posX -= double(h.backSpeed) * obj.direction;
  }
}

// The end of the stasis: `halt` follows the stasis counter while it runs down, like `haltTicks`.
void stasisCountdown(GameObject& obj) {
  Har& h = *obj.har;
  if (h.inStasisTicks <= 0) return;
  h.inStasisTicks -= 1;
  const bool frozen = h.inStasisTicks > 0;
  // halt stays at 1 until the counter's last tick, then drops to 0 together with the stasis
  // effect.
  obj.setHalt(frozen ? 1 : 0);
  if (frozen) {
    obj.addAnimationEffects(kFxStasis);
  } else {
    obj.delAnimationEffects(kFxStasis);
  }
}

// Clamps the robot to the walls and reports a wall contact, which this clamp or tag movement
// earlier in the tick can set. An AB tag skips all of it, and in the air the right limit is one
// pixel shorter.
void walls(GameObject& obj) {
  Har& h = *obj.har;
  if (obj.frameIsSet(formats::AB)) return;
  const double right = obj.isAirborne() ? kWallRight - 1 : kWallRight;
  double overshoot = 0;
  int side = 0;
  if (obj.posX < kWallLeft) {
    // The overshoot is positive past the left wall and negative past the right, e.g. two pixels
    // past the left wall gives 2; cornerPush gets this sign.
    overshoot = kWallLeft - obj.posX;
    obj.posX = kWallLeft;
    obj.wallCollision = true;
  } else if (obj.posX > right) {
    overshoot = right - obj.posX;
    obj.posX = right;
    side = 1;
    obj.wallCollision = true;
  } else if (obj.wallCollision) {  // set by tag movement this tick
    // A contact that the clamp did not cause takes its side from the screen half, with 1 for the
    // right half.
    side = obj.posX > 160 ? 1 : 0;
  }
  if (overshoot != 0 && (h.state == STATE_BLOCKSTUN || h.state == STATE_RECOIL))
    if (GameObject* enemy = harEnemy(obj)) cornerPush(obj, *enemy, overshoot);
  if (!obj.wallCollision) return;
  obj.wallCollision = false;
  const formats::MoveRecord* current = h.afData ? h.afData->move(obj.animationId()) : nullptr;
  // An AW frame with a nextMove turns the wall contact into that move; otherwise a HIT_WALL event
  // reports the side, 0 left and 1 right.
  if (obj.frameIsSet(formats::AW) && current && current->nextMove) {
    harSetMove(obj, current->nextMove, false);
    h.executingMove = 1;
  } else {
    obj.setPos(obj.posX, obj.posY);
    harEvent(obj, {.type = HarEventType::HIT_WALL, .wall = side});
  }
}

// Starts only when the frame sets one of the three phase lengths; it stores the reference palette,
// the player swap, the colour function and a total plus a remaining count for each phase.
void startPaletteFade(GameObject& obj) {
  using namespace formats;
  if (!obj.frameIsSet(PTR) && !obj.frameIsSet(PTD) && !obj.frameIsSet(PTP)) return;
  Har& h = *obj.har;
  h.pPalRef = obj.frameGet(PD);
  h.pHarSwitch = obj.frameIsSet(PE) ? 1 : 0;
  h.pFadeOutTicks = h.pFadeOutTicksLeft = obj.frameGet(PTR);
  h.pFadeInTicks = h.pFadeInTicksLeft = obj.frameGet(PTD);
  h.pSustainTicksLeft = obj.frameGet(PTP);
  h.pColorFn = obj.frameIsSet(PA) ? 1 : 0;
}

// True while any phase has ticks left; harDynamicTick keeps the palette transform installed for
// that long.
bool fading(const Har& h) { return h.pFadeInTicksLeft > 0 || h.pSustainTicksLeft > 0 || h.pFadeOutTicksLeft > 0; }

// The current sprite flattened to colour 1, as a one-frame animation that fades out.
std::shared_ptr<const formats::LoadedAnimation> trailSilhouette(GameObject& obj) {
  const formats::LoadedSprite* sprite = obj.currentSprite();
  if (!sprite || !sprite->surface) return nullptr;
  // One silhouette per animation and sprite pair, cached on the robot and reused for later ghosts.
  const int key = obj.animationId() * 256 + obj.curSpriteId;
  Har& h = *obj.har;
  if (auto it = h.trailCache.find(key); it != h.trailCache.end()) return it->second;
  auto flat = std::make_shared<formats::Surface>(*sprite->surface);
  for (uint8_t& px : flat->pixels) {
    // Every pixel that is not transparent becomes colour 1.
    if (int(px) != flat->transparentIndex) px = 1;
  }
  flat->source = {"generated", sprite->surface->source.key + "/trail"};
  auto ghost = std::make_shared<formats::LoadedAnimation>();
  const formats::LoadedAnimation* current = obj.animation();
  ghost->id = obj.animationId();
  ghost->startX = current ? current->startX : 0;
  ghost->startY = current ? current->startY : 0;
  // One tick at opacity 100; entering the next frame resets the ramp's start to 255, so it then
  // fades from 255 to 0 over 15 ticks.
  ghost->animationString = "bs100A1-bf0A15";
  ghost->sprites.push_back({0, sprite->posX, sprite->posY, std::move(flat)});
  h.trailCache.emplace(key, ghost);
  return ghost;
}

// Spawns a fading copy at the robot's position, facing the same way and using its sound table,
// into layer 0 of the world.
void addTrailGhost(GameObject& obj) {
  auto silhouette = trailSilhouette(obj);
  if (!silhouette) return;
  auto ghost = std::make_unique<GameObject>(obj.world(), obj.px(), obj.py());
  ghost->setAnimation(silhouette.get());
  ghost->onFree = [keep = silhouette](GameObject&) {};  // the silhouette lives as long as the ghost
  ghost->addAnimationEffects(kFxTrailGhost);
  ghost->direction = obj.direction;
  ghost->soundTranslationTable = obj.soundTranslationTable;
  ghost->hasSoundTable = obj.hasSoundTable;
  ghost->playerInitSpawned();
  obj.world().addObject(std::move(ghost), 0);
}

}  // namespace

// ----------------------------------------------------------------------------------------- physics

void harMove(GameObject& obj) {
  Har* h = obj.har.get();
  // A thrown robot or one in stasis is not moved here.
  if (!h || beingThrown(obj) || inStasis(obj)) return;
  obj.applyControllableVelocity(false, harHeldDirection(obj));
  obj.posX += obj.velX + obj.cvelX;
  obj.posY += obj.velY + obj.cvelY;
  // An arrival ends the tick's movement; the wall-hug flag and gravity wait for the next tick.
  if (walkToArrival(obj)) return;

  // Hugging means at or beyond either wall; with CW and D frames set there, rewinding the tag is
  // turned off.
  h->isWallhugging = obj.posX <= kWallLeft || obj.posX >= kWallRight ? 1 : 0;
  if (h->isWallhugging && obj.frameIsSet(formats::CW) && obj.frameIsSet(formats::D)) obj.disableRewindTag(true);

  // y grows downward, so at or past kGroundY the robot is on or in the ground.
  if (obj.posY >= kGroundY) {
    onGround(obj);
  } else {
    obj.velY += bothAlive(obj) ? obj.gravity : kKnockOutGravity;
    obj.velY = std::min(obj.velY, kMaxFallSpeed);
  }
}

// Per-tick upkeep, run alongside harMove: counters, stun, stasis, throw time, walls, fades, locks
// and trail.
void harDynamicTick(GameObject& obj) {
  Har* h = obj.har.get();
  if (!h) return;
  // The palette transform stays installed only while the arena light or a fade needs it.
  if (obj.hasEffect(kFxArenaLight) || fading(*h)) {
    if (!obj.paletteTransform) obj.paletteTransform = harPaletteTransform;
  } else {
    obj.paletteTransform = nullptr;
  }

  // The button windows and the fade phases count down and stop at 0.
  for (int* counter : {&h->punchValid, &h->kickValid, &h->pFadeInTicksLeft, &h->pSustainTicksLeft,
                       &h->pFadeOutTicksLeft}) {
    if (*counter > 0) *counter -= 1;
  }

  if (!inStasis(obj) && !beingThrown(obj)) enduranceDecay(obj);

  stasisCountdown(obj);
  // isGrabbed reflects the throw time before this tick's decrement; the tick it reaches 0,
  // harThrowEnds runs.
  h->isGrabbed = h->throwDuration > 0 ? 1 : 0;
  if (h->throwDuration > 0) {
    h->throwDuration -= 1;
    if (h->throwDuration == 0) harThrowEnds(obj);
  }

  if (obj.frameIsSet(formats::AA)) h->airAttacked = 0;

  walls(obj);

  const bool b1 = obj.frameIsSet(formats::B1), b2 = obj.frameIsSet(formats::B2);
  // The fire-pit hook runs only when the world sets one.
  if ((b1 || b2) && obj.world().hooks.firePit) obj.world().hooks.firePit(obj, b1, b2);

  startPaletteFade(obj);

  const bool onGround = !obj.isAirborne();
  // Wall damage turns into recoil once the robot is on the ground.
  if (h->state == STATE_WALLDAMAGE && onGround) h->state = STATE_RECOIL;
  if (onGround && h->airAttacked) {
    harEvent(obj, {.type = HarEventType::AIR_ATTACK_DONE});
    h->airAttacked = 0;
  }

  // A lock set to n ticks holds for n ticks.
  for (auto it = h->disabledAnimations.begin(); it != h->disabledAnimations.end();) {
    // E.g. a lock set to 2 drops to 1 on the first tick and is erased on the second.
    if (it->second <= 1) {
      it = h->disabledAnimations.erase(it);
    } else {
      it->second -= 1;
      ++it;
    }
  }

  // A ghost every second tick of the robot's age.
  if (obj.hasEffect(kFxTrail) && obj.age % 2 == 0) addTrailGhost(obj);
}

// --------------------------------------------------------------------------------------- stun meter

void addStun(GameObject& obj, int s) {
  Har* h = obj.har.get();
  if (!h) return;
  // While the meter is negative nothing is added; a stunned robot's meter is set to 0, which lets
  // enduranceDecay end the stun on its next run.
  if (h->endurance < 0) {
    if (h->state == STATE_STUNNED) h->endurance = 0;
    return;
  }
  // An airborne recoil halves the stun: s = 7 gives (2*3+12)*256 = 4608, while on the ground it
  // gives (14+12)*256 = 6656.
  if (h->state == STATE_RECOIL && obj.isAirborne()) s = s / 2;  // truncates toward zero
  h->endurance += (2 * s + 12) * 256;
}

void enduranceDecay(GameObject& obj) {
  Har* h = obj.har.get();
  if (!h) return;
  // At zero health the meter sits just under its maximum.
  if (h->health <= 0) {
    h->endurance = h->enduranceMax - 2;
    return;
  }
  if (h->endurance < h->enduranceMax) {
    const int anim = obj.animationId();
    if (h->endurance <= 0) {
      // An empty or negative meter recovers only while the stunned animation plays.
      if (anim == kMoveStunned) h->endurance += core::jsTrunc(1.4 * h->stunFactor);
    } else {
      // E.g. healthMax 200, health 100, stunFactor 100 and a half-full meter give x = 50, and
      // standing drains (111.1 + 100) / 200 * 50 + 18 = 70.8, truncated to 70.
      const double x = double(h->stunFactor) * h->endurance / h->enduranceMax;
      const double H = h->healthMax, health = h->health;
      double drain = 0;  // attack animations (15 and up) never drain the meter
      if (anim == kMoveStand || anim == kMoveCrouch || anim == kMoveVictory) {
        drain = (5 * H / 9 + health) / H * x + 18;
      } else if (anim == kMoveCrouchBlock || anim == kMoveStandBlock) {
        drain = (25 * H / 27 + health) / H * x + 27;
      } else if (anim == kMoveJump) {
        drain = (25 * H / 81 + health) / H * x + 18;
      } else if (anim < kMoveFirstAttack) {
        drain = (5 * H / 27 + health) / H * x + 18;
      }
      h->endurance = std::max(0, h->endurance - core::jsTrunc(drain));
    }
  }
  if (h->state != STATE_STUNNED) return;
  // The 8-bit timer wraps at 256; debris falls every tenth tick, 60 pixels above the feet.
  h->stunTimer = uint8_t(h->stunTimer + 1);
  if (h->stunTimer % 10 == 0) spawnDebris(obj, obj.posX, obj.posY - 60, 5, 0);
  // A meter back at 0 or above ends the stun: the robot stands again and the meter is zeroed.
  if (h->endurance >= 0) {
    h->endurance = 0;
    h->state = STATE_STANDING;
    harSetMove(obj, kMoveStand, true);
  }
}

// ---------------------------------------------------------------------------------------- pushing

void pushPlayers(World& world) {
  GameObject* a = world.robot(0);
  GameObject* b = world.robot(1);
  if (!a || !b || !a->har || !b->har) return;
  // Pushing needs at least one robot on the ground, both alive and neither being thrown.
  if (a->posY != kGroundY && b->posY != kGroundY) return;
  if (a->har->health <= 0 || b->har->health <= 0) return;
  if (beingThrown(*a) || beingThrown(*b)) return;
  // The higher robot's height: one 55 or more pixels above the other passes over it.
  const int height = b->posY < a->posY ? b->har->height : a->har->height;
  // Each step moves each robot one pixel apart, clamped at the walls, until they are 30 apart or
  // far enough apart vertically; e.g. x 100 and 110 need 10 steps to reach 90 and 120. At most 400
  // steps run.
  for (int step = 0; step < 400; ++step) {
    if (std::abs(a->px() - b->px()) >= 30 || std::abs(a->py() - b->py()) >= height) break;
    // On equal x player 1's robot moves right.
    GameObject& left = b->px() <= a->px() ? *b : *a;
    GameObject& right = &left == a ? *b : *a;
    left.posX = std::clamp(left.posX - 1, kWallLeft, kWallRight);
    right.posX = std::clamp(right.posX + 1, kWallLeft, kWallRight);
  }
}

// ------------------------------------------------------------------------------------ presentation

void landingDust(GameObject& obj, bool withSound, double power) {
  World& world = obj.world();
  const int playerId = obj.har ? obj.har->playerId : 0;
  world.impacts.send({.type = ImpactEvent::LANDING,
                      .x = obj.posX,
                      .y = obj.posY,
                      .power = power,
                      .playerId = playerId,
                      .sceneId = world.sceneId});
  const int count = 1 + int(world.presentation.integer(2));
  for (int i = 0; i < count; ++i) {
    // Each piece is offset at random around the spot, and each later piece is shifted a further 10
    // pixels right.
    const int dx = int(world.presentation.integer(20)) - 10 + 10 * i;
    // Without a BK file no dust objects are made; the impact event has already gone out.
    if (!world.bk) continue;
    if (auto dust = makeSceneObject(world, *world.bk, kDustAnimation, obj.posX + dx, obj.posY)) {
      world.addObject(std::move(dust), 1);
    }
  }
  if (withSound) {
    SoundOptions options;
    options.volume = 38;
    // Panning follows the screen position: x 160 is centred, 320 is 100 and 0 is -100, clamped.
    options.panning = std::clamp(core::jsTrunc((obj.posX - 160) * 100 / 160), -100, 100);
    world.playSound(kLandingSound, options);
  }
}

void harPaletteTransform(GameObject& obj, formats::Palette& palette) {
  const Har* h = obj.har.get();
  if (!h) return;
  // Each player owns 48 entries from index 1, so player 0 gets 1 to 48 and player 1 gets 49 to 96;
  // pHarSwitch swaps them.
  const int start = 48 * (h->playerId ^ h->pHarSwitch) + 1, end = start + 47;
  if (obj.hasEffect(kFxArenaLight)) {
    // Dark away from the centre and high in the air, bright near the middle of the floor.
    const double r = std::fabs(160 - obj.posX), height = kGroundY - obj.posY;
    // On the ground at x 160, a is 50, so the band lightens toward 212 by 200; at x 40 on the
    // ground, a is -10, so it darkens toward 4 by 40. a never goes below -41.
    const int a = std::max(-41, core::jsTrunc((160 - r - height) / 2) - 30);
    formats::lightToward(palette, a < 1 ? 4 : 212, start, end, 4 * std::abs(a));
  }
  double amount = -1;
  if (h->pFadeInTicksLeft > 0 && h->pFadeInTicks > 0) {
    // The fade-in ramps up as its ticks run out, e.g. 5 of 10 left gives 127.5 and then level 127;
    // sustain holds 255, and the fade-out ramps back down.
    amount = (1 - double(h->pFadeInTicksLeft) / h->pFadeInTicks) * 255;
  } else if (h->pSustainTicksLeft > 0) {
    amount = 255;
  } else if (h->pFadeOutTicksLeft > 0 && h->pFadeOutTicks > 0) {
    amount = double(h->pFadeOutTicksLeft) / h->pFadeOutTicks * 255;
  }
  if (amount < 0) return;
  const int level = std::clamp(core::jsTrunc(amount), 0, 255);
  if (h->pColorFn) {
    formats::tintByBrightness(palette, h->pPalRef, start, end, level);
  } else {
    formats::blendToward(palette, h->pPalRef, start, end, level);
  }
}

}  // namespace icx::engine
