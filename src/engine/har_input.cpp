// A robot's input: the history of directions, then stance changes and jumps.
#include <cstdint>

#include "engine/har.h"
#include "engine/world.h"

namespace icx::engine {

namespace {

constexpr int kActNeutral = 1, kActKick = 2, kActPunch = 4, kActUp = 8, kActDown = 16, kActLeft = 32, kActRight = 64,
              kActEscape = 128;
constexpr int kDirectionBits = kActUp | kActDown | kActLeft | kActRight;

// What a robot is given is what a replay can hold: no escape, never left and right together.
int normalise(int action) {
  action &= ~kActEscape;
  if ((action & kActLeft) && (action & kActRight)) action &= ~(kActLeft | kActRight);
  return action;
}

bool facingAway(const GameObject& obj, const GameObject& enemy) {
  return (enemy.px() - obj.px()) * obj.direction < 0;
}

bool isDown(char entry) { return entry == '1' || entry == '2' || entry == '3'; }

// The end of harAct when no move was found: stance changes and jumps, from the held direction.
// `sinceChange` is the ticks between the previous change of the history and this action.
int stanceAndJump(GameObject& obj, uint32_t sinceChange) {
  Har& h = *obj.har;
  const int f = harHeldDirection(obj);
  const bool airborne = obj.isAirborne();
  if (h.executingMove) {
    if (airborne && h.state < STATE_JUMPING) h.state = STATE_JUMPING;
    return 0;
  }
  if (airborne) {
    if (h.state == STATE_NONE) h.state = STATE_JUMPING;
    const GameObject* enemy = harEnemy(obj);
    if ((f == 4 || f == 6 || f == 1 || f == 3) && enemy && facingAway(obj, *enemy)) {
      harEvent(obj, {.type = HarEventType::AIR_TURN});  // the robot itself does not turn
      return 1;
    }
    return 0;
  }
  if (!harIdle(obj) && !harInJump(obj)) return 0;

  int next = STATE_STANDING;
  switch (f) {
    case 1: next = STATE_CROUCHBLOCK; break;
    case 2:
    case 3: next = STATE_CROUCHING; break;
    case 4: next = STATE_WALKFROM; break;
    case 6: next = STATE_WALKTO; break;
    case 7:
    case 8:
    case 9:
      if (h.jumpDelay != 0) return 0;
      next = STATE_JUMPING;
      break;
    default: break;
  }
  if (next == h.state) return 0;
  h.state = next;

  switch (next) {
    case STATE_CROUCHBLOCK:
    case STATE_CROUCHING:
      harSetMove(obj, kMoveCrouch, true);
      obj.setVel(0, 0);
      break;
    case STATE_STANDING:
      harSetMove(obj, kMoveStand, true);
      obj.setStride(h.stride);
      obj.setVel(0, 0);
      break;
    case STATE_WALKTO:
    case STATE_WALKFROM:
      harSetMove(obj, kMoveWalk, true);
      obj.setStride(h.stride);
      harEvent(obj, {.type = HarEventType::WALK, .direction = next == STATE_WALKTO ? 1 : -1});
      break;
    default: {  // JUMPING
      harSetMove(obj, kMoveJump, false);
      double velX = 0;
      double velY = h.jumpSpeed;
      int direction = 0;
      // The jump animation's sideways parts lie 110 ticks from its ends; stride 7 plays them quickly.
      if (f == 9) {
        velX = double(h.fwdSpeed) * obj.direction;
        obj.setTickPos(110);
        obj.setStride(7);
        direction = 1;
      } else if (f == 7) {
        obj.setPlaybackDirection(0);
        obj.setTickPos(obj.playerLenTicks() - 110);
        velX = -double(h.backSpeed) * obj.direction;
        obj.setStride(7);
        direction = -1;
      } else {
        obj.setTickPos(110);
        if (h.id == kRobotZodovudu) obj.setStride(7);
      }
      // Down held just before: the super jump.
      if (sinceChange <= 6 && h.inputs.size() > 1 && isDown(h.inputs[1])) velY = h.superjumpSpeed;
      obj.setVel(velX, velY);
      harEvent(obj, {.type = HarEventType::JUMP, .direction = direction});
      break;
    }
  }
  return 1;
}

}  // namespace

int actionDigit(int action) {
  switch (action & kDirectionBits) {
    case 0: return 5;
    case kActUp: return 8;
    case kActDown: return 2;
    case kActLeft: return 4;
    case kActRight: return 6;
    case kActUp | kActRight: return 9;
    case kActUp | kActLeft: return 7;
    case kActDown | kActRight: return 3;
    case kActDown | kActLeft: return 1;
    default: return 0;
  }
}

int toRelative(int digit, int direction) {
  if (direction >= 0) return digit;
  switch (digit) {
    case 7: return 9;
    case 9: return 7;
    case 4: return 6;
    case 6: return 4;
    case 1: return 3;
    case 3: return 1;
    default: return digit;
  }
}

bool pushInput(std::string& history, int action) {
  if (action == 0) return false;
  if ((action & kActNeutral) && action != kActNeutral) return false;  // neutral with a button
  const int digit = actionDigit(action & ~(kActKick | kActPunch));
  if (digit == 0) return false;
  const char c = char('0' + digit);
  if (!history.empty() && history.front() == c) return false;
  history.insert(history.begin(), c);
  if (history.size() > kInputHistory) history.resize(kInputHistory);
  return true;
}

int harHeldDirection(const GameObject& obj) {
  if (!obj.har) return 5;
  const int digit = actionDigit(obj.har->heldInput);
  return toRelative(digit == 0 ? 5 : digit, obj.direction);
}

int harAct(GameObject& obj, int action) {
  Har* h = obj.har.get();
  if (!h) return 0;
  action = normalise(action);
  // No input (0) keeps the held direction: it is what the last delivered action held.
  if (action != 0) h->heldInput = action;
  World& world = obj.world();

  if (harIdle(obj)) {
    if (GameObject* enemy = harEnemy(obj); enemy && obj.distance(*enemy) > 4) harFaceEnemy(obj, *enemy);
  }

  const auto now = int32_t(world.tick);
  const uint32_t sinceChange = uint32_t(now) - uint32_t(h->inputChangeTick);
  if (pushInput(h->inputs, action)) {
    h->inputChangeTick = now;
    h->lastInput = char('0' + toRelative(h->inputs.front() - '0', obj.direction));
  }
  if (h->jumpDelay > 0) {
    h->jumpDelay -= 1;
    h->inputChangeTick = now;
  }

  if (obj.halt || (world.hooks.roundStarted && !world.hooks.roundStarted())) return 0;

  if (action & kActKick) {
    h->kickValid = kButtonValidTicks;
  } else if (action & kActPunch) {
    h->punchValid = kButtonValidTicks;
  }
  if (h->endurance < 0) {  // stunned: every button press shortens the stun
    if (h->kickValid > 0 || h->punchValid > 0) {
      h->endurance += 512;
      h->kickValid = h->punchValid = 0;
    }
    return 0;
  }

  if (harRecognise(obj, sinceChange)) return 1;
  return stanceAndJump(obj, sinceChange);
}

}  // namespace icx::engine
