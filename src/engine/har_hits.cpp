/*
 * Settles what happens when the world reports a collision between a robot and another object.
 * `harCollide` sends a projectile to `projectileHitHar`, a hazard to `hazardHitHar` and the other
 * robot to `harHitHar`. Each path first looks for contact with `pixelHit`, then either blocks
 * (`harBlockStun`, chip damage, push-back) or hits (`harTakeDamage`, which gets damage and stun
 * from `moveDamage`, applies them and sets the reaction string). The Har record holds the shared
 * state: `damageDone`/`damageReceived` allow one hit per window, `rehits`/`rehitCombo` limit
 * juggles, and `throwDuration` holds a thrown robot's damage back until `harThrowEnds`.
 * `cornerPush` and `wallSlam` deal with robots driven into a wall.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "core/numeric.h"
#include "engine/har.h"
#include "engine/hits.h"
#include "engine/spawn.h"
#include "engine/world.h"

namespace icx::engine {

using formats::AnimTag;
using formats::MoveRecord;

namespace {

constexpr int kBlockSparkSound = 3;
constexpr int kWallSlamSound = 36;
constexpr int kStrictPixelLimit = 96;  // robot palette bands: indices 0 … 95
// The launch of an `ai` hit, and the endings a reaction string gets.
constexpr const char* kLaunchString = "A1-s01l50B2-C2-L5-M400";
constexpr const char* kAirFallLimp = "-L3-M5000";
constexpr const char* kAirFall = "-L2-M5-L2";
constexpr const char* kKnockDown = "-x-20ox-20L1-ox-20L2-x-20zzs4l25sp13M1-zzM2";
constexpr const char* kWallSlamString = "hQ1-hQ7-x-3Q5-x-2L5-x-2M900";
constexpr const char* kWallFlashString = "brwA1-brwB1-brwD1-brwE0-brwD4-brwC2-brwB2-brwA2";
constexpr int kWallHitAnimation = 20;  // + side, of the arena's file
constexpr int kWallSlamDust = 22;
constexpr int kWallDebris = 24;  // or 25
// Length of each slow-down step handed to the world's slowDown hook; a knock-out passes the number
// of steps.
constexpr int kSlowDownTicks = 12;

// Precondition: `obj.har` is set; only robot paths call this.
Har& harOf(GameObject& obj) { return *obj.har; }

bool inStasis(const GameObject& obj) { return obj.har && obj.har->inStasisTicks > 0; }
bool beingThrown(const GameObject& obj) { return obj.har && obj.har->throwDuration > 0; }

// The move record of the current animation id, read from the robot's or projectile's own run-time
// file; null for any other object or for an id the file has no record of.
const MoveRecord* currentMove(const GameObject& obj) {
  const formats::AfFile* af = obj.har ? obj.har->afData.get() : obj.projectile ? obj.projectile->afData.get() : nullptr;
  return af ? af->move(obj.animationId()) : nullptr;
}

// Relies on the state order: VICTORY and everything after it, plus getting up, can't be hit by
// robots.
bool unhittableState(int state) {
  return state == STATE_WALLDAMAGE || state == STATE_STANDING_UP || state >= STATE_VICTORY;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The robot a projectile belongs to (null once it has left).
GameObject* ownerOf(GameObject& projectile) {
  // Null when the object is not a projectile, or when its parent is gone or is no longer a robot.
  if (!projectile.projectile) return nullptr;
  GameObject* o = projectile.world().findObject(projectile.projectile->parentId);
  return o && o->har ? o : nullptr;
}

// Without a hit point the impact goes midway between the two objects, 50 above the target's feet:
// attacker at x 100 and target at x 140, y 190, give (120, 140). An attacker with direction 0
// takes the opposite of the target's facing.
void sendImpact(GameObject& attacker, GameObject& target, ImpactEvent::Type type, std::optional<HitPoint> point,
                double power) {
  World& w = target.world();
  ImpactEvent e{.type = type, .power = power, .playerId = target.har ? target.har->playerId : 0, .sceneId = w.sceneId};
  if (point) {
    e.x = point->x;
    e.y = point->y;
  } else {
    e.x = (attacker.posX + target.posX) / 2;
    e.y = target.posY - 50;
  }
  e.dir = attacker.direction != 0 ? attacker.direction : -target.direction;
  w.impacts.send(e);
}

// KO when this hit took the health from above 0 to 0 or below.
ImpactEvent::Type koOr(ImpactEvent::Type type, int healthBefore, int healthAfter) {
  // Before 5, after -3 gives KO; before 0, after -3 keeps the type, so a robot already down isn't
  // knocked out a second time.
  return healthBefore > 0 && healthAfter <= 0 ? ImpactEvent::KO : type;
}

// Pushes the blocker against its facing. A block stun of 27 gives 20/27*27+1 = 21; a stun of 0 or
// 1 counts as 2, giving about 2.48.
void pushedBackByBlock(GameObject& victim, int blockStun) {
  const double b = blockStun <= 1 ? 2 : blockStun;
  victim.velX = -victim.direction * (20.0 / 27 * b + 1);
}

void knockOutPresentation(World& w, int slowSteps) {
  // Both hooks are optional; a world that has neither gets no presentation.
  if (w.hooks.koScreenshot) w.hooks.koScreenshot();
  if (w.hooks.slowDown) w.hooks.slowDown(slowSteps, kSlowDownTicks);
}

// The tournament divisor of the victim's armour, rounded to single precision.
double armourDivisor(const Har& h) { return double(float(0.25 * (2.5 + h.armor))); }

// Only air moves whose move string starts with K or P can knock down, and only when the match
// setting names that button or both.
bool knockDownRule(const World& w, const MoveRecord& m) {
  const KnockDown k = w.matchSettings.knockDown;
  if (k == KnockDown::NONE || m.category != kCatAir || m.moveString.empty()) return false;
  const char first = m.moveString[0];
  if (first == 'K') return k == KnockDown::KICKS || k == KnockDown::BOTH;
  if (first == 'P') return k == KnockDown::PUNCHES || k == KnockDown::BOTH;
  return false;
}

// Step 4 of taking damage: the projectiles of both players that react to the hit.
void projectilesReact(GameObject& victim, GameObject* attacker) {
  World& w = victim.world();
  const int player = victim.har->playerId;
  for (GameObject* q : w.getProjectiles()) {
    if (!q->alive || !q->projectile) continue;
    const bool own = q->projectile->playerId == player;
    // Only the victim's own projectiles with the Ud flag and the enemy's projectiles with the Uz
    // flag react; all others carry on unchanged.
    if (!((own && (q->objectFlags & kFlagUd)) || (!own && (q->objectFlags & kFlagUz)))) continue;
    // An own projectile with Mc and Ud takes the attacker's gravity. With no enemy robot (a hazard
    // hit) it keeps its own.
    if ((q->objectFlags & kFlagMc) && (q->objectFlags & kFlagUd) && attacker) q->gravity = attacker->gravity;
    // The move's throw duration names the animation the victim's own projectile turns into.
    const formats::AfFile* af = q->projectile->afData.get();
    const MoveRecord* m = af ? af->move(q->animationId()) : nullptr;
    // Only the victim's own projectiles can turn; an enemy projectile, or a move with no throw
    // duration or no record for it, ends through `projectileFinished`.
    const MoveRecord* turn = m && m->throwDuration && own ? af->move(m->throwDuration) : nullptr;
    if (turn) {
      q->setAnimation(&turn->ani);
      q->setRepeat(false);
    } else {
      projectileFinished(*q);
    }
  }
}

// "ab-cd-ef" gives "ab-cd"; a string with no dash gives an empty string, so the knock-down ending
// then stands alone.
std::string cutBeforeLastDash(const std::string& s) {
  const size_t dash = s.rfind('-');
  return dash == std::string::npos ? std::string() : s.substr(0, dash);
}

}  // namespace

// ------------------------------------------------------------------------------------- pixel test

bool drawnMirrored(const GameObject& obj) { return ((obj.spriteState.flipmode & 1) != 0) != (obj.direction == -1); }

// Each collision point of the owner's animation for its current sprite index is placed on screen
// (x mirrored when the owner is drawn mirrored), then in the target sprite's local space. The
// first point over an opaque pixel returns screen coordinates. Example: target at px 200, sprite
// posX -30, width 60, not mirrored, gives tx 170, so a point at x 185 reads column 15.
std::optional<HitPoint> pixelHit(const GameObject& owner, const GameObject& target, bool strict) {
  const formats::LoadedAnimation* anim = owner.animation();
  const formats::LoadedSprite* ownSprite = owner.currentSprite();
  const formats::LoadedSprite* sprite = target.currentSprite();
  if (!anim || !ownSprite || !target.animation() || !sprite || !sprite->surface) return std::nullopt;
  // An animation with no collision points never hits anything.
  if (anim->collisionCoords.empty()) return std::nullopt;
  const formats::Surface& img = *sprite->surface;
  const int w = img.width, h = img.height;
  const bool targetMirrored = drawnMirrored(target);
  const int tx = targetMirrored ? target.px() - sprite->posX - w : target.px() + sprite->posX;
  const int ty = target.py() + sprite->posY;
  const bool ownerMirrored = drawnMirrored(owner);
  for (const formats::CollisionPoint& p : anim->collisionCoords) {
    if (p.frameIndex != owner.curSpriteId) continue;
    const int sx = core::jsTrunc(owner.posX + (ownerMirrored ? -p.x : p.x));
    const int sy = core::jsTrunc(owner.posY + p.y);
    const int lx = sx - tx, ly = sy - ty;
    if (lx < 0 || lx >= w || ly < 0 || ly >= h) continue;
    // A mirrored target reads its row from the other end.
    const size_t index = size_t(ly) * size_t(w) + size_t(targetMirrored ? w - lx : lx);
    if (index >= img.pixels.size()) continue;
    const int px = img.pixels[index];
    // Strict tests skip pixels outside the robot palette band as well as transparent ones.
    if (px == img.transparentIndex || (strict && px >= kStrictPixelLimit)) continue;
    return HitPoint{lx + tx, ly + ty};
  }
  return std::nullopt;
}

// ------------------------------------------------------------------------------------ the dispatch

namespace {

// Before every robot-versus-robot test: a robot walking in on an enemy that stands its ground.
void updateClose(GameObject& a, GameObject& b) {
  // Cleared before every test, so `close` only holds while a walker is within 45 of an enemy that
  // stands, walks, crouches or is stunned.
  a.har->close = b.har->close = 0;
  for (auto [r, e] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    if (r->har->state != STATE_WALKTO || std::abs(r->px() - e->px()) >= 45) continue;
    const int s = e->har->state;
    if (s == STATE_STANDING || s == STATE_STUNNED || s == STATE_WALKTO || s == STATE_WALKFROM || s == STATE_CROUCHING ||
        s == STATE_CROUCHBLOCK)
      r->har->close = 1;
  }
}

}  // namespace

// Only the first argument is checked for a robot: a pair reaching here with the robot second is
// ignored.
void harCollide(GameObject& first, GameObject& second) {
  GameObject* r = first.har ? &first : nullptr;
  if (!r) return;  // only robots handle collisions
  GameObject& x = second;
  const MoveRecord* m = currentMove(*r);
  if (m && m->category == kCatThrow) {
    // While the enemy is being thrown the thrower collides with nothing, so the throw can't be hit
    // out or hit twice.
    if (const GameObject* e = harEnemy(*r); e && beingThrown(*e)) return;
  }
  if (x.layers & kLayerProjectile) {
    projectileHitHar(*r, x);
  } else if (x.layers & kLayerHazard) {
    hazardHitHar(*r, x);
  } else if (x.har) {
    updateClose(*r, x);
    // The second robot only attacks back when the first one's test didn't end in a throw; a
    // blocked or plain hit returns false, so both directions are tried in the same tick.
    if (!harHitHar(*r, x, false)) harHitHar(x, *r, false);
  }
}

// ------------------------------------------------------------------------------- robot vs. robot

bool immuneByTag(const GameObject& t, int category) {
  // ZZ protects from every category; a throw also misses a robot in its recoil, block or get-up
  // animation.
  if (t.frameIsSet(AnimTag::ZZ)) return true;
  switch (category) {
    case kCatThrow: {
      const int a = t.animationId();
      return t.frameIsSet(AnimTag::ZG) || a == kMoveRecoil || a == kMoveStandBlock || a == kMoveCrouchBlock ||
             a == kMoveGetUp;
    }
    case kCatLow: return t.frameIsSet(AnimTag::ZL);
    case kCatMiddle: return t.frameIsSet(AnimTag::ZM);
    case kCatHigh: return t.frameIsSet(AnimTag::ZH);
    case kCatAir: return t.frameIsSet(AnimTag::ZJ);
    case kCatProjectile: return t.frameIsSet(AnimTag::ZP);
    default: return false;
  }
}

bool harBlocks(const GameObject& t, const MoveRecord& m) {
  if (!t.har) return false;
  const int a = t.animationId();
  // Only an idle robot, or one already in a block animation, can block, and never while in stasis.
  if (!(harIdle(t) || a == kMoveStandBlock || a == kMoveCrouchBlock) || inStasis(t)) return false;
  char input = t.har->lastInput;
  // With crossup protection, holding toward the attacker counts as holding away: 6 reads as 4 and
  // 3 as 1.
  if (t.crossupProtection) {
    if (input == '6') input = '4';
    if (input == '3') input = '1';
  }
  // Throws can't be blocked, low moves need down-back, air moves need back, every other category
  // takes either.
  switch (m.category) {
    case kCatThrow: return false;
    case kCatLow: return input == '1';
    case kCatAir: return input == '4';
    default: return input == '1' || input == '4';
  }
}

// Returns true only when the hit was a throw (or a follow-up led into one); `harCollide` then
// skips the reverse test. `nested` allows one level of recursion, for trades and follow-ups.
bool harHitHar(GameObject& a, GameObject& t, bool nested) {
  if (!a.har || !t.har) return false;
  Har& ah = *a.har;
  Har& th = *t.har;
  const MoveRecord* mp = currentMove(a);
  if (!mp || inStasis(a) || a.frameIsSet(AnimTag::N)) return false;
  const MoveRecord& m = *mp;
  const World& w = a.world();
  const bool throwMove = m.category == kCatThrow;

  // Immunity, and the throw range.
  if (!t.frameIsSet(AnimTag::UH)) {
    if (unhittableState(th.state) || immuneByTag(t, m.category)) return false;
    // A juggled target not in stasis can only be hit again when the match allows rehits, its
    // endurance is below the maximum and this move hasn't already struck in the juggle.
    if (th.rehitCombo && !inStasis(t) &&
        (!w.matchSettings.rehit || th.endurance >= th.enduranceMax || contains(th.rehits, m.id)))
      return false;
  }
  const MoveRecord* ranged = &m;
  if (const MoveRecord* next = m.nextMove ? ah.afData->move(m.nextMove) : nullptr; next && next->category == kCatThrow)
    ranged = next;
  // A move leading into a throw uses the throw's range. `successorId` is a percentage of the match
  // throw range: 40 with a range setting of 100 means a distance of 40.
  if (ranged->successorId != 0 && a.distance(t) > double(ranged->successorId) * w.matchSettings.throwRange / 100.0)
    return false;

  // The multi-hit window of `q`; an `ur` frame holds a blocking target in its block.
  if (a.canHit) {
    a.canHit = 0;
    ah.damageDone = 0;
  } else if ((t.animationId() == kMoveStandBlock || t.animationId() == kMoveCrouchBlock) && a.frameIsSet(AnimTag::UR)) {
    th.blockDuration = m.blockStun;
  }

  // Contact.
  if (ah.damageDone != 0) return false;
  std::optional<HitPoint> point = pixelHit(a, t, true);
  // Without pixel contact only a throw, or a UE frame against a grounded target, connects.
  if (!point && !throwMove && !(a.frameIsSet(AnimTag::UE) && !t.isAirborne())) return false;

  const bool targetWasAirborne = t.isAirborne();
  const bool targetWasJuggled = th.rehitCombo;
  a.qCounter = a.qVal;
  a.shouldHitpause = true;
  th.cornerpushVelApplied = false;
  th.lastHitRawDamage = m.damage;
  th.cornerpushEnabled = !a.frameIsSet(AnimTag::UN);

  // Blocked.
  if (harBlocks(t, m) && !a.frameIsSet(AnimTag::BN)) {
    ah.damageDone = 1;
    harEvent(a, {.type = HarEventType::ENEMY_BLOCK, .move = &m});
    harEvent(t, {.type = HarEventType::BLOCK, .move = &m});
    harBlockStun(t, point, m.blockStun);
    blockChipDamage(t, a, m);
    sendImpact(a, t, ImpactEvent::BLOCK, point, m.damage);
    if (a.frameIsSet(AnimTag::I) && m.nextMove) harSetMove(a, m.nextMove, false);
    pushedBackByBlock(t, m.blockStun);
    return false;
  }

  // A trade: the target's own attack touches too. Its hit goes first; a throw, or a target left
  // reeling or unhittable by it, drops this one.
  if (!throwMove && th.damageDone == 0 && !nested && pixelHit(t, a, true)) {
    const bool threw = harHitHar(t, a, true);
    if (threw || th.state == STATE_RECOIL || unhittableState(th.state) || th.health <= 0) return false;
  }

  if (throwMove) ah.close = 0;
  if ((th.state == STATE_STUNNED || th.state == STATE_RECOIL) && t.direction == a.direction) t.direction = -t.direction;
  harEvent(t, {.type = HarEventType::TAKE_HIT, .move = &m});
  harEvent(a, {.type = HarEventType::LAND_HIT, .move = &m});
  // An air-to-air hit keeps 70% of the attacker's horizontal speed.
  if (a.isAirborne() && t.isAirborne()) a.velX *= 0.7;
  // Set before `harTakeDamage` so that a throw's damage is held back until `harThrowEnds`.
  th.throwDuration = m.throwDuration;
  t.direction = -a.direction;

  const int healthBefore = th.health;
  harTakeDamage(t, m);
  // Throws send no hit impact here; the LANDING impact of `harThrowEnds` takes its place.
  if (!throwMove) sendImpact(a, t, koOr(ImpactEvent::HIT, healthBefore, th.health), point, m.damage);

  if (targetWasJuggled) t.velY -= 3;
  // A contact point at the origin, or a move without damage, spawns no scrap.
  if (point && (point->x != 0 || point->y != 0) && m.damage != 0) spawnScrap(t, point->x, point->y, m.blockStun);

  // Another juggle hit is subject to the rehit rules only when the target was airborne or the
  // frame launched it.
  th.rehitCombo = targetWasAirborne || a.frameIsSet(AnimTag::AI);
  th.rehits.push_back(m.id);

  // With a follow-up `damageDone` stays 0, so the new move can connect at once through the nested
  // test.
  if (m.nextMove) {
    harSetMove(a, m.nextMove, false);
    ah.executingMove = 1;
    // A follow-up can connect in the same tick.
    bool result = throwMove;
    if (!nested) result = harHitHar(a, t, true) || result;
    return result;
  }
  ah.damageDone = 1;
  th.damageReceived = 1;
  return throwMove;
}

// ------------------------------------------------------------------------------- damage and stun

Damage moveDamage(const GameObject& a, const MoveRecord& m) {
  // Returns {damage, stun}. Hazards deal their raw value. A K frame scales the base: damage 20
  // with K 40 gives p 50, so d = 10 + 1 = 11.
  if (m.category == kCatHazard) return {m.damage, m.damage};
  const int p = a.frameIsSet(AnimTag::K) ? a.frameGet(AnimTag::K) + 10 : 100;
  const int d = core::jsTrunc(double(m.damage) * p / 100) + (p < 100 ? 1 : 0);
  const Har* h = a.har.get();
  const double power = h ? h->power : 0;
  // Outside tournaments: d 20 with power 10 gives damage 20*30/30 + 1 = 21 and stun 20.
  if (!h || !h->tournament) return {core::jsTrunc(d * (20 + power) / 30) + 1, d};
  const int stun = core::jsTrunc(d * (35 + power) / 45);
  int damage = core::jsTrunc(d * (25 + power) / 35) + 1;
  // Tournament arm and leg factors, kept in single precision: arm power 2 gives 5 * 0.192 = 0.96.
  // Selectors 1 and 3 use arm, 2 and 4 use leg, 5 both. With d 20 and power 10, damage 21 becomes
  // trunc(21*0.96) = 20, and stun is 20.
  const double arm = float((h->armPower + 3) * 0.192), leg = float((h->legPower + 3) * 0.192);
  switch (m.extraStringSelector) {
    case 1:
    case 3: damage = core::jsTrunc(damage * arm); break;
    case 2:
    case 4: damage = core::jsTrunc(damage * leg); break;
    case 5: damage = core::jsTrunc(damage * (arm * leg)); break;
    default: break;
  }
  return {damage, stun};
}

void harDefeated(GameObject& robot) {
  Har* h = robot.har.get();
  // DEFEAT goes out at most once per round, and only once health is 0 or below.
  if (!h || h->health > 0 || h->defeatSent) return;
  h->defeatSent = true;
  harEvent(robot, {.type = HarEventType::DEFEAT});
}

void harTakeDamage(GameObject& t, const MoveRecord& m) {
  Har& th = harOf(t);
  // A robot that has won or is done takes nothing.
  if (th.state == STATE_VICTORY || th.state == STATE_DONE) return;
  World& w = t.world();
  GameObject* a = harEnemy(t);
  // One tick of stasis: the victim can't act, attack or block in the tick after a hit.
  th.inStasisTicks = 1;

  Damage dmg = a ? moveDamage(*a, m) : Damage{m.damage, m.damage};
  // A juggle hit is worth more: 12 becomes trunc(12/0.6) = 20.
  if (th.rehitCombo) dmg.damage = core::jsTrunc(dmg.damage / 0.6);
  // Saved for `harThrowEnds`, which deals these values when a throw lands.
  th.lastDamageValue = dmg.damage;
  th.lastStunValue = dmg.stun;
  th.executingMove = 0;

  projectilesReact(t, a);

  // A thrown robot takes its damage when the throw ends.
  if (th.throwDuration <= 0) {
    if (th.armored) {
      // Armour divides the damage: armour 0 gives a divisor of 0.625, so 10 damage takes 16
      // health; armour 6 gives 2.125, taking 4.
      th.health = core::jsTrunc(th.health - dmg.damage / armourDivisor(th));
    } else {
      th.health -= dmg.damage;
    }
    addStun(t, dmg.stun);
  }
  // Training never lets a robot fall below 1 health.
  if (w.training && th.health < 1) th.health = 1;
  if (th.health <= 0) {
    th.health = 0;
    knockOutPresentation(w, 10);
  }

  if (m.footerString.empty()) {
    // Without a reaction the robot plays on, but a knock-out must still end the round: without
    // DEFEAT a fight with no round clock would never finish.
    harDefeated(t);
    return;
  }

  th.state = STATE_RECOIL;
  harSetMove(t, kMoveRecoil, false);
  if (th.health == 0) harDefeated(t);

  // A launch needs the attacker's AI frame and applies only to robot moves, never to projectiles.
  const bool launched = a && a->frameIsSet(AnimTag::AI) && m.category != kCatProjectile;
  std::string reaction;
  if (th.throwDuration > 0) {
    reaction = m.footerString;
  } else if (launched) {
    reaction = kLaunchString;
    t.velX = -5 * t.direction;
    t.velY = -9;
  } else if (t.isAirborne()) {
    const bool limp = th.endurance >= th.enduranceMax || th.health <= 0;
    reaction = m.footerString + (limp ? kAirFallLimp : kAirFall);
    // The lighter the hit, the higher the lift: damage 12 gives velY -(18*0.1333 + 6.5) = -8.9 and
    // velX -4 against facing, each scaled by the robot's modifiers.
    t.velY = t.verticalVelocityModifier * -(((30 - m.damage) * 0.133333) + 6.5);
    t.velX = -(m.damage * 0.16666666 + 2) * t.direction * t.horizontalVelocityModifier;
  } else if (th.health <= 0 || th.endurance >= th.enduranceMax || th.endurance < 0 || knockDownRule(w, m)) {
    reaction = cutBeforeLastDash(m.footerString) + kKnockDown;
  } else {
    reaction = m.footerString;
  }
  t.setCustomString(reaction);
  t.setRepeat(false);
  t.setStride(1);

  const formats::AnimationScript* script = t.animationState.reader.script;
  // Short grounded reactions slide the robot back by at least 7: 15 ticks give 12*20/29 + 0.5 ≈
  // 8.78, while 10 ticks give about 5.33 and so 7.
  if (script && !t.isAirborne() && script->totalTicks < 20) {
    t.velX = -std::max(7.0, (double(script->totalTicks) - 3) * 20 / 29 + 0.5) * t.direction;
  }
  // A K tag on the reaction's first frame replaces any velocity set above with a fixed launch.
  if (script && !script->frames.empty() && script->frames.front().has(AnimTag::K)) {
    t.velX = -5 * t.direction;
    t.velY = -8;
  }
}

void harBlockStun(GameObject& t, std::optional<HitPoint> point, int stun) {
  Har& th = harOf(t);
  // Holding down-back or down-forward blocks crouched, anything else standing.
  const bool low = th.lastInput == '1' || th.lastInput == '3';
  harSetMove(t, low ? kMoveCrouchBlock : kMoveStandBlock, false);
  t.setCustomString("A1");
  t.setRepeat(false);
  // Plays the first frame at once, so the block pose shows in the tick of the block.
  t.playbackTick();
  th.blockDuration = stun;
  th.state = STATE_BLOCKSTUN;
  World& w = t.world();
  // The spark and its sound only come when the robot file has move 8; without a contact point it
  // appears at the robot's position.
  if (const MoveRecord* spark = th.afData ? th.afData->move(kMoveBlockSpark) : nullptr) {
    const HitPoint at = point.value_or(HitPoint{t.px(), t.py()});
    auto obj = std::make_unique<GameObject>(w, at.x, at.y);
    obj->setAnimation(&spark->ani);
    obj->direction = t.direction;
    obj->setRepeat(false);
    obj->gravity = 0;
    obj->layers = kLayerEffect;
    obj->soundTranslationTable = t.soundTranslationTable;
    obj->hasSoundTable = t.hasSoundTable;
    w.addObject(std::move(obj), 1);
    w.playSound(kBlockSparkSound, SoundOptions{.volume = 89, .panning = 50});
  }
  th.damageReceived = 1;
}

void blockChipDamage(GameObject& t, const GameObject& a, const MoveRecord& m) {
  Har& th = harOf(t);
  const int percent = t.world().matchSettings.blockDamage;
  // No chip damage when the setting is 0, the move does no damage or the blocker has 1 health
  // left; chip damage never takes the last point.
  if (percent <= 0 || m.damage <= 0 || th.health <= 1) return;
  // Damage 21 at 10% gives 2, divided by the armour divisor for a tournament pilot.
  int s = core::jsTrunc(double(moveDamage(a, m).damage) * percent / 100);
  if (th.armored) s = core::jsTrunc(s / armourDivisor(th));
  if (s > 0) th.health = std::max(1, th.health - s);
}

// ------------------------------------------------------------------------------------- projectiles

void projectileHitHar(GameObject& r, GameObject& q) {
  Har& rh = harOf(r);
  World& w = r.world();
  if (!q.projectile || q.frameIsSet(AnimTag::N)) return;
  // Same unhittable states as robot hits, tested directly on the state.
  if (rh.state == STATE_STANDING_UP || rh.state == STATE_WALLDAMAGE || rh.state >= STATE_VICTORY) return;
  if (rh.rehitCombo && (!w.matchSettings.rehit || contains(rh.rehits, q.animationId()))) return;
  ProjectileData& pd = *q.projectile;
  // A new hit window lets the projectile hit again.
  if (q.canHit) {
    q.canHit = 0;
    pd.hasHit = false;
  }
  const std::optional<HitPoint> point = pixelHit(q, r, true);
  if (!point) return;
  const formats::AfFile* af = pd.afData.get();
  const MoveRecord* m = af ? af->move(q.animationId()) : nullptr;
  GameObject* owner = ownerOf(q);
  q.qCounter = q.qVal;
  rh.cornerpushVelApplied = false;
  rh.cornerpushEnabled = !q.frameIsSet(AnimTag::UN);
  // `cornerpushEnabled` and `qCounter` are already set even when there's no record.
  if (!m) return;  // a projectile without a move record touches without effect
  rh.lastHitRawDamage = m->damage;

  const auto turnInto = [&](int animId) {
    const MoveRecord* next = af->move(animId);
    if (!next) return false;
    q.setAnimation(&next->ani);
    q.setRepeat(false);
    return true;
  };

  if (harBlocks(r, *m) && !q.frameIsSet(AnimTag::BN)) {
    pd.hasHit = true;
    // A blocked projectile turns into its successor animation (never for throws), otherwise it
    // ends. An owner that has left gets no event and deals no chip damage.
    if (!(m->successorId && m->category != kCatThrow && turnInto(m->successorId))) q.setFinished(true);
    if (owner) harEvent(*owner, {.type = HarEventType::ENEMY_BLOCK_PROJECTILE, .move = m});
    harEvent(r, {.type = HarEventType::BLOCK_PROJECTILE, .move = m});
    harBlockStun(r, point, m->blockStun);
    if (owner) blockChipDamage(r, *owner, *m);
    sendImpact(q, r, ImpactEvent::BLOCK, point, m->damage);
    pushedBackByBlock(r, m->blockStun);
    return;
  }

  // An immune target, a projectile that has already hit, or one with no current frame, is passed
  // through.
  if (immuneByTag(r, m->category) || pd.hasHit || !q.animationState.reader.frame()) return;
  if (m->nextMove) {
    turnInto(m->nextMove);  // a grabbing projectile takes over from here
    return;
  }
  const bool wasAirborne = r.isAirborne();
  // An AF frame freezes the target for as many ticks as the move's damage.
  if (q.frameIsSet(AnimTag::AF)) {
    rh.inStasisTicks = m->damage;  // a freeze: nothing else is dealt
  } else if (m->damage > 0) {
    // Faces the robot toward the projectile before damage, so reactions push it away from the
    // shot.
    r.direction = -q.direction;
    const int before = rh.health;
    harTakeDamage(r, *m);
    if (r.isAirborne()) r.velY -= 3;
    sendImpact(q, r, koOr(ImpactEvent::PROJECTILE_HIT, before, rh.health), point, m->damage);
  } else if (m->category == kCatThrow) {
    rh.throwDuration = m->throwDuration;
  }
  pd.hasHit = true;
  harEvent(r, {.type = HarEventType::TAKE_HIT_PROJECTILE, .move = m});
  if (owner) harEvent(*owner, {.type = HarEventType::LAND_HIT_PROJECTILE, .move = m});
  spawnScrap(r, point->x, point->y, m->blockStun);
  rh.damageReceived = 1;
  rh.rehitCombo = wasAirborne;
  rh.rehits.push_back(m->id);
  // A successor animation starts as a new projectile that can hit again.
  if (m->successorId && m->category != kCatThrow && turnInto(m->successorId)) {
    q.setFinished(false);
    pd.hasHit = false;
  }
}

// ----------------------------------------------------------------------------------------- hazards

void hazardHitHar(GameObject& r, GameObject& hz) {
  Har& rh = harOf(r);
  World& w = r.world();
  const formats::BkFile* bk = hz.hazardBk;
  if (!bk) return;  // not a hazard of a scene file
  // A juggled robot is hit by hazards only when the match allows rehits.
  if (rh.rehitCombo && !w.matchSettings.rehit) return;
  switch (rh.state) {
    case STATE_STANDING_UP:
    case STATE_VICTORY:
    case STATE_DEFEAT:
    case STATE_SCRAP:
    case STATE_DESTRUCTION:
    case STATE_DONE:
    case STATE_WALLDAMAGE: return;
    default: break;
  }
  if (hz.frameIsSet(AnimTag::N)) return;
  const auto it = bk->infos.find(hz.animationId());
  const formats::SceneInfo* s = it != bk->infos.end() ? &it->second : nullptr;

  std::optional<HitPoint> point;
  // One hazard hit until `damageReceived` is cleared. The hazard acts as a move with id -1 and
  // category hazard, so `moveDamage` passes its damage through unchanged.
  if (rh.damageReceived == 0 && (point = pixelHit(hz, r, true))) {
    MoveRecord m;
    m.id = -1;
    m.damage = s ? s->hazardDamage : 0;
    m.footerString = s ? s->footerString : std::string();
    m.category = kCatHazard;
    const bool wasAirborne = r.isAirborne();
    const int before = rh.health;
    harTakeDamage(r, m);
    sendImpact(hz, r, koOr(ImpactEvent::HAZARD_HIT, before, rh.health), point, m.damage);
    harEvent(r, {.type = HarEventType::HAZARD_HIT, .info = hz.animationId()});
    if (GameObject* e = harEnemy(r)) harEvent(*e, {.type = HarEventType::ENEMY_HAZARD_HIT, .info = hz.animationId()});
    // After hitting, a hazard may turn into the animation its scene info names.
    if (s && s->chainNoHit) {
      if (const auto chained = bk->infos.find(s->chainNoHit); chained != bk->infos.end()) {
        hz.setAnimation(&chained->second.ani);
        hz.setRepeat(false);
      }
    }
    spawnScrap(r, point->x, point->y, 9);
    rh.damageReceived = 1;
    rh.rehitCombo = wasAirborne;
    return;
  }
  // A non-strict test of the robot's own collision points against the hazard: a robot that strikes
  // it sends it, by way of its `chainHit` animation, at the other robot.
  if (s && s->chainHit && pixelHit(r, hz, false)) {
    // A hazard struck by a robot turns against the other robot.
    if (const auto chained = bk->infos.find(s->chainHit); chained != bk->infos.end()) {
      hz.setAnimation(&chained->second.ani);
      hz.setRepeat(false);
      hz.setFinished(false);
      GameObject* e = harEnemy(r);
      hz.animationState.enemyObjId = e ? e->id() : 0;
    }
  }
}

// ----------------------------------------------------------------------------- walls and throws

void cornerPush(GameObject& robot, GameObject& enemy, double o) {
  Har& h = harOf(robot);
  // A thrown robot, or a block-stunned one with corner push on, moves the enemy by the whole
  // overlap.
  if (beingThrown(robot) || (h.state == STATE_BLOCKSTUN && h.cornerpushEnabled)) {
    enemy.posX += o;
  } else if (h.state == STATE_RECOIL && h.cornerpushEnabled) {
    const bool robotGrounded = !robot.isAirborne(), enemyGrounded = !enemy.isAirborne();
    if (robotGrounded && enemyGrounded) {
      // When both are on the ground the enemy takes half the overlap plus 2 away from the wall: 6
      // gives 5, -6 gives -5.
      enemy.posX += o < 0 ? o / 2 - 2 : o / 2 + 2;
    } else if (!robotGrounded && enemyGrounded && robot.playerCurrentTick() <= 2 && !h.cornerpushVelApplied) {
      const double v = std::min(9.0, (h.lastHitRawDamage + 15) / 3.0);
      h.cornerpushVelApplied = true;
      // At the right wall the enemy only drifts: -1 whatever the hit was.
      enemy.velX = o > 0 ? v : -1;
    }
  }
}

void harThrowEnds(GameObject& robot) {
  Har& h = harOf(robot);
  World& w = robot.world();
  const int before = h.health;
  // The damage held back by `harTakeDamage` during the throw; no armour divisor applies here.
  h.health = core::jsTrunc(h.health - double(h.lastDamageValue));
  if (w.training && h.health < 1) h.health = 1;
  w.impacts.send({.type = koOr(ImpactEvent::LANDING, before, h.health),
                  .x = robot.posX,
                  .y = robot.posY - 20,
                  .power = 20.0 + h.lastDamageValue,
                  .dir = -robot.direction,
                  .playerId = h.playerId,
                  .sceneId = w.sceneId});
  // Negative endurance is reset to 0 in place of the throw's stun.
  if (h.endurance < 0) {
    h.endurance = 0;
  } else {
    addStun(robot, h.lastStunValue);
  }
  if (h.health <= 0) {
    // Health exactly 0 gives 10 slow-down steps, below 0 gives 6.
    knockOutPresentation(w, h.health == 0 ? 10 : 6);
    harDefeated(robot);
  }
}

void wallSlam(GameObject& robot, int side) {
  Har& h = harOf(robot);
  World& w = robot.world();
  const GameObject* enemy = harEnemy(robot);
  const bool enemyCw = enemy && enemy->frameIsSet(AnimTag::CW);
  const bool slammable = enemyCw || (!beingThrown(robot) && robot.posY < 180);
  // Speed into the wall, with the robot's horizontal modifier taken out; an enemy CW frame fixes
  // it at 7. Speeds of 2 or less do nothing.
  const double q = enemyCw ? 7 : std::fabs(robot.velX) / double(robot.horizontalVelocityModifier);
  if (q <= 2) return;
  const double tolerance = w.matchSettings.hazards && w.arenaBase == 2 ? 5 : 7;
  const formats::BkFile* bk = w.bk;

  // Only a recoiling or defeated robot slams, and only when slammable and fast enough: speed 7
  // against tolerance 7 slams (7.5 > 7), speed 6 doesn't.
  if (slammable && q + 0.5 > tolerance && (h.state == STATE_RECOIL || h.state == STATE_DEFEAT)) {
    h.state = STATE_WALLDAMAGE;
    // A grounded robot is lifted 10 so the slam reaction starts in the air.
    if (!robot.isAirborne()) robot.posY -= 10;
    if (bk) {
      if (auto o = makeSceneObject(w, *bk, kWallHitAnimation + side)) w.addObject(std::move(o), 0, true);
      if (auto o = makeSceneObject(w, *bk, kWallSlamDust, robot.posX, robot.posY)) {
        o->attachTo(robot);
        w.addObject(std::move(o), 2);
      }
      const int pieces = 3 + int(w.presentation.integer(2));
      const int height = robot.size()[1];
      for (int i = 0; i < pieces; ++i) {
        const int anim = kWallDebris + int(w.presentation.integer(2));
        const double y = robot.posY - height + (int(w.presentation.integer(20)) - 10) + 25 * i;
        if (auto o = makeSceneObject(w, *bk, anim, robot.posX, y)) w.addObject(std::move(o), 1);
      }
    }
    SoundOptions sound;
    // Pans by screen position: x 298 gives trunc(46.56) - 25 = 21.
    sound.panning = std::clamp(core::jsTrunc(robot.posX * 100 / 640) - 25, -100, 100);
    w.playSound(kWallSlamSound, sound);
    harSetMove(robot, kMoveRecoil, false);
    robot.setCustomString(kWallSlamString);
    robot.setRepeat(false);
    w.screenShakeHorizontal = core::jsTrunc(3 * std::fabs(robot.velX));
    w.impacts.send({.type = ImpactEvent::WALL_SLAM,
                    .x = side == 1 ? kWallRight : kWallLeft,
                    .y = robot.posY - 40,
                    .power = 5 * q,
                    .dir = side == 1 ? 1 : -1,
                    .playerId = h.playerId,
                    .sceneId = w.sceneId});
    // Puts the robot just inside the wall at 22 or 298, so it is no longer past the wall.
    robot.posX = side == 1 ? 298 : 22;
    robot.direction = side == 1 ? 1 : -1;
    return;
  }
  // A wall touch that doesn't slam only flashes the wall's piece, and only when the arena has that
  // record with no hazard damage.
  if (!bk) return;
  const auto it = bk->infos.find(kWallHitAnimation + side);
  if (it == bk->infos.end() || it->second.hazardDamage != 0) return;
  if (auto o = makeSceneObject(w, *bk, kWallHitAnimation + side)) {
    o->setCustomString(kWallFlashString);
    o->setRepeat(false);
    w.addObject(std::move(o), 0, true);
  }
}

}  // namespace icx::engine
