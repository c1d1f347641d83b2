// Move recognition: the input history matched against the robot's move strings, the start conditions,
// starting the move; the move list and the two shortcuts that enter moves for the player.
#include <algorithm>

#include "engine/har.h"
#include "engine/world.h"
#include "formats/anim_script.h"

namespace icx::engine {

namespace {

using formats::MoveRecord;

// Same action bits as the input side's; digitAction and sequenceFor build actions from them, so
// they must keep the values harAct decodes.
constexpr int kActNeutral = 1, kActKick = 2, kActPunch = 4, kActUp = 8, kActDown = 16, kActLeft = 32,
              kActRight = 64;

// posConstraints (low byte).
constexpr int kAtWall = 1, kChainOnly = 2, kFireAndIce = 64;
// posConstraintsFull: arena 0 … 4 as 8 << index, the lower level, the destruction finisher.
constexpr int kArenaBits = 248, kWayDown = 8192, kFinisherStarted = 16384;

// A move without the chain-only bit may start from an idle or jumping robot; scrap and destruction
// moves need it even with their frame tag, and moveList and finisher picking skip moves that lack
// it.
bool isFree(const MoveRecord& m) { return (m.posConstraints & kChainOnly) == 0; }

// Without a matchWinner hook nothing counts as decided, so scrap moves and the finisher keys stay
// off.
bool matchDecided(const World& w) { return w.hooks.matchWinner && w.hooks.matchWinner() >= 0; }

// The flags the robot holds for posConstraintsFull's requirements.
int currentFlags(const GameObject& obj) {
  const World& w = obj.world();
  const Har& h = *obj.har;
  int flags = 0;
  // Arena index 0 … 4 gives bits 8, 16, 32, 64, 128 (248 together); arena 2 sets 32. An index
  // outside that range sets none, so any move needing an arena bit fails.
  if (w.arenaBase >= 0 && w.arenaBase <= 4) flags |= 8 << w.arenaBase;
  if (h.wayDown) flags |= kWayDown;
  // Set only when this robot's player has won and the finish hook reports 2; a missing hook leaves
  // it clear.
  if (w.hooks.matchWinner && w.hooks.matchWinner() == h.playerId && w.hooks.matchFinish && w.hooks.matchFinish() == 2)
    flags |= kFinisherStarted;
  return flags;
}

// What keeps the enemy from being thrown (its frame's tags, or being
// hit, blocking or getting up).
bool immuneToThrows(const GameObject& enemy) {
  // Either frame tag alone makes the enemy immune, whatever animation plays.
  if (enemy.frameIsSet(formats::ZZ) || enemy.frameIsSet(formats::ZG)) return true;
  const int a = enemy.animationId();
  return a == kMoveRecoil || a == kMoveStandBlock || a == kMoveCrouchBlock || a == kMoveGetUp;
}

bool throwAllowed(const GameObject& obj, const MoveRecord& m) {
  const GameObject* enemy = harEnemy(obj);
  if (!enemy) return false;
  // The enemy must stand exactly at ground height; any airborne offset blocks the throw.
  if (enemy->posY != kGroundY || immuneToThrows(*enemy)) return false;
  // A throw that continues into another throw uses the range of the second.
  int range = m.successorId;
  // A nextMove of 0 never counts as a follow-up throw, even if slot 0 holds one.
  if (const MoveRecord* next = obj.har->afData->move(m.nextMove); next && m.nextMove && next->category == kCatThrow)
    range = next->successorId;
  // Range 0 means no distance limit.
  if (range == 0) return true;
  // Range is a percentage scaled by the match setting: successorId 50 with throwRange 120 allows
  // distance up to 60.
  return obj.distance(*enemy) <= double(range) * obj.world().matchSettings.throwRange / 100.0;
}

// When the current frame's JN tag names this move's id, moveAllowed skips the category start
// conditions.
bool chainedBy(const GameObject& obj, const MoveRecord& m) {
  return obj.frameIsSet(formats::JN) && obj.frameGet(formats::JN) == m.id;
}

// Fire-and-ice (3) outranks destruction (2) and scrap (1); finisherKeysPoll accepts a JN-named
// move only if its rank lies between 1 and the goal.
int rankOf(const MoveRecord& m) {
  if (m.posConstraints & kFireAndIce) return 3;
  if (m.category == kCatDestruction) return 2;
  if (m.category == kCatScrap) return 1;
  return 0;
}

// Relative digit to action bits for a robot facing `direction`.
int digitAction(char c, int direction) {
  // Forward and back swap with facing: for direction -1, '6' gives kActLeft and '9' gives kActUp |
  // kActLeft. '5' and any other character give neutral.
  const int fwd = direction >= 0 ? kActRight : kActLeft;
  const int back = direction >= 0 ? kActLeft : kActRight;
  switch (c) {
    case '8': return kActUp;
    case '2': return kActDown;
    case '6': return fwd;
    case '4': return back;
    case '9': return kActUp | fwd;
    case '7': return kActUp | back;
    case '3': return kActDown | fwd;
    case '1': return kActDown | back;
    default: return kActNeutral;
  }
}

// The string is a button, then digits newest first, matched against history with its newest entry
// first: "K32" matches a history starting "32", i.e. 2 then 3 pressed before the kick. Older
// history beyond the string is ignored; a lone button matches any history.
bool matches(const MoveRecord& m, char button, std::string_view history, bool defensiveThrows) {
  const std::string& s = m.moveString;
  if (s.empty() || s[0] != button) return false;
  if (s.size() == 1) return true;
  for (size_t k = 1; k < s.size(); ++k) {
    // A history shorter than the string's digits fails.
    if (k - 1 >= history.size()) return false;
    const char entry = history[k - 1];
    if (s[k] == entry) continue;
    // Defensive throws: back also enters a throw that begins with forward.
    if (k == 1 && defensiveThrows && m.category == kCatThrow && s[1] == '6' && entry == '4') continue;
    return false;
  }
  return true;
}

// Setting executingMove makes stanceAndJump leave stance alone while the move runs; a walking
// state is reset first so the move does not start mid-walk.
void startMove(GameObject& obj, const MoveRecord& m) {
  Har& h = *obj.har;
  h.rehits.clear();
  h.rehitCombo = false;
  if (h.state == STATE_WALKTO || h.state == STATE_WALKFROM) h.state = STATE_STANDING;
  harSetMove(obj, m.id, false);
  h.executingMove = 1;
  if (m.category == kCatScrap || m.category == kCatDestruction) {
    obj.horizontalVelocityModifier = 1;
    obj.verticalVelocityModifier = 1;
    // Finishers reset both robots' gravity to their file's fall speed.
    obj.gravity = h.afData->fallSpeed;
    if (GameObject* enemy = harEnemy(obj); enemy && enemy->har) enemy->gravity = enemy->har->afData->fallSpeed;
  }
  if (m.category == kCatScrap) {
    h.state = STATE_SCRAP;
    harEvent(obj, {.type = HarEventType::SCRAP, .move = &m});
  } else if (m.category == kCatDestruction) {
    h.state = STATE_DESTRUCTION;
    harEvent(obj, {.type = HarEventType::DESTRUCTION, .move = &m});
  } else {
    harEvent(obj, {.type = HarEventType::ATTACK, .move = &m});
  }
  // Only fills in a state when none was set: low moves crouch, throw, middle and high moves stand.
  if (h.state == STATE_NONE) {
    if (m.category == kCatThrow || m.category == kCatMiddle || m.category == kCatHigh) h.state = STATE_STANDING;
    else if (m.category == kCatLow) h.state = STATE_CROUCHING;
  }
}

}  // namespace

// Checks run in order: disabled, wall, required flags, category start condition (skipped when
// chained by JN), then a decided match for scrap. A move needing arena 2 and the lower level
// requires 32 | 8192, and both must be held.
bool moveAllowed(const GameObject& obj, const MoveRecord& m) {
  const Har* h = obj.har.get();
  if (!h) return false;
  const bool free = isFree(m);
  if (h->disabledAnimations.count(m.id)) return false;
  // isWallhugging must be exactly 1.
  if ((m.posConstraints & kAtWall) && h->isWallhugging != 1) return false;
  if (const int req = m.posConstraintsFull & (kArenaBits | kWayDown | kFinisherStarted); req != 0) {
    if ((currentFlags(obj) & req) != req) return false;
  }
  if (!chainedBy(obj, m)) {
    auto tag = [&](uint8_t t) { return obj.frameIsSet(t); };
    bool ok = false;
    switch (m.category) {
      // Air moves start from a JZ or JJ tag, or in a jump with a free move and no air attack yet.
      case kCatAir: ok = tag(formats::JZ) || tag(formats::JJ) || (harInJump(obj) && free && h->airAttacked == 0); break;
      // Even with the JG tag, the enemy must still be throwable and in range.
      case kCatThrow: ok = (tag(formats::JG) || (harIdle(obj) && free)) && throwAllowed(obj, m); break;
      case kCatLow: ok = tag(formats::JL) || (harIdle(obj) && free); break;
      case kCatMiddle: ok = tag(formats::JM) || (harIdle(obj) && free); break;
      case kCatHigh: ok = tag(formats::JH) || (harIdle(obj) && free); break;
      case kCatScrap: ok = tag(formats::JF) && h->state != STATE_DONE && free; break;
      case kCatDestruction: ok = tag(formats::JF2) && free; break;
      default: ok = false; break;  // only through `jn`
    }
    if (!ok) return false;
  }
  // Scrap needs a decided match even when chained.
  if (m.category == kCatScrap && !matchDecided(obj.world())) return false;
  return true;
}

const MoveRecord* findMove(const GameObject& obj, char button, std::string_view history) {
  const Har& h = *obj.har;
  const bool defensive = obj.world().matchSettings.defensiveThrows;
  // Ids are scanned upward and the first allowed match wins, so a lower id takes priority over a
  // longer string.
  for (int id = kMoveFirstAttack; id <= 69; ++id) {
    const MoveRecord* m = h.afData->move(id);
    if (m && matches(*m, button, history, defensive) && moveAllowed(obj, *m)) return m;
  }
  return nullptr;
}

int harRecognise(GameObject& obj, uint32_t sinceChange) {
  Har& h = *obj.har;
  std::string history;
  // Once more than kInputWindowTicks pass since the last change, only the newest entry is kept, so
  // strings with more than one digit cannot match.
  const size_t n = sinceChange > kInputWindowTicks ? std::min<size_t>(1, h.inputs.size()) : h.inputs.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = h.inputs[i];
    // Stored digits are turned relative to facing; other entries, such as the consumed marker,
    // pass unchanged and match no digit.
    history += c >= '1' && c <= '9' ? char('0' + toRelative(c - '0', obj.direction)) : c;
  }

  const MoveRecord* found = nullptr;
  // Punch is tried first; with both buffered, a punch move wins.
  if (h.punchValid > 0) found = findMove(obj, 'P', history);
  if (!found && h.kickValid > 0) found = findMove(obj, 'K', history);
  if (found) {
    // Both buffers clear, so one press starts at most one move.
    h.punchValid = h.kickValid = 0;
    // The newest entry is replaced after a directional move, so that motion cannot feed another
    // multi-digit move.
    if (found->moveString.size() > 1 && !h.inputs.empty()) h.inputs[0] = kInputConsumed;
  }

  // A wall slam's follow-up: the move the frame names, whatever was found.
  if (obj.frameIsSet(formats::JN) && obj.frameIsSet(formats::CW)) {
    const GameObject* enemy = harEnemy(obj);
    if (enemy && enemy->har && enemy->har->state == STATE_WALLDAMAGE) {
      if (const MoveRecord* follow = h.afData->move(obj.frameGet(formats::JN))) found = follow;
    }
  }
  if (!found) return 0;
  startMove(obj, *found);
  return 1;
}

// Turns a move string into actions in press order, the button joined to the last direction: facing
// right, "K23" gives Down|Right, then Down|Kick. With no digits or a final neutral, the button is
// its own action.
std::vector<int> sequenceFor(std::string_view s, int direction) {
  if (s.empty() || (s[0] != 'P' && s[0] != 'K')) return {};
  std::vector<int> out;
  for (size_t i = s.size(); i-- > 1;) out.push_back(digitAction(s[i], direction));
  const int button = s[0] == 'K' ? kActKick : kActPunch;
  if (out.empty() || out.back() == kActNeutral) out.push_back(button);
  else out.back() |= button;
  return out;
}

// Only digits 1 … 9 may follow the button.
bool plainMoveString(std::string_view s) {
  if (s.empty() || (s[0] != 'P' && s[0] != 'K')) return false;
  return std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// Reverses to press order, drops a leading 5, and keeps a 5 only at the end or between two
// different non-5 digits: "P5265" shows "625", "P252" shows "22".
std::string displayedInput(std::string_view s) {
  std::string chrono;
  for (size_t i = s.size(); i-- > 1;) chrono += s[i];
  if (!chrono.empty() && chrono.front() == '5') chrono.erase(0, 1);
  std::string out;
  for (size_t i = 0; i < chrono.size(); ++i) {
    if (chrono[i] == '5') {
      const bool last = i + 1 == chrono.size();
      const bool between = i > 0 && i + 1 < chrono.size() && chrono[i - 1] != '5' && chrono[i + 1] != '5' &&
                           chrono[i - 1] != chrono[i + 1];
      if (!last && !between) continue;
    }
    out += chrono[i];
  }
  return out;
}

std::vector<MoveListEntry> moveList(const formats::AfFile& af) {
  struct Group {
    const char* name;
    std::vector<int> categories;
  };
  // Group order fixes the list order, and each group scans all slots again.
  const Group groups[] = {{"THROW", {kCatThrow}},
                          {"SPECIAL", {kCatLow, kCatMiddle, kCatHigh}},
                          {"AIR", {kCatAir}},
                          {"SCRAP", {kCatScrap}},
                          {"DESTRUCT", {kCatDestruction}}};
  std::vector<MoveListEntry> out;
  for (const Group& g : groups) {
    for (int id = 0; id < formats::kAfMoveSlots; ++id) {
      const MoveRecord* m = af.move(id);
      if (!m || !isFree(*m) || !plainMoveString(m->moveString)) continue;
      if (std::find(g.categories.begin(), g.categories.end(), m->category) == g.categories.end()) continue;
      // A plain attack (a button with at most one of 1 2 3 4 6) is no special move. Robot files carry
      // no move names, so only throws are kept among them.
      const std::string& s = m->moveString;
      const bool plain =
          s.size() == 1 || (s.size() == 2 && std::string_view("12346").find(s[1]) != std::string_view::npos);
      if (plain && m->category != kCatThrow) continue;
      MoveListEntry e{g.name, id, s[0], displayedInput(s)};
      // Duplicates by group, button and input keep the lowest id.
      const bool seen = std::any_of(out.begin(), out.end(), [&](const MoveListEntry& o) {
        return o.group == e.group && o.button == e.button && o.input == e.input;
      });
      if (!seen) out.push_back(std::move(e));
    }
  }
  for (int id = 0; id < formats::kAfMoveSlots; ++id) {
    const MoveRecord* m = af.move(id);
    // Under the 8 << index layout 64 is arena 3's bit; these entries come last and skip the free
    // and plain-string filters.
    const int all = 64 | kWayDown | kFinisherStarted;
    if (m && (m->posConstraintsFull & all) == all)
      out.push_back(
          {"FIRE & ICE", id, m->moveString.empty() ? char(0) : m->moveString[0], displayedInput(m->moveString)});
  }
  return out;
}

// Airborne picks the first AIR entry; on the ground the held direction picks a SPECIAL index, down
// 3, up 4, forward 1, back 2, none 0. An index past the list falls back to the first: down with
// three specials gives the first.
std::vector<int> specialButtonActions(const GameObject& obj, int held) {
  if (!obj.har) return {};
  const std::vector<MoveListEntry> list = moveList(*obj.har->afData);
  std::vector<const MoveListEntry*> air, special;
  for (const MoveListEntry& e : list) {
    if (e.group == "AIR") air.push_back(&e);
    if (e.group == "SPECIAL") special.push_back(&e);
  }
  const MoveListEntry* pick = nullptr;
  if (obj.isAirborne()) {
    if (!air.empty()) pick = air.front();
  } else if (!special.empty()) {
    const int fwd = obj.direction >= 0 ? kActRight : kActLeft;
    const int back = obj.direction >= 0 ? kActLeft : kActRight;
    size_t index = 0;
    if (held & kActDown) index = 3;
    else if (held & kActUp) index = 4;
    else if (held & fwd) index = 1;
    else if (held & back) index = 2;
    pick = index < special.size() ? special[index] : special.front();
  }
  if (!pick) return {};
  return sequenceFor(obj.har->afData->move(pick->moveId)->moveString, obj.direction);
}

bool harFinishing(const GameObject& obj) {
  if (!obj.har || !matchDecided(obj.world())) return false;
  const int s = obj.har->state;
  return s == STATE_VICTORY || s == STATE_SCRAP || s == STATE_DESTRUCTION;
}

std::vector<int> finisherKeysPoll(FinisherKeys& fk, const GameObject* robot, int sceneSerial, int pressed,
                                  bool autoMode) {
  // A new scene serial resets the goal and the last entered move.
  if (fk.scene != sceneSerial) {
    fk.scene = sceneSerial;
    fk.goal = 0;
    fk.entered = -1;
  }
  // Without a decided match, or once the robot is done, the goal drops to 0.
  if (!robot || !robot->har || !matchDecided(robot->world()) || robot->har->state == STATE_DONE) {
    fk.goal = 0;
    return {};
  }
  if (pressed & kFinisherKeyScrap) fk.goal = std::max(fk.goal, 1);
  if (pressed & kFinisherKeyDestruction) fk.goal = std::max(fk.goal, 2);
  if (pressed & kFinisherKeyFireAndIce) fk.goal = std::max(fk.goal, 3);
  const Har& h = *robot->har;
  if (autoMode && harFinishing(*robot)) {
    // Auto mode aims one stage past the current one: victory asks for scrap, scrap for
    // destruction, destruction for fire-and-ice.
    const int rank = h.state == STATE_VICTORY ? 1 : h.state == STATE_SCRAP ? 2 : 3;
    fk.goal = std::max(fk.goal, rank);
  }
  if (fk.goal <= 0) return {};

  const formats::AfFile& af = *h.afData;
  const MoveRecord* pick = nullptr;
  if (robot->frameIsSet(formats::JN)) {
    const MoveRecord* m = af.move(robot->frameGet(formats::JN));
    if (m && rankOf(*m) >= 1 && rankOf(*m) <= fk.goal && plainMoveString(m->moveString)) pick = m;
  }
  auto firstOf = [&](int category) -> const MoveRecord* {
    for (int id = 0; id < formats::kAfMoveSlots; ++id) {
      const MoveRecord* m = af.move(id);
      if (m && m->category == category && isFree(*m) && plainMoveString(m->moveString)) return m;
    }
    return nullptr;
  };
  // Fallbacks take the first free, plain move of the next finisher category, only while its JF or
  // JF2 tag is set.
  if (!pick && fk.goal >= 1 && h.state == STATE_VICTORY && robot->frameIsSet(formats::JF)) pick = firstOf(kCatScrap);
  if (!pick && fk.goal >= 2 && h.state == STATE_SCRAP && robot->frameIsSet(formats::JF2))
    pick = firstOf(kCatDestruction);
  if (!pick) return {};

  const int64_t now = robot->world().tick;
  // The same move is not entered again within 6 ticks; empty results come back in between.
  if (fk.entered == pick->id && now - fk.enteredTick < 6) return {};
  fk.entered = pick->id;
  fk.enteredTick = now;
  return sequenceFor(pick->moveString, robot->direction);
}

}  // namespace icx::engine
