/*
 * Implements the game object: its position and velocity, an animation script played frame by frame
 * through a cursor, and drawing with palette effects. Each tick the world calls
 * dynamicTickAdvance, which ages the object, follows an attached object, counts down halt and
 * steps the cursor. It then calls dynamicTickApply, which runs the tick hook, hands screen shake
 * to the world and applies pending frames, `stride` of them per tick. Applying a frame interprets
 * its tags: movement, walls, spawns, sound, music, palette and sprite state. Hooks reached from a
 * frame may reload or free the object, so the load serial is captured first and checked through
 * stillPlaying after each such call.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.h"
#include "engine/har.h"
#include "engine/world.h"
#include "formats/palette_transform.h"

namespace icx::engine {

using formats::ScriptFrame;
using Tag = formats::AnimTag;

namespace {

// Marks the previous position as unknown, so interpolationShift draws the object's first tick
// unshifted.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Compared with animationId() to choose the target of MU pairs and to let T sounds play.
constexpr int kMoveBeingHit = 9;

// rand(n) of the match generator. A count that is not positive draws nothing and gives 0: the
// random spawn placement computes rand(320 − 2r), which goes negative for r > 160.
int randBelow(World& w, int n) { return n <= 0 ? 0 : int(w.rand.integer(uint32_t(n))); }

// A 6-bit palette level widened to 8 bits as the palette files are: v·4 plus its top two bits.
int widen6(int v) { return ((v * 4) | ((v >> 4) & 3)) & 255; }

// The horizontal facing the held action asks for: −1 left, +1 right, 0 neither (or both).
int heldFacing(int held) {
  // Bit 32 asks for left and bit 64 for right; held 96 sets both and gives 0.
  const bool left = (held & 32) != 0, right = (held & 64) != 0;
  return left == right ? 0 : (left ? -1 : 1);
}

// The tick count a slide lasts, kept in int range (frame lengths are 16-bit, but many add up).
int slideTicks(int64_t ticks) { return int(std::min<int64_t>(ticks, std::numeric_limits<int>::max())); }

}  // namespace

// The start and current position are both the spawn point; the previous position stays NaN until
// the first snapshotPosition.
GameObject::GameObject(World& world, double x, double y, double vx, double vy)
    : startX(x), startY(y), posX(x), posY(y), prevPosX(kNaN), prevPosY(kNaN), velX(vx), velY(vy), world_(&world) {}

GameObject::~GameObject() = default;

// ------------------------------------------------------------------------------------- the record

int GameObject::px() const { return core::jsTrunc(posX); }
int GameObject::py() const { return core::jsTrunc(posY); }

void GameObject::setPos(double x, double y) {
  // Stored already truncated, so posX and px() agree right after a set.
  posX = core::jsTrunc(x);
  posY = core::jsTrunc(y);
}

// A null animation also unloads the script and clears loaded_, so ticks neither advance nor apply
// frames.
void GameObject::setAnimation(const formats::LoadedAnimation* animation) {
  curAnimation_ = animation;
  reloadPlayer(animation ? world().script(animation->animationString) : nullptr);
  loaded_ = animation != nullptr;
}

// Plays a script string without changing curAnimation_, so sprites still come from the current
// animation; loaded_ is set even when the string yields no script, and the first frameAdvance then
// finishes playback.
void GameObject::setCustomString(std::string_view text) {
  reloadPlayer(world().script(text));
  loaded_ = true;
}

// Resets the cursor, the phase (0, not started), slide and hit-window counters for a fresh script,
// and bumps loadSerial_ so a frame being applied can tell that it was replaced.
void GameObject::reloadPlayer(const formats::AnimationScript* script) {
  AnimationState& as = animationState;
  as.reader.load(script);
  as.phase = 0;
  as.disableD = false;
  as.pendingApply = false;
  as.reverse = false;
  slideTimer = 0;
  slideVelX = slideVelY = 0;
  qCounter = qVal = canHit = 0;
  ++loadSerial_;
}

// A sprite override freezes the choice; an index the animation lacks clears the sprite to -1
// rather than keeping the old one, and a new sprite resets the flips.
void GameObject::selectSprite(int i) {
  if (spriteOverride) return;
  if (i < 0 || !curAnimation_ || !curAnimation_->getSprite(i)) {
    curSpriteId = -1;
    return;
  }
  curSpriteId = i;
  spriteState.flipmode = 0;
}

// A negative tick counts from the end: -1 on a 60-tick script seeks to 59. Nothing happens while
// halted or unloaded.
void GameObject::setTickPos(int64_t t) {
  formats::FrameCursor& r = animationState.reader;
  if (!loaded_ || !r.script || halt != 0) return;
  r.markPrevious();
  r.seek(t < 0 ? r.script->totalTicks + t : t);
}

// Clearing halt also drops a remaining timed halt, which dynamicTickAdvance would otherwise set
// again on the next tick.
void GameObject::setHalt(int h) {
  halt = h;
  if (h == 0) haltTicks = 0;
}

// dynamicTickAdvance counts this down and lifts halt at 0: with 3, the next two advances stay
// frozen and the third plays.
void GameObject::setHaltTicks(int n) {
  haltTicks = n;
  halt = n > 0 ? 1 : 0;
}

// Phase 2 means finished; unfinishing goes back to playing (1), never to the unstarted phase 0.
void GameObject::setFinished(bool b) {
  if (b)
    animationState.phase = 2;
  else if (animationState.phase == 2)
    animationState.phase = 1;
}

// A zero correction also turns the shadow off.
void GameObject::setShadowCorrectionY(int v) {
  oShadowCorrection = v;
  if (v == 0) castShadow = false;
}

const formats::LoadedSprite* GameObject::currentSprite() const {
  return curAnimation_ ? curAnimation_->getSprite(curSpriteId) : nullptr;
}

// The unscaled sprite size, or {0, 0} without a sprite.
std::array<int, 2> GameObject::size() const {
  const formats::LoadedSprite* s = currentSprite();
  return s ? std::array<int, 2>{s->width(), s->height()} : std::array<int, 2>{0, 0};
}

// Above the ground line, moving up (negative velY), or on a frame tagged UG.
bool GameObject::isAirborne() const { return posY < kGroundY || velY < 0 || frameIsSet(Tag::UG); }

double GameObject::distance(const GameObject& o) const {
  const double dx = posX - o.posX, dy = posY - o.posY;
  return std::sqrt(dx * dx + dy * dy);
}

// fromSpawn keeps dynamicTickApply from starting the object in its creation tick; the cursor
// starts at tick 1.
void GameObject::playerInitSpawned() {
  animationState.fromSpawn = true;
  animationState.reader.reset();
  animationState.reader.seek(1);
}

int64_t GameObject::playerLenTicks() const {
  const formats::AnimationScript* s = animationState.reader.script;
  return s ? s->totalTicks : 0;
}

// The sprite index as a letter, 0 giving 'A'; also 'A' without a script.
char GameObject::playerLastFrameLetter() const {
  const formats::AnimationScript* s = animationState.reader.script;
  return char('A' + (s ? s->lastFrameSprite() : 0));
}

// Id 0 means no enemy; a missing or dead object also gives null.
GameObject* GameObject::enemy() const {
  if (animationState.enemyObjId == 0) return nullptr;
  GameObject* e = world_->findObject(animationState.enemyObjId);
  return e && e->alive ? e : nullptr;
}

// ------------------------------------------------------------------------------------------ ticks

void GameObject::snapshotPosition() {
  // The position interpolationShift measures this tick's movement from.
  prevPosX = posX;
  prevPosY = posY;
}

void GameObject::dynamicTickAdvance() {
  ++age;
  // An attached object takes its holder's truncated position and facing before its own frame
  // advances; a gone or dead holder leaves it where it is.
  if (attachedToId != 0) {
    if (const GameObject* o = world().findObject(attachedToId); o && o->alive) {
      posX = o->px();
      posY = o->py();
      direction = o->direction;
    }
  }
  // Counted down before the halt check, so the tick that reaches 0 already advances.
  if (haltTicks > 0) {
    --haltTicks;
    halt = haltTicks > 0 ? 1 : 0;
  }
  if (loaded_ && halt == 0) frameAdvance();
}

void GameObject::move() {
  if (onMove) onMove(*this);
}

void GameObject::collide(GameObject& other) {
  if (onCollide) onCollide(*this, other);
}

void GameObject::dynamicTick() {
  if (onDynamicTick) onDynamicTick(*this);
}

void GameObject::staticTick() {
  if (onStaticTick) onStaticTick(*this);
}

void GameObject::act(int action) {
  if (onAct) onAct(*this, action);
}

void GameObject::dynamicTickApply() {
  if (onDynamicTick) onDynamicTick(*this);
  // Shake set by a frame is applied below, after this transfer, so it reaches the world ×4 on the
  // next call and is cleared, which sends it once.
  if (spriteState.screenShakeVertical != 0) {
    world().screenShakeVertical = spriteState.screenShakeVertical * 4;
    spriteState.screenShakeVertical = 0;
  }
  if (spriteState.screenShakeHorizontal != 0) {
    world().screenShakeHorizontal = spriteState.screenShakeHorizontal * 4;
    spriteState.screenShakeHorizontal = 0;
  }
  if (!loaded_) return;
  AnimationState& as = animationState;
  // Objects created during the tick start at once (spawned ones wait for their first advance).
  if (as.phase == 0 && halt == 0 && !as.fromSpawn) frameAdvance();
  // pendingApply comes from this tick's frameAdvance in dynamicTickAdvance or the one just above;
  // halted or finished objects apply nothing.
  if (!as.pendingApply) return;
  frameApply();
  // `stride` is read each round: a tag that starts another move sets it back to 1.
  for (int i = 1; i < stride; ++i) {
    // Each extra round plays one more script tick, so stride 3 steps and applies up to three ticks
    // per world tick.
    frameAdvance();
    if (as.pendingApply) frameApply();
  }
}

// Advance and apply in one step, with no hooks, shake, halt check or stride.
void GameObject::playbackTick() {
  frameAdvance();
  if (animationState.pendingApply) frameApply();
}

// onFree runs while the animation is still set; afterwards the object is unloaded and its serial
// bumped, so a frame being applied stops.
void GameObject::free() {
  if (onFree) onFree(*this);
  curAnimation_ = nullptr;
  animationState.reader.load(nullptr);
  loaded_ = false;
  curSpriteId = -1;
  ++loadSerial_;
}

// ---------------------------------------------------------------------------------- frame advance

void GameObject::finishPlayback() {
  // Set before onFinish, so a hook that loads another animation or resets the phase leaves a phase
  // other than 2 behind.
  animationState.phase = 2;
  if (onFinish) onFinish(*this);
  // What onFinish started (another animation, or the object kept running) is left as it is.
  if (animationState.phase == 2) curSpriteId = -1;
}

void GameObject::frameAdvance() {
  AnimationState& as = animationState;
  formats::FrameCursor& r = as.reader;
  as.pendingApply = false;
  if (as.phase == 2) return;
  if (!r.script) {  // the string did not parse: nothing to play
    finishPlayback();
    return;
  }
  // The first advance does not move the cursor: it selects the first frame's sprite and marks that
  // frame for applying.
  if (as.phase == 0) {
    as.phase = 1;
    if (const ScriptFrame* f = r.frame()) selectSprite(f->sprite);
    as.pendingApply = true;
    return;
  }
  const ScriptFrame* f = r.frame();
  r.markPrevious();
  // A D tag jumps: v ≥ 0 seeks to tick v + 1, a negative v counts from the end (-5 on a 100-tick
  // script seeks to 95); disableD turns jumps off.
  if (f && f->has(Tag::D) && !as.disableD) {
    const int64_t v = f->get(Tag::D);
    r.seek(v >= 0 ? v + 1 : r.script->totalTicks + v);
  } else {
    r.advance(as.reverse ? -1 : 1);
  }
  // Past either end: without repeat playback finishes; with repeat the cursor restarts and D jumps
  // are allowed again.
  if (!r.frame()) {
    if (!as.repeat) {
      finishPlayback();
      return;  // also when onFinish loaded another animation: it has started on its own terms
    }
    r.reset();
    as.disableD = false;
  }
  // The sprite changes only on entering a new frame, so a frame lasting several ticks keeps its
  // sprite and flips.
  if (r.frameChanged()) {
    if (const ScriptFrame* nf = r.frame()) selectSprite(nf->sprite);
  }
  // Marked within the same frame too: per-tick tags apply every tick, entry effects only when the
  // frame changed.
  as.pendingApply = true;
}

// ------------------------------------------------------------------------------------ frame apply

void GameObject::frameApply() {
  AnimationState& as = animationState;
  as.pendingApply = false;  // an applied frame is never applied again by the same pending mark
  if (as.phase == 2) return;
  const ScriptFrame* fp = as.reader.frame();
  if (!fp) return;
  const ScriptFrame& f = *fp;
  // Captured so that after each hook that may reload or free this object, stillPlaying tells
  // whether this frame still owns it.
  const uint32_t serial = loadSerial_;
  GameObject* en = enemy();
  // Only the low byte of MP is used; its bit 32 mirrors the horizontal step below.
  const int mp = f.get(Tag::MP) & 255;

  // Stick to the enemy, cross-up protection, reverse.
  if (f.has(Tag::E) && en && !f.has(Tag::AM)) {
    velX = velY = 0;
    posX = en->posX;
    posY = en->posY;
    direction = -en->direction;
  }
  // Set on every applied frame, so the enemy's cross-up protection ends with the first frame
  // without AG.
  if (en) en->crossupProtection = f.has(Tag::AG);
  if (f.has(Tag::AR)) direction = -direction;

  // This tick's movement.
  wallCollision = false;
  // Y- wins over Y+ and X- over X+; horizontal steps follow the facing, so X+ 3 facing left gives
  // dx -3.
  double dy = f.has(Tag::Y_MINUS) ? -double(f.get(Tag::Y_MINUS)) : f.has(Tag::Y_PLUS) ? double(f.get(Tag::Y_PLUS)) : 0;
  double dx = f.has(Tag::X_MINUS)  ? -double(f.get(Tag::X_MINUS)) * direction
              : f.has(Tag::X_PLUS) ? double(f.get(Tag::X_PLUS)) * direction
                                   : 0;

  // Entering the frame.
  as.enteredFrame = as.reader.frameChanged();
  // Entry work runs once per frame; the sprite state is reset so blends, palette values and
  // offsets of the previous frame do not carry over.
  if (as.enteredFrame) {
    spriteState = SpriteState{};
    // AC faces the screen centre: beyond x 160 the object faces left.
    if (f.has(Tag::AC)) direction = posX > 160 ? -1 : 1;
    hitPixelsDisabled = f.has(Tag::N);
    if (f.has(Tag::BJ)) {
      // The robot goes on as another move; that move's first frame has been applied by now, and
      // nothing of this frame may touch it.
      const int v = f.get(Tag::BJ);
      if (har) {
        harSetMove(*this, v, false);
        if (GameObject* e = enemy(); v == 2 && e) harFaceEnemy(*this, *e);
      }
      // Returns even without a robot, so a BJ frame never applies its other tags.
      return;
    }
    if (f.has(Tag::MC)) objectFlags |= kFlagMc;
    if (f.has(Tag::UD)) objectFlags |= kFlagUd;
    if (f.has(Tag::UZ)) objectFlags |= kFlagUz;
    // shouldHitpause is consumed here, so CP starts the world's hit pause once until it is set
    // again.
    if (f.has(Tag::CP) && shouldHitpause) {
      shouldHitpause = false;
      world().startHitPause();
    }
    // MM/MU pairs are read in tag order: each MU uses the latest MM before it, and an MU with no
    // MM yet or MM 0 is skipped. During the being-hit move the pairs go to the enemy.
    if (f.has(Tag::MU) && as.disable) {
      GameObject* target = animationId() == kMoveBeingHit ? en : this;
      int mm = 0;
      for (const formats::ScriptTag& t : f.tags) {
        if (t.key == Tag::MM) mm = t.value;
        else if (t.key == Tag::MU && mm != 0 && target) as.disable(*target, mm, t.value);
      }
      // The disable hook may have reloaded or freed this object.
      if (!stillPlaying(serial)) return;
    }
    // BM drops the frame's own step (dx = 0) and may pick a target x: with AM and E, the enemy's x
    // less the step, within the walls; with CF, |dx| in from the wall the enemy faces, so an enemy
    // facing right gives kWallRight − |dx|.
    if (f.has(Tag::BM) && en) {
      bool hasTarget = false;
      double target = 0;
      if (f.has(Tag::AM) && f.has(Tag::E)) {
        target = std::clamp(en->posX - dx, kWallLeft, kWallRight);
        hasTarget = true;
        harFaceEnemy(*this, *en);
      } else if (f.has(Tag::CF)) {
        target = (en->direction == 1 ? kWallRight : kWallLeft) - std::fabs(dx) * en->direction;
        hasTarget = true;
        direction = px() > target ? -1 : 1;
        as.shadowCornerHack = true;
      }
      dx = 0;
      // BM 10 walks there when more than 5 pixels away; phase 0 afterwards makes the next
      // frameAdvance apply the then current frame without stepping the cursor.
      if (f.get(Tag::BM) == 10 && hasTarget && std::fabs(target - posX) > 5) {
        harWalkTo(*this, core::jsTrunc(target));
        animationState.phase = 0;
        return;
      }
    }
  }

  // Stop, ground, held direction, teleport.
  if (f.has(Tag::H)) velX = velY = cvelX = cvelY = 0;
  if (f.has(Tag::G)) {
    velY = 0;
    posY = kGroundY;
  }
  // AD lets held left or right turn the robot mid-move, mirroring its velocity and this frame's
  // step.
  if (f.has(Tag::AD) && har) {
    const int d = heldFacing(har->heldInput);
    if (d != 0 && d != direction) {
      direction = d;
      velX = -velX;
      dx = -dx;
    }
  }
  // AT teleports by held direction: right lands within 30 pixels inside the right wall, left
  // inside the left wall, neither 40 pixels past the enemy on the other side (robot at 200, enemy
  // at 150 gives 110).
  if (f.has(Tag::AT) && en && har) {
    const int d = heldFacing(har->heldInput);
    if (d > 0) posX = kWallRight - randBelow(world(), 30);
    else if (d < 0) posX = kWallLeft + randBelow(world(), 30);
    else posX = posX > en->posX ? en->posX - 40 : en->posX + 40;
  }

  // The movement, as velocity (`v`) or as a step that robots cannot take through a wall.
  if (dx != 0 || dy != 0) {
    // V turns the step into velocity, with the modifier scaling both axes; only the horizontal
    // part takes the MP mirror.
    const double sign = (mp & 32) ? -1 : 1;
    if (f.has(Tag::V)) {
      velX = dx * sign * double(horizontalVelocityModifier);
      velY = dy * double(horizontalVelocityModifier);
    } else {
      posX += dx * sign;
      // A robot stepping past a wall is put back on it; a step ending 6 pixels left of kWallLeft
      // gives pushed 6.
      if (!f.has(Tag::AB) && group == kGroupRobot) {
        double pushed = 0;  // what the wall took back
        if (posX < kWallLeft) pushed = kWallLeft - posX;
        else if (posX > kWallRight) pushed = kWallRight - posX;
        if (pushed != 0) {
          posX += pushed;
          wallCollision = true;
          // The enemy held with `e` is pushed off the wall by as much, so the pair keeps its spacing.
          if (f.has(Tag::E) && en) en->posX += pushed;
        }
      }
      posY += dy;
    }
  }

  // Slide, robot walls.
  if (slideTimer > 0) {
    // A slide set up by X= or Y= moves a fixed amount on each applied tick until its timer runs
    // out.
    posX += slideVelX;
    posY += slideVelY;
    // A finished slide leaves no speed behind for the next one on the other axis to pick up.
    if (--slideTimer == 0) slideVelX = slideVelY = 0;
  }
  // A robot with an enemy is kept inside the walls here even after velocity or slide moves, unless
  // AB.
  if (group == kGroupRobot && en && !f.has(Tag::AB)) posX = std::clamp(posX, kWallLeft, kWallRight);

  // Entry effects.
  if (as.enteredFrame && !applyEntryEffects(f, en, mp, serial)) return;

  // Motion of every applied tick.
  if (f.has(Tag::AS)) {
    // AS flies the object on a fixed curve around (160, 60) driven by the world tick and orbVal,
    // replacing any velocity; k lies in 8..15.
    const int k = (orbVal & 7) + 8;
    const double t = double(world().tick);
    const double tA = std::fabs(4.0 * orbVal) + t, tB = std::fabs(2.0 * orbVal) + t;
    posX = 160 + 65 * core::sin(0.003574533 * k * tA + 3.0 * orbVal) + 65 * core::cos(0.004974533 * k * tB + 4.0 * orbVal);
    posY = 60 + 30 * core::cos(0.005874533 * k * tB + 6.0 * orbVal) + 30 * core::sin(0.004174533 * k * tA + 3.0 * orbVal);
    velX = velY = 0;
  }
  if (f.has(Tag::BU)) {
    // BU aims at x 160 while rising: velY -4 at x 120 gives velX = 40 / 8 = 5; otherwise x snaps
    // to 160.
    if (velY < 0) velX = (160 - posX) / (-2 * velY);
    else posX = 160;
  }
  // CG holds D jumps off while airborne and, on reaching the ground, lands the object and stands
  // its robot.
  if (f.has(Tag::CG)) {
    as.disableD = posY < kGroundY;
    if (posY >= kGroundY) {
      posY = kGroundY;
      velY = 0;
      if (har) har->state = STATE_STANDING;
    }
  }
  // The timer driving blends and palette fades counts each applied tick except on a frame whose D
  // jump is active.
  if (!(f.has(Tag::D) && !as.disableD)) ++spriteState.timer;
}

// Returns false when the rest of the frame must not run: a hook reloaded or freed the object, or
// SMO 0 was met.
bool GameObject::applyEntryEffects(const ScriptFrame& f, GameObject* en, int mp, uint32_t serial) {
  AnimationState& as = animationState;

  // Spawn.
  if (f.has(Tag::M) && as.spawn) {
    // MI 0 still spawns one; without MX or MY that coordinate is 0, not the start point.
    const int count = f.get(Tag::MI) != 0 ? f.get(Tag::MI) : 1;
    double x = f.has(Tag::MX) ? startX + double(f.get(Tag::MX)) * direction : 0;
    double y = f.has(Tag::MY) ? startY + double(f.get(Tag::MY)) : 0;
    double vx = 0, vy = 0;
    // MA gives the launch direction as a unit vector, rounded through float.
    if (f.has(Tag::MA)) {
      const double a = f.get(Tag::MA);
      vx = float(core::cos(a));
      vy = float(core::sin(a));
    }
    const bool ms = f.has(Tag::MS);
    const int mg = f.get(Tag::MG);
    // Random placement keeps the original's range of 320 − 2r on both axes (also vertically).
    auto spread = [&](uint8_t tag) {
      // MM overrides the range on both axes; MRX 20 without MM draws rand(280) and adds 20.
      const int r = f.has(Tag::MM) ? f.get(Tag::MM) : f.get(tag);
      return double(randBelow(world(), 320 - 2 * r) + f.get(tag));
    };
    for (int i = 0; i < count; ++i) {
      if (f.has(Tag::MRX)) x = spread(Tag::MRX);
      if (f.has(Tag::MRY)) y = spread(Tag::MRY);
      // A spawn may reload or free this object, so the loop stops as soon as one has.
      as.spawn(*this, f.get(Tag::M), core::jsTrunc(x), core::jsTrunc(y), vx, vy, mp, ms, mg);
      if (!stillPlaying(serial)) return false;
    }
  }

  // Destroy (possibly this very object).
  if (f.has(Tag::MD) && as.destroy) {
    // MD may destroy this very object; stillPlaying then ends the frame.
    as.destroy(*this, f.get(Tag::MD));
    if (!stillPlaying(serial)) return false;
  }

  // Music.
  if (f.has(Tag::SMO)) {
    // SMO 1..7 pick a track and other nonzero values the first; 0 passes an empty name and ends
    // the entry effects.
    const int v = f.get(Tag::SMO);
    if (world().hooks.playMusic) world().hooks.playMusic(v == 0 ? "" : kMusicList[v >= 1 && v <= 7 ? v - 1 : 0]);
    if (v == 0) return false;
  }
  // SMF passes an empty name without ending the frame.
  if (f.has(Tag::SMF) && world().hooks.playMusic) world().hooks.playMusic("");

  // Sound.
  if (f.has(Tag::S) && hasSoundTable) {
    const int n = f.get(Tag::S);
    // A sound number past the table plays nothing, like an empty table entry.
    const int id = (n >= 0 && n < int(soundTranslationTable.size()) ? soundTranslationTable[size_t(n)] : 0) - 1;
    bool play = true;
    // T plays the sound only when the enemy is in the being-hit or a block move, a hit pause runs,
    // or, for a non-robot object, the enemy robot is in stasis.
    if (f.has(Tag::T)) {
      const int ea = en ? en->animationId() : -1;
      play = ea == kMoveBeingHit || ea == kMoveStandBlock || ea == kMoveCrouchBlock || world().hitPauseTicks > 0 ||
             (!har && en && en->har && en->har->inStasisTicks > 0);
    }
    if (play) {
      SoundOptions o;
      // L is doubled into 0..127; without SB, panning follows x, so x 240 gives 80·100/160 = 50.
      if (f.has(Tag::L)) o.volume = std::clamp(2 * f.get(Tag::L), 0, 127);
      o.panning = f.has(Tag::SB) ? std::clamp(int(f.get(Tag::SB)), -100, 100)
                                 : std::clamp(core::jsTrunc((posX - 160) * 100 / 160), -100, 100);
      if (f.has(Tag::SF)) o.pitch = f.get(Tag::SF);
      if (f.has(Tag::SP)) o.priority = f.get(Tag::SP);
      // SC 0 asks to stop a duplicate; 1..3 pick channels 0..2 and larger values channel 2.
      if (f.has(Tag::SC)) {
        const int c = f.get(Tag::SC);
        if (c == 0) o.stopDuplicate = true;
        else o.channel = std::clamp(c - 1, 0, 2);
      }
      if (f.has(Tag::SD)) o.skipDuplicate = true;
      // Ids below 10, -1 included, follow this object.
      if (f.has(Tag::SA) || id < 10) o.followObjectId = this->id();
      // SL wins over SE for the end of a panning sweep.
      if (f.has(Tag::SL) || f.has(Tag::SE)) {
        o.panningEnd = std::clamp(int(f.has(Tag::SL) ? f.get(Tag::SL) : f.get(Tag::SE)), -100, 100);
        o.hasPanningSweep = true;
      }
      world().playSound(id, o);
    }
  }

  // Presentation.
  SpriteState& ss = spriteState;
  if (f.has(Tag::BB)) ss.screenShakeVertical = f.get(Tag::BB);
  if (f.has(Tag::BL)) ss.screenShakeHorizontal = f.get(Tag::BL);
  if (f.has(Tag::BS)) ss.blendStart = f.get(Tag::BS);
  if (f.has(Tag::BF)) ss.blendFinish = f.get(Tag::BF);
  if (f.has(Tag::BPD)) ss.palRefIndex = f.get(Tag::BPD);
  if (f.has(Tag::BPN)) ss.palEntryCount = f.get(Tag::BPN);
  if (f.has(Tag::BPS)) ss.palStartIndex = f.get(Tag::BPS);
  if (f.has(Tag::BPF)) {
    // The band of the robot this object belongs to: the robot itself or its projectile.
    const int player = har ? har->playerId : projectile ? projectile->playerId : 1;
    // Player 0 gets entries 1..47, any other player 48..95.
    ss.palStartIndex = player == 0 ? 1 : 48;
    ss.palEntryCount = player == 0 ? 47 : 48;
  }
  // BPP sets a steady level and BPB only the start; levels are 6-bit, so 63 widens to 255.
  if (f.has(Tag::BPP)) ss.palBegin = ss.palEnd = widen6(f.get(Tag::BPP));
  if (f.has(Tag::BPB)) ss.palBegin = widen6(f.get(Tag::BPB));
  if (f.has(Tag::BZ)) ss.palTint = 1;
  // BPO, BD, OX and OY are set on each entered frame, so they last only while tagged.
  ss.palTricksOff = f.has(Tag::BPO);
  ss.bdFlag = f.has(Tag::BD);
  // BA arms the palette copies used while BPO is set; BI and BC give their start and length.
  if (f.has(Tag::BA)) {
    as.palCopyCount = f.get(Tag::BA);
    as.palCopyStart = f.get(Tag::BI);
    as.palCopyEntries = f.get(Tag::BC);
  }
  if (f.has(Tag::BY)) castShadow = false;
  if (f.has(Tag::BW)) castShadow = true;
  ss.oCorrectionX = f.get(Tag::OX);
  ss.oCorrectionY = f.get(Tag::OY);
  if (f.has(Tag::BO)) oShadowCorrection = f.get(Tag::BO);

  // The enemy plays this move's reaction in lockstep (throws).
  if (f.has(Tag::UA) && har && en && en->har) {
    // UA puts the enemy robot into recoil once, then plays this move's footer string on it from
    // this robot's current tick, keeping both scripts in step; without a move record the string is
    // empty.
    if (en->animationId() != kMoveRecoil) {
      harSetMove(*en, kMoveRecoil, false);
      en->har->state = STATE_RECOIL;
    }
    const formats::MoveRecord* m = har->afData ? har->afData->move(animationId()) : nullptr;
    en->setCustomString(m ? std::string_view(m->footerString) : std::string_view());
    en->setRepeat(false);
    en->setStride(1);
    en->animationState.reader.seek(animationState.reader.tick);
    if (!stillPlaying(serial)) return false;
  }

  // Scale, absolute position with its slide, rehit window.
  if (f.has(Tag::Y)) yPercent = f.get(Tag::Y) / 100.0;
  // X= and Y= place the object relative to its start (X along the facing) and slide toward the
  // same tag's value on a later frame: X= 10 at tick 4 and X= 30 at tick 14 give 2 pixels per tick
  // for 10 ticks.
  if (f.has(Tag::X_EQ) || f.has(Tag::Y_EQ)) {
    velX = velY = 0;
    const formats::AnimationScript& s = *as.reader.script;
    const int64_t now = as.reader.tick;
    auto place = [&](uint8_t tag, double origin, double facing, double& pos, double& slideVel) {
      if (!f.has(tag)) return;
      pos = origin + f.get(tag) * facing;
      slideVel = 0;
      const int next = s.nextFrameWithTag(tag, now);
      if (next < 0) return;
      const double target = origin + s.frames[size_t(next)].get(tag) * facing;
      const int64_t ticks = s.starts[size_t(next)] - now;
      if (target == pos) return;
      slideVel = (target - pos) / double(ticks);
      slideTimer = slideTicks(ticks);
    };
    place(Tag::X_EQ, startX, direction, posX, slideVelX);
    place(Tag::Y_EQ, startY, 1, posY, slideVelY);
  }
  if (f.has(Tag::Q)) {
    qVal = f.get(Tag::Q);
    // The rehit window opens when Q exceeds qCounter.
    if (qVal > qCounter) canHit = 1;
  }

  // Video effects, sprite, flips.
  frameVideoEffects = (f.has(Tag::BT) ? kFxDarkTint : 0) | (f.has(Tag::BR) ? kFxRemap : 0) |
                      (f.has(Tag::UB) ? kFxTrail : 0) | (f.has(Tag::BG) ? kFxAdditive : 0);
  // Flips toggle on top of the reset done by a successful selectSprite; without a sprite, only
  // spritelessPaletteFx objects get a duration.
  selectSprite(f.sprite);
  if (currentSprite()) {
    ss.duration = f.tickLen;
    if (f.has(Tag::R)) ss.flipmode ^= 1;
    if (f.has(Tag::F)) ss.flipmode ^= 2;
  } else if (spritelessPaletteFx) {
    ss.duration = f.tickLen;
  }
  return true;
}

// --------------------------------------------------------------------------------------- steering

void GameObject::applyControllableVelocity(bool vertical, int input) {
  // Steering builds up over calls: input 4 and 6 steer along -x and +x, 8 and 2 along -y and +y,
  // diagonals at 0.7. Without CX both parts reset; CX 20 with input 6 adds 2, times the modifier
  // only when not vertical.
  if (!frameIsSet(Tag::CX)) {
    cvelX = cvelY = 0;
    return;
  }
  double n = frameGet(Tag::CX) / 10.0;
  if (!vertical) n *= double(horizontalVelocityModifier);
  switch (input) {
    case 4: cvelX -= n; break;
    case 6: cvelX += n; break;
    case 3:
    case 9: cvelX += 0.7 * n; break;
    case 1:
    case 7: cvelX -= 0.7 * n; break;
    default: break;
  }
  // Vertical steering needs both the vertical flag and CY.
  if (!vertical || !frameIsSet(Tag::CY)) return;
  const double m = frameGet(Tag::CY) / 10.0;
  switch (input) {
    case 8: cvelY -= m; break;
    case 2: cvelY += m; break;
    case 1:
    case 3: cvelY += 0.7 * m; break;
    case 7:
    case 9: cvelY -= 0.7 * m; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------- drawing

int GameObject::opacity() const {
  const SpriteState& ss = spriteState;
  // Blends linearly over the frame: 255 to 0 over 8 ticks at timer 2 gives 191. A zero duration
  // uses the finish value.
  if (ss.duration == 0) return std::clamp(ss.blendFinish, 0, 255);
  const double v = ss.blendStart + double((ss.blendFinish - ss.blendStart) * ss.timer) / ss.duration;
  return std::clamp(core::jsTrunc(v), 0, 255);
}

namespace {

// The shift that draws an object where it was a fraction of a tick ago; none for the first tick
// or for a jump of more than 40 pixels (a teleport or a reset should not smear).
struct Shift {
  double x = 0, y = 0;
};
Shift interpolationShift(const GameObject& o, double alpha) {
  // alpha 1 or more draws at the current position.
  if (alpha >= 1 || std::isnan(o.prevPosX) || std::isnan(o.prevPosY)) return {};
  const double dx = o.posX - o.prevPosX, dy = o.posY - o.prevPosY;
  if (std::fabs(dx) > 40 || std::fabs(dy) > 40) return {};
  // Drawn back by the part of the move not yet reached: alpha 0.25 after an 8-pixel move shifts by
  // -6.
  return {-(1 - alpha) * dx, -(1 - alpha) * dy};
}

}  // namespace

void GameObject::render(render::DrawList& dl, double alpha) const {
  const formats::LoadedSprite* s = currentSprite();
  if (!s || !s->surface) return;
  const formats::Surface& surf = *s->surface;
  const SpriteState& ss = spriteState;
  const int w = core::jsTrunc(surf.drawWidth() * xPercent);
  const int h = core::jsTrunc(surf.drawHeight() * yPercent);
  const int flip = ss.flipmode ^ (direction == -1 ? 1 : 0);
  int y;
  // A vertically flipped sprite is anchored from its other edge with OY reversed; during the jump
  // move it is drawn 120 pixels higher.
  if (ss.flipmode & 2) {
    y = core::jsTrunc(posY - (s->posY - ss.oCorrectionY) * yPercent - h);
    if (animationId() == kMoveJump) y -= 120;
  } else {
    y = core::jsTrunc(posY + (s->posY + ss.oCorrectionY) * yPercent);
  }
  const int x = (flip & 1) ? core::jsTrunc(posX - (s->posX + ss.oCorrectionX) * xPercent - w)
                           : core::jsTrunc(posX + (s->posX + ss.oCorrectionX) * xPercent);

  render::DrawStyle st{.palOffset = palOffset, .palLimit = palLimit, .opacity = opacity(), .flip = flip};
  const int fx = frameVideoEffects | animationVideoEffects;
  bool darkTint = false;
  // One effect wins, in this order: remap, trail ghost, dark tint or stasis, additive.
  if (fx & kFxRemap) {
    st.remapOffset = 3;
    st.remapRounds = (fx & kFxSceneSpawn) ? 10 : 1;
  } else if (fx & kFxTrailGhost) {
    // Opacity becomes a remap offset and the sprite is drawn opaque: opacity 128 gives 2 − 1 = 1,
    // opacity 0 gives -1.
    st.remapOffset = std::clamp(core::jsTrunc(st.opacity * 4 / 256.0), 0, 3) - 1;
    st.remapRounds = 1;
    st.opacity = 255;
  } else if (fx & (kFxDarkTint | kFxStasis)) {
    st.remapOffset = 5;
    st.options = formats::kDrawRemap | formats::kDrawDarkTint;
    darkTint = true;
  } else if (fx & kFxAdditive) {
    st.options = formats::kDrawIndexAdd;
  }
  if ((fx & kFxRobot) && darkTint) st.options |= formats::kDrawKeepHigh;

  const Shift sh = interpolationShift(*this, alpha);
  dl.drawFull(&surf, x + sh.x, y + sh.y, w, h, st);
}

// The shadow is the sprite at quarter height on the ground line, placed by x only, with
// oShadowCorrection added to its offset at quarter scale; interpolation shifts it only
// horizontally.
void GameObject::renderShadow(render::DrawList& dl, double alpha) const {
  if (!castShadow) return;
  const formats::LoadedSprite* s = currentSprite();
  if (!s || !s->surface) return;
  const formats::Surface& surf = *s->surface;
  const SpriteState& ss = spriteState;
  const int w = core::jsTrunc(surf.drawWidth() * xPercent);
  const int h = core::jsTrunc(surf.drawHeight() * yPercent / 4);
  const int flip = ss.flipmode ^ (direction == -1 ? 1 : 0);
  const int y = core::jsTrunc(kGroundY + (s->posY + ss.oCorrectionY + oShadowCorrection) * yPercent / 4);
  const int x = (flip & 1) ? core::jsTrunc(posX - (s->posX + ss.oCorrectionX) * xPercent - w)
                           : core::jsTrunc(posX + (s->posX + ss.oCorrectionX) * xPercent);
  const render::DrawStyle st{.remapOffset = -1,
                             .remapRounds = 1,
                             .palOffset = 0,
                             .palLimit = 0,
                             .opacity = opacity(),
                             .flip = flip,
                             .options = formats::kDrawShadow};
  dl.drawFull(&surf, x + interpolationShift(*this, alpha).x, y, w, h, st);
}

// --------------------------------------------------------------------------------- palette effects

void GameObject::paletteTransformRegister(render::VgaState& vga) const {
  if (paletteTransform) {
    // Looked up when the palette is computed, later in the frame: the object may be gone by then.
    vga.enableTransform([w = world_, id = id_](formats::Palette& p) {
      GameObject* o = id != 0 ? w->findObject(id) : nullptr;
      if (o && o->paletteTransform) o->paletteTransform(*o, p);
    });
  }
  // The closures get a copy, so the transform uses the state of this call whenever the palette is
  // computed.
  const SpriteState ss = spriteState;
  if (ss.palTricksOff) {
    const AnimationState& as = animationState;
    // At most 3 copies, written right after the source band, each blending toward 0 or, with BD,
    // toward that copy's kGrey level.
    const int copies = std::min(as.palCopyCount, 3), start = as.palCopyStart, entries = as.palCopyEntries;
    if (copies <= 0 || entries <= 0) return;
    vga.enableTransform([ss, copies, start, entries](formats::Palette& p) {
      const double f = ss.duration > 0 ? double(ss.timer) / ss.duration : 0;
      const double s = (ss.palBegin + (ss.palEnd - ss.palBegin) * f) / 255;
      static constexpr int kGrey[3] = {80, 164, 255};
      int dest = start + entries;
      for (int c = 0; c < copies; ++c) {
        const int target = ss.bdFlag ? kGrey[c] : 0;
        for (int k = 0; k < entries; ++k, ++dest) {
          // Copies stop at the palette end: start 200 with 40 entries writes 240..255 and stops.
          if (dest > 255) return;
          const int src = start + k;
          if (dest < 0 || src < 0 || src > 255) continue;
          uint8_t rgb[3] = {p.r(src), p.g(src), p.b(src)};
          for (uint8_t& ch : rgb) {
            // Each channel moves toward the target by s of the gap, only upward, since a negative
            // change is clamped to 0.
            const double v = ch + std::clamp((target - ch) * s, 0.0, 255.0);
            ch = uint8_t(core::jsTrunc(std::clamp(v, 0.0, 255.0)));
          }
          p.set(dest, rgb[0], rgb[1], rgb[2]);
        }
      }
    });
    return;
  }
  // Otherwise a fade over palStartIndex up to 256 by an amount interpolated over the frame: tinted
  // by brightness with BZ, else blended toward palRefIndex.
  if (ss.palEntryCount > 0 && ss.duration > 0) {
    vga.enableTransform([ss](formats::Palette& p) {
      const double f = double(ss.timer) / ss.duration;
      const int amount = std::clamp(core::jsTrunc(ss.palBegin + (ss.palEnd - ss.palBegin) * f), 0, 255);
      const int end = std::min(256, ss.palStartIndex + ss.palEntryCount);
      if (ss.palTint) formats::tintByBrightness(p, ss.palRefIndex, ss.palStartIndex, end, amount);
      else formats::blendToward(p, ss.palRefIndex, ss.palStartIndex, end, amount);
    });
  }
}

}  // namespace icx::engine
