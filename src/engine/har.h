#pragma once
// Robots (HARs): a robot is a GameObject of group 2 whose `har` is this record and whose callbacks
// are the robot handlers: input (`harAct`), physics (`harMove`), hits (`harCollide`, with the hit
// rules), per-tick timers, walls, stun and presentation (`harDynamicTick`) and what follows an
// animation's end (`harFinished`). The ground is y = 190, the walls x = 20 and x = 300.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "formats/af.h"
#include "formats/pilot.h"

namespace icx::engine {

// Robot states. The order is part of the rules: code tests "below VICTORY" and "VICTORY or above".
enum HarState : int {
  STATE_NONE = 0,  // transient: an animation just ended, the next input decides
  STATE_STANDING = 1,
  STATE_WALKTO = 2,
  STATE_WALKFROM = 3,
  STATE_CROUCHING = 4,
  STATE_CROUCHBLOCK = 5,
  STATE_JUMPING = 6,
  STATE_RECOIL = 7,
  STATE_STANDING_UP = 8,
  STATE_STUNNED = 9,
  STATE_BLOCKSTUN = 10,
  STATE_VICTORY = 11,
  STATE_DEFEAT = 12,
  STATE_SCRAP = 13,
  STATE_DESTRUCTION = 14,
  STATE_WALLDAMAGE = 15,
  STATE_DONE = 16,
};

enum class HarEventType : int {
  JUMP = 0,
  AIR_TURN = 1,
  WALK = 2,
  AIR_ATTACK_DONE = 3,
  ATTACK = 4,
  ENEMY_BLOCK = 5,
  ENEMY_BLOCK_PROJECTILE = 6,
  BLOCK = 7,
  BLOCK_PROJECTILE = 8,
  LAND_HIT = 9,
  LAND_HIT_PROJECTILE = 10,
  TAKE_HIT = 11,
  TAKE_HIT_PROJECTILE = 12,
  HAZARD_HIT = 13,
  ENEMY_HAZARD_HIT = 14,
  STUN = 15,
  ENEMY_STUN = 16,
  RECOVER = 17,
  HIT_WALL = 18,
  LAND = 19,
  DEFEAT = 20,
  SCRAP = 21,
  DESTRUCTION = 22,
  DONE = 23,
};

struct HarEvent {
  HarEventType type = HarEventType::JUMP;
  int playerId = 0;
  const formats::MoveRecord* move = nullptr;
  int info = 0;       // hazard
  int direction = 0;  // +1, −1 or 0 (JUMP, WALK)
  int wall = 0;       // 0 left, 1 right (HIT_WALL)
};
using HarHook = std::function<void(const HarEvent&)>;

// Fixed animation slots of a robot file that the engine plays by number.
inline constexpr int kMoveJump = 1;
inline constexpr int kMoveGetUp = 2;
inline constexpr int kMoveStunned = 3;
inline constexpr int kMoveCrouch = 4;
inline constexpr int kMoveStandBlock = 5;
inline constexpr int kMoveCrouchBlock = 6;
inline constexpr int kMoveDebris = 7;
inline constexpr int kMoveBlockSpark = 8;
inline constexpr int kMoveRecoil = 9;
inline constexpr int kMoveWalk = 10;
inline constexpr int kMoveStand = 11;
inline constexpr int kMoveFirstAttack = 15;  // 15 … 69: searched by the move recogniser
inline constexpr int kMoveFinalDefeat = 47;
inline constexpr int kMoveVictory = 48;
inline constexpr int kMoveDefeat = 49;

// Move categories.
inline constexpr int kCatThrow = 2;
inline constexpr int kCatLow = 4;
inline constexpr int kCatMiddle = 5;
inline constexpr int kCatHigh = 6;
inline constexpr int kCatAir = 7;
inline constexpr int kCatProjectile = 8;
inline constexpr int kCatHazard = 10;
inline constexpr int kCatScrap = 12;
inline constexpr int kCatDestruction = 13;

// The robot ids of the built-in roster the rules name.
inline constexpr int kRobotZodovudu = 8;
inline constexpr int kRobotDezu = 10;

struct Har {
  std::string kind = "har";
  int id = 0;  // robot id (0 … 10 built in; generated robots 11 … 14)
  int playerId = 0, pilotId = 0;
  int state = STATE_STANDING;
  int executingMove = 0;
  int close = 0;
  std::shared_ptr<formats::AfFile> afData;  // run-time copy: variants chosen at creation
  int damageDone = 0, damageReceived = 0;
  int airAttacked = 0;
  int isWallhugging = 0;
  int isGrabbed = 0;
  int jumpDelay = 0;
  int lastDamageValue = 0, lastStunValue = 0;
  int punchValid = 0, kickValid = 0;
  float jumpSpeed = 0, superjumpSpeed = 0, fallSpeed = 0, fwdSpeed = 0, backSpeed = 0;
  int inStasisTicks = 0, throwDuration = 0, blockDuration = 0;
  bool cornerpushVelApplied = false, cornerpushEnabled = false;
  int lastHitRawDamage = 0;
  int height = 55;
  int stride = 1;
  int stunFactor = 0;
  int healthMax = 1, health = 1;
  int enduranceMax = 1, endurance = 0;
  std::string inputs;  // input history, newest first (move recognition)
  int inputChangeTick = 0;
  char lastInput = 0;
  // The last action delivered to the robot (`harAct`): what landing, steering and the `ad`/`at`
  // tags read as the "held direction", so replays and peers agree (never a live device).
  int heldInput = 0;
  uint8_t stunTimer = 0;
  int pPalRef = 0, pHarSwitch = 0, pFadeInTicks = 0, pFadeInTicksLeft = 0, pSustainTicksLeft = 0, pFadeOutTicks = 0,
      pFadeOutTicksLeft = 0, pColorFn = 0;
  int walkDestination = -1, walkDoneAnim = 0, walkDoneTick = 0;
  int customDefeatAnimation = 0;
  std::vector<int> rehits;
  bool rehitCombo = false;
  std::vector<HarHook> hooks;
  std::map<int, int> disabledAnimations;  // move id → ticks
  // Trail silhouettes by animation id × 256 + sprite index (sprite indices restart in every move).
  // Shared: a ghost keeps its silhouette alive after the robot has gone.
  std::map<int, std::shared_ptr<const formats::LoadedAnimation>> trailCache;
  bool wayDown = false;
  // What the damage rules read of the pilot: power (and in tournaments arm and leg power) for the
  // damage dealt, armour for the damage taken by a tournament pilot (one with a photo).
  bool tournament = false;
  bool armored = false;
  int power = 0, armor = 0, armPower = 0, legPower = 0;
  bool defeatSent = false;  // DEFEAT goes out once a round
};

// What `harCreate` needs besides the object and the robot file.
struct HarSetup {
  int direction = 1;
  int robotId = 0;
  formats::Pilot pilot;  // agility, endurance, stun resistance, arm and leg speed, enhancements
  int playerId = 0;
  bool wayDown = false;
  bool tournament = false;  // a tournament fight: fixed power, vitality and jump height
};

// Fills the object and its Har: derived statistics, object setup, move variants, then plays move 11.
void harCreate(GameObject& obj, const formats::AfFile& af, const HarSetup& setup);
// A new round: the counters of the record back to their start, full health, move 11.
void harReset(GameObject& obj);
// Plays a move: the central operation (walking into walking does nothing; a missing id does nothing).
void harSetMove(GameObject& obj, int moveId, bool repeat);
void harFaceEnemy(GameObject& obj, const GameObject& enemy);
void harWalkTo(GameObject& obj, int x);
// What follows when the robot's animation ends without repeat (the robot's onFinish).
void harFinished(GameObject& obj);
// Delivers an event (its playerId filled in) to every hook of the robot.
void harEvent(GameObject& obj, HarEvent event);
// Input for one tick: an action bit set (1 neutral, 2 kick, 4 punch, 8 up, 16 down, 32 left, 64
// right; 0 is no input): the history, move recognition, then stances and jumps. Returns 1 when the
// action started something (a move, a stance change, a jump, an air turn), else 0.
int harAct(GameObject& obj, int action);
// Physics of one tick (the robot's onMove): steering, walk-to arrival, landing, friction, gravity.
void harMove(GameObject& obj);
// Timers, stun decay, stasis and throw countdowns, walls, palette fades and the trail (onDynamicTick).
void harDynamicTick(GameObject& obj);
// The robot's palette band: the lighting of the arena with BK file id 8 and the fades of the `p*` tags.
void harPaletteTransform(GameObject& obj, formats::Palette& palette);
void addStun(GameObject& obj, int s);
void enduranceDecay(GameObject& obj);
// Run by the fight scene at the start of each of its dynamic ticks.
void pushPlayers(World& world);
void landingDust(GameObject& obj, bool withSound, double power = 6);

// The other player's robot, or null.
GameObject* harEnemy(const GameObject& obj);

// Input history: keypad digits '1' … '9', newest first, at most kInputHistory entries.
inline constexpr size_t kInputHistory = 10;
// The keypad digit (1 … 9) of an action's direction bits; 0 when they contradict each other
// (left with right, up with down). Buttons are ignored; no direction is 5.
int actionDigit(int action);
// A screen direction as seen by a robot facing `direction`: facing left swaps 7/9, 4/6 and 1/3.
int toRelative(int digit, int direction);
// Records the action's direction at the front of the history; false when nothing changed (action 0,
// contradicting directions, 1 with a button, or the same digit as the newest).
bool pushInput(std::string& history, int action);
// The held direction relative to the robot's facing (6 toward its front): from `heldInput`.
int harHeldDirection(const GameObject& obj);

// ------------------------------------------------------------------------------ move recognition
// A move string is the button ('P' punch, 'K' kick) followed by relative keypad digits, newest
// first ("P6321": down-back, down, down-forward, forward, then punch).

// Written over the newest history entry when a move with directions starts: it matches no digit, so
// the same motion cannot start a second move.
inline constexpr char kInputConsumed = 'x';
// A button press stays usable for this many ticks.
inline constexpr int kButtonValidTicks = 3;
// After more than this many ticks without a direction change only the newest entry is matched.
inline constexpr uint32_t kInputWindowTicks = 9;

// The start conditions of a move: disabled moves, walls, arena, the lower level, the finisher flag,
// chaining tags of the current frame, the categories' stances and the throw range.
bool moveAllowed(const GameObject& obj, const formats::MoveRecord& move);
// The first move of ids 15 … 69 with the button whose string matches `history` (relative digits,
// newest first) and that `moveAllowed` lets start; null when none.
const formats::MoveRecord* findMove(const GameObject& obj, char button, std::string_view history);
// The recognition part of `harAct`, after the button validity: match the history (`sinceChange` the
// ticks since its previous change), take the wall follow-up, start the move. 1 when a move started.
int harRecognise(GameObject& obj, uint32_t sinceChange);
// The actions (bits) that enter a move string for a robot facing `direction`, in order; empty for a
// string that does not start with a button.
std::vector<int> sequenceFor(std::string_view moveString, int direction);
// Whether the string is a button followed only by digits 1 … 9 (what menus and shortcuts enter).
bool plainMoveString(std::string_view moveString);

// The move list of the controls help, which the special button also uses.
struct MoveListEntry {
  std::string group;  // "THROW", "SPECIAL", "AIR", "SCRAP", "DESTRUCT", "FIRE & ICE"
  int moveId = 0;
  char button = 0;
  std::string input;  // chronological, as shown
};
std::vector<MoveListEntry> moveList(const formats::AfFile& af);
// The input sequence a move string shows: chronological, a leading 5 dropped, other 5s kept only at
// the end or between two different directions.
std::string displayedInput(std::string_view moveString);

// The special button: the actions of the move it picks for a robot holding `held` (action bits, screen
// directions), to be delivered after the tick's normal action; empty when there is none.
std::vector<int> specialButtonActions(const GameObject& obj, int held);

// The finisher keys of one controller.
struct FinisherKeys {
  int goal = 0;      // 0 none, 1 scrap, 2 destruction, 3 fire and ice
  int entered = -1;  // move id last entered
  int64_t enteredTick = 0;
  int scene = 0;     // the scene serial the state belongs to
};
inline constexpr int kFinisherKeyScrap = 1, kFinisherKeyDestruction = 2, kFinisherKeyFireAndIce = 4;
// Whether a robot is finishing: the match is decided and it is in VICTORY, SCRAP or DESTRUCTION.
bool harFinishing(const GameObject& obj);
// One poll of the finisher keys: `keys` the pressed keys (kFinisherKey*), `autoMode` the special
// button pressed while finishing. Returns the actions to deliver to the robot in this tick.
std::vector<int> finisherKeysPoll(FinisherKeys& keys, const GameObject* robot, int sceneSerial, int pressed,
                                  bool autoMode);

bool harIdle(const GameObject& obj);
bool harInJump(const GameObject& obj);
bool harWalking(const GameObject& obj);
bool harCrouched(const GameObject& obj);
bool harDrawnInFront(const GameObject& obj);

}  // namespace icx::engine
