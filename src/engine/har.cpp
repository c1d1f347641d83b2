#include "engine/har.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "engine/hits.h"
#include "engine/spawn.h"
#include "engine/world.h"

namespace icx::engine {

namespace {

const Har* harOf(const GameObject& obj) { return obj.har.get(); }

bool bothAlive(const GameObject& obj) {
  const Har* h = harOf(obj);
  if (!h || h->health <= 0) return false;
  const GameObject* e = harEnemy(obj);
  return !e || e->har->health > 0;
}

// The variant index a move plays (an index into its extra strings), or −1 for its own string.
int variantIndex(const formats::MoveRecord& m, const HarSetup& setup, int fightMode) {
  const int count = int(m.ani.extraStrings.size());
  const int selector = m.extraStringSelector;
  if (selector == 1 || selector == 2) {
    if (!setup.tournament) return -1;
    const int speed = selector == 1 ? setup.pilot.armSpeed : setup.pilot.legSpeed;
    return std::min(speed, count - 1);
  }
  int index = fightMode == 1 ? 1 : 0;
  // Enhancement levels exist for the built-in robots only.
  const auto& levels = setup.pilot.enhancements;
  const int level = setup.robotId >= 0 && size_t(setup.robotId) < levels.size() ? levels[size_t(setup.robotId)] : 0;
  if (level > 0) {
    const int raised = std::min(1 + level, count - 1);
    if (raised >= 2) index = raised;
  }
  return index;
}

// Chooses every move's variant, then takes the input string of moves that must never be entered.
void chooseVariants(formats::AfFile& af, const HarSetup& setup, int fightMode) {
  for (auto& slot : af.moves) {
    if (!slot) continue;
    formats::MoveRecord& m = *slot;
    if (!m.ani.extraStrings.empty()) {
      const int i = variantIndex(m, setup, fightMode);
      if (i >= 0 && size_t(i) < m.ani.extraStrings.size()) {
        const std::string& variant = m.ani.extraStrings[size_t(i)];
        if (!variant.empty() && variant != "!") m.ani.animationString = variant;
      }
    }
    // A one-tick placeholder animation, or a fire-pit move while the robot has no way down: "!" is
    // never matched.
    if (m.ani.animationString == "A1" || ((m.posConstraints & 64) && !setup.wayDown)) m.moveString.assign(1, '!');
  }
}

void playStand(GameObject& obj) {
  harSetMove(obj, kMoveStand, true);
  obj.setStride(obj.har->stride);
}

void playDefeat(GameObject& obj) {
  Har& h = *obj.har;
  h.state = STATE_DEFEAT;
  harSetMove(obj, h.customDefeatAnimation ? h.customDefeatAnimation : kMoveDefeat, false);
  harDefeated(obj);
}

}  // namespace

GameObject* harEnemy(const GameObject& obj) {
  if (!obj.har) return nullptr;
  // Robots are found through the players' robot ids; the lookup does not change the world.
  GameObject* e = const_cast<World&>(obj.world()).robot(obj.har->playerId ^ 1);
  return e && e != &obj && e->har ? e : nullptr;
}

// ---------------------------------------------------------------------------------- create, reset

void harCreate(GameObject& obj, const formats::AfFile& af, const HarSetup& setup) {
  const MatchSettings& rules = obj.world().matchSettings;
  auto h = std::make_unique<Har>();
  h->id = setup.robotId;
  h->playerId = setup.playerId & 1;
  h->pilotId = setup.pilot.pilotId;
  h->wayDown = setup.wayDown;
  h->tournament = setup.tournament;
  h->armored = setup.pilot.photo.has_value();
  h->power = setup.pilot.power;
  h->armor = setup.pilot.armor;
  h->armPower = setup.pilot.armPower;
  h->legPower = setup.pilot.legPower;
  h->inputs = std::string(kInputHistory, '5');

  // Pilot and match settings: g agility, e endurance, P the opposing player's power.
  const double g = setup.pilot.agility, e = setup.pilot.endurance;
  const double power = h->playerId == 0 ? rules.power2 : rules.power1;
  const double vitality = setup.tournament ? 1 : rules.vitality / 100.0;
  const double jump = setup.tournament ? 1 : rules.jumpHeight / 100.0;
  const double powerFactor = setup.tournament ? 1 : 2.25 - 0.25 * power;

  obj.horizontalVelocityModifier = float((g + 35) / 45);
  obj.verticalVelocityModifier = float((g + 20) / 30);
  h->jumpSpeed = float((g + 35) / 45 * af.jumpSpeed * jump * 216 / 256);
  h->superjumpSpeed = float((g + 35) / 45 * af.jumpSpeed * jump * 266 / 256);
  h->fallSpeed = float((g + 20) / 30 * af.fallSpeed);
  h->fwdSpeed = float((g + 20) / 30 * af.forwardSpeed);
  h->backSpeed = float((g + 20) / 30 * af.reverseSpeed);
  h->stride = core::jsTrunc((g + 20) / 30);  // 0 for agility 9: setStride raises it to 1

  h->healthMax = core::jsTrunc(core::jsTrunc(af.health * (e + 25) / 35) * 1.1 * powerFactor * vitality);
  const double afEndurance = af.endurance;
  if (setup.tournament) {
    const double resistance = setup.pilot.stunResistance;
    h->enduranceMax = core::jsTrunc(core::jsTrunc(afEndurance * 3.6 * (e + 25) / 37) * (resistance + 2) / 3);
    h->stunFactor = core::jsTrunc((resistance + 3) * 0.2 * 0.9 * 256 * (e + 30) / 40);
  } else {
    h->enduranceMax = core::jsTrunc(afEndurance * 3.6 * (e + 16) / 23);
    h->stunFactor = core::jsTrunc(307.2 * (e + 30) / 40);
  }
  // Vitality 1 with power 8, or a robot file with health or endurance 0, computes a maximum of 0,
  // which health bars and the stun decay divide by.
  h->healthMax = std::max(1, h->healthMax);
  h->enduranceMax = std::max(1, h->enduranceMax);
  h->health = h->healthMax;

  auto data = std::make_shared<formats::AfFile>(af);
  chooseVariants(*data, setup, rules.fightMode);
  h->afData = std::move(data);

  obj.direction = setup.direction < 0 ? -1 : 1;
  obj.group = kGroupRobot;
  obj.palOffset = 48 * h->playerId;
  obj.palLimit = 48 * (h->playerId + 1);
  obj.gravity = h->fallSpeed;
  obj.layers = kLayerRobot | (h->playerId == 0 ? kLayerPlayer1 : kLayerPlayer2);
  obj.castShadow = true;
  obj.soundTranslationTable = af.soundTranslationTable;
  obj.hasSoundTable = true;
  installRobotSpawners(obj);
  obj.onAct = [](GameObject& o, int action) { harAct(o, action); };
  obj.onMove = harMove;
  obj.onDynamicTick = harDynamicTick;
  obj.onFinish = harFinished;
  obj.onCollide = harCollide;
  obj.addAnimationEffects(kFxRobot);
  obj.har = std::move(h);
  playStand(obj);
}

void harReset(GameObject& obj) {
  Har* h = obj.har.get();
  if (!h) return;
  obj.gravity = h->fallSpeed;
  h->close = h->executingMove = h->airAttacked = h->isWallhugging = h->isGrabbed = h->jumpDelay = 0;
  h->endurance = h->inStasisTicks = h->throwDuration = h->walkDoneAnim = 0;
  h->state = STATE_STANDING;
  h->health = h->healthMax;
  h->walkDestination = -1;
  // Beyond the counters above, nothing of the last round may hold the robot back: a stasis cut
  // short would leave it halted for good, and locks, block stun, juggles and steering start afresh.
  // The input history, the held direction and running palette fades carry over.
  obj.setHalt(0);
  obj.delAnimationEffects(kFxStasis);
  obj.cvelX = obj.cvelY = 0;
  h->blockDuration = 0;
  h->walkDoneTick = 0;
  h->disabledAnimations.clear();
  h->rehits.clear();
  h->rehitCombo = false;
  h->punchValid = h->kickValid = 0;
  h->stunTimer = 0;
  h->defeatSent = false;
  playStand(obj);
}

void harEvent(GameObject& obj, HarEvent event) {
  Har* h = obj.har.get();
  if (!h) return;
  event.playerId = h->playerId;
  // By index: a hook may register another one.
  for (size_t i = 0; i < h->hooks.size(); ++i) {
    const HarHook hook = h->hooks[i];
    if (hook) hook(event);
  }
  // The controller of the robot's player (the computer opponent listens) hooks in here.
}

// ------------------------------------------------------------------------------------------ moves

void harSetMove(GameObject& obj, int moveId, bool repeat) {
  Har* h = obj.har.get();
  if (!h || !h->afData) return;
  if (obj.animationId() == kMoveWalk && moveId == kMoveWalk) return;  // walking into walking
  const formats::MoveRecord* m = h->afData->move(moveId);
  if (!m) return;
  obj.setAnimation(&m->ani);
  if (m->category == kCatAir && h->state < STATE_VICTORY) h->state = STATE_JUMPING;
  h->height = (m->category == kCatLow || moveId == kMoveCrouch || moveId == kMoveCrouchBlock) ? 30 : 55;
  obj.setRepeat(repeat);
  obj.setStride(1);
  obj.playbackTick();
  obj.startX = obj.posX;
  obj.startY = obj.posY;
  h->damageDone = 0;
  h->damageReceived = 0;
  h->executingMove = 0;
}

void harFaceEnemy(GameObject& obj, const GameObject& enemy) {
  const Har* h = harOf(obj);
  if (h && h->inStasisTicks > 0) return;
  obj.direction = obj.px() > enemy.px() ? -1 : 1;
}

void harWalkTo(GameObject& obj, int x) {
  Har* h = obj.har.get();
  if (!h || !h->afData) return;
  const formats::MoveRecord* walk = h->afData->move(kMoveWalk);
  if (!walk) return;
  h->walkDoneAnim = obj.animationId();
  h->walkDoneTick = int(obj.playerCurrentTick());
  obj.velX = double(h->fwdSpeed) * obj.direction;
  obj.setAnimation(&walk->ani);
  obj.setRepeat(true);
  obj.setStride(1);
  h->walkDestination = x;
  obj.playbackTick();
  obj.startX = obj.posX;
  obj.startY = obj.posY;
}

void harFinished(GameObject& obj) {
  Har* h = obj.har.get();
  if (!h) return;
  h->executingMove = 0;
  const int state = h->state;
  // Block stun holds the block pose one tick at a time.
  if (h->blockDuration > 0 && (state == STATE_BLOCKSTUN || state == STATE_CROUCHBLOCK)) {
    obj.setCustomString("A1");
    obj.playbackTick();
    h->blockDuration -= 1;
    return;
  }
  if (state == STATE_SCRAP || state == STATE_DESTRUCTION) {
    h->state = STATE_DONE;
    harSetMove(obj, kMoveVictory, false);
    harEvent(obj, {.type = HarEventType::DONE});
    return;
  }
  if (state == STATE_VICTORY || state == STATE_DONE) {
    obj.setFinished(false);
    if (obj.animationId() != kMoveVictory) harSetMove(obj, kMoveStand, true);
    return;
  }
  if (state == STATE_RECOIL && h->health <= 0) {
    playDefeat(obj);
    return;
  }
  if (state == STATE_RECOIL && obj.playerLastFrameLetter() == 'M') {  // a knock-down
    harEvent(obj, {.type = HarEventType::RECOVER});
    h->state = STATE_STANDING_UP;
    // Seven ticks of immunity, then the getting-up move, turning to the enemy.
    obj.setCustomString("zzO7-bj2zzO2");
    return;
  }
  if ((state == STATE_RECOIL || state == STATE_STANDING_UP) && (h->endurance >= h->enduranceMax || h->endurance < 0)) {
    if (state == STATE_RECOIL) harEvent(obj, {.type = HarEventType::RECOVER});
    if (h->endurance >= h->enduranceMax) {
      // Dizzy: the stun lasts longer the further the meter overflowed.
      const double over = core::jsTrunc((h->endurance - h->enduranceMax) / 256.0);
      h->endurance = core::jsTrunc((over * -2.5 - 60) * 256);
    }
    h->state = STATE_STUNNED;
    harSetMove(obj, kMoveStunned, true);
    harEvent(obj, {.type = HarEventType::STUN});
    if (GameObject* e = harEnemy(obj)) harEvent(*e, {.type = HarEventType::ENEMY_STUN});
    return;
  }
  if (!harCrouched(obj)) {
    const bool airborne = obj.isAirborne();
    if (state == STATE_RECOIL && airborne) {
      if (h->health <= 0 || h->endurance <= 0) {
        obj.setFinished(false);  // keeps showing its last frame
      } else {
        h->state = STATE_JUMPING;
        harSetMove(obj, kMoveJump, false);
      }
    } else if (state == STATE_RECOIL) {
      harEvent(obj, {.type = HarEventType::RECOVER});
      h->state = STATE_STANDING;
      harSetMove(obj, kMoveStand, true);
      harAct(obj, 0);
    } else if (airborne) {
      h->state = STATE_JUMPING;
      harSetMove(obj, kMoveJump, false);
    } else if (h->health <= 0) {
      playDefeat(obj);
    } else {
      h->airAttacked = 0;
      h->state = STATE_NONE;
      harSetMove(obj, kMoveStand, true);
      harAct(obj, 0);
    }
    return;
  }
  h->state = STATE_NONE;
  harSetMove(obj, kMoveCrouch, true);
  harAct(obj, 0);
}

// ------------------------------------------------------------------------------------- predicates

bool harIdle(const GameObject& obj) {
  const int a = obj.animationId();
  return (a == kMoveStand || a == kMoveCrouch || a == kMoveWalk) && bothAlive(obj);
}

bool harInJump(const GameObject& obj) { return obj.animationId() == kMoveJump && bothAlive(obj); }

bool harWalking(const GameObject& obj) {
  const Har* h = harOf(obj);
  return h && (h->state == STATE_WALKTO || h->state == STATE_WALKFROM);
}

bool harCrouched(const GameObject& obj) {
  const Har* h = harOf(obj);
  return h && (h->state == STATE_CROUCHING || h->state == STATE_CROUCHBLOCK);
}

bool harDrawnInFront(const GameObject& obj) {
  const Har* h = harOf(obj);
  if (!h) return false;
  switch (h->state) {
    case STATE_DEFEAT: return true;
    case STATE_SCRAP:
    case STATE_DESTRUCTION:
    case STATE_VICTORY: return false;
    default: return h->executingMove != 0;
  }
}

}  // namespace icx::engine
