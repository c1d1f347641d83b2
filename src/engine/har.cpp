#include "engine/har.h"

#include <cmath>

#include "core/numeric.h"
#include "engine/world.h"

namespace icx::engine {

namespace {

const Har* harOf(const GameObject& obj) { return obj.har.get(); }

bool bothAlive(const GameObject& obj) {
  const Har* h = harOf(obj);
  if (!h || h->health <= 0) return false;
  const GameObject* e = obj.enemy();
  return !e || !e->har || e->har->health > 0;
}

}  // namespace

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
