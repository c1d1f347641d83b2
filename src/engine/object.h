#pragma once
// Everything that moves or animates in a scene is a `GameObject`: robots, projectiles, scrap and
// dust, scenery, hazards, banners. It plays one animation string tick by tick (the animation
// player): each frame shows a sprite for some ticks, and its tags move the object, ask for sounds,
// spawn objects, change blending and palette, shake the screen and steer the robot logic.
//
// The world (engine/world.h) owns the objects and drives them once per dynamic tick, in this
// order: finished objects leave, `dynamicTickAdvance` on all, `move` on all, `collide` on pairs,
// `dynamicTickApply` on all.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sound.h"
#include "formats/anim_script.h"
#include "formats/bk.h"
#include "formats/loaded_animation.h"
#include "render/draw_list.h"
#include "render/vga_state.h"

namespace icx::formats {
struct AfFile;
}

namespace icx::engine {

class World;
struct Har;

// Object groups (`GameObject::group`, one value per object; masks of them select objects to clear).
inline constexpr int kGroupScenery = 1;     // scene scenery and anything not classified
inline constexpr int kGroupRobot = 2;
inline constexpr int kGroupScrap = 4;       // large scrap pieces
inline constexpr int kGroupProjectile = 8;  // projectiles and objects spawned by hazards
inline constexpr int kGroupHazard = 16;     // hazards the fight scene starts at random
inline constexpr int kGroupBanner = 32;     // round-start banners

// Collision layer bits (`GameObject::layers`): two objects can collide only when they share a bit.
// A robot has kLayerRobot plus its player's bit; a projectile has kLayerProjectile plus the other
// player's bit, so it only meets the opposing robot; a hazard has kLayerHazard | kLayerRobot.
inline constexpr uint32_t kLayerScenery = 1;
inline constexpr uint32_t kLayerRobot = 2;
inline constexpr uint32_t kLayerPlayer1 = 4;
inline constexpr uint32_t kLayerPlayer2 = 8;
inline constexpr uint32_t kLayerEffect = 16;  // debris, scrap and sparks: meets nothing that reacts
inline constexpr uint32_t kLayerProjectile = 32;
inline constexpr uint32_t kLayerHazard = 64;

// Objects sharing a layer bit collide when their groups differ; within one group only scenery
// (which meets anything) and the two robots do.
inline bool mayCollide(int groupA, int groupB) {
  return groupA != groupB || groupA == kGroupScenery || (groupA == kGroupRobot && groupB == kGroupRobot);
}

// Video effect bits (`frameVideoEffects` from the frame's tags, `animationVideoEffects` from code).
inline constexpr int kFxTrailGhost = 1;   // a trail ghost: remap drawing, level from its opacity
inline constexpr int kFxDarkTint = 2;     // `bt`
inline constexpr int kFxArenaLight = 4;   // robots in the arena whose BK file id is 8
inline constexpr int kFxStasis = 8;       // a robot in stasis: dark tint
inline constexpr int kFxSceneSpawn = 16;  // scene objects spawned with `mp` bit 1
inline constexpr int kFxRemap = 32;       // `br`
inline constexpr int kFxTrail = 64;       // `ub`: the robot leaves ghost copies
inline constexpr int kFxAdditive = 128;   // `bg`
inline constexpr int kFxRobot = 256;      // every robot: dark tint adds option bit 8

// `objectFlags` bits.
inline constexpr int kFlagUd = 1;
inline constexpr int kFlagUz = 2;
inline constexpr int kFlagMc = 4;

// The ground line and the walls of the 320 × 200 scene.
inline constexpr double kGroundY = 190;
inline constexpr double kWallLeft = 20;
inline constexpr double kWallRight = 300;

// Presentation state of the current frame, cleared on entering every frame.
struct SpriteState {
  int flipmode = 0;  // bit 1 mirror horizontally, bit 2 vertically
  int timer = 0;     // ticks spent in the frame
  int duration = 0;  // the frame's length when it shows a sprite
  int screenShakeHorizontal = 0, screenShakeVertical = 0;
  int oCorrectionX = 0, oCorrectionY = 0;
  int blendStart = 255, blendFinish = 255;
  int palRefIndex = 0, palEntryCount = 0, palStartIndex = 0, palBegin = 0, palEnd = 0, palTint = 0;
  bool palTricksOff = false;
  bool bdFlag = false;
};

class GameObject;

// Requests an object's frames make of whoever created it.
// spawn (`m`): parent, animation id, x, y, velocity, `mp` flags, `ms` present, `mg` value.
using SpawnFn = std::function<void(GameObject& parent, int animId, int x, int y, double velX, double velY, int mp,
                                   bool ms, int mg)>;
// destroy (`md`): parent, animation id.
using DestroyFn = std::function<void(GameObject& parent, int animId)>;
// disable (`mm`/`mu`): the robot object, move id, ticks.
using DisableFn = std::function<void(GameObject& target, int moveId, int ticks)>;

struct AnimationState {
  int phase = 0;  // 0 not started, 1 running, 2 finished
  formats::FrameCursor reader;
  bool repeat = false;
  bool reverse = false;
  bool disableD = false;
  bool pendingApply = false;
  bool enteredFrame = false;
  bool fromSpawn = false;
  bool shadowCornerHack = false;
  int palCopyCount = 0, palCopyStart = 0, palCopyEntries = 0;
  int enemyObjId = 0;
  SpawnFn spawn;
  DestroyFn destroy;
  DisableFn disable;
};

// The `userdata` of a projectile.
struct ProjectileData {
  int playerId = 0;
  std::shared_ptr<const formats::AfFile> afData;
  bool wallBounce = false;
  bool groundFreeze = false;
  bool invincible = false;
  bool hasHit = false;
  int parentId = 0;
};

class GameObject {
 public:
  GameObject(World& world, double x, double y, double velX = 0, double velY = 0);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Given by the world the object joins (World::addObject), which counts from 1: a replay builds the
  // same ids, and two worlds in one process do not share a counter. 0 until then.
  int id() const { return id_; }
  World& world() { return *world_; }
  const World& world() const { return *world_; }

  // --- the record
  double startX, startY;  // anchor of `x=`, `y=`, `mx`, `my`
  double posX, posY;
  double prevPosX, prevPosY;  // at the start of the tick (NaN before the first): render interpolation
  double velX, velY;
  double cvelX = 0, cvelY = 0;  // steerable velocity of `cx`/`cy`
  float horizontalVelocityModifier = 1, verticalVelocityModifier = 1;
  int direction = 1;  // +1 faces right
  int group = kGroupScenery;
  uint32_t layers = kLayerScenery;
  bool wallCollision = false;
  bool hitPixelsDisabled = false;
  bool crossupProtection = false;
  bool shouldHitpause = false;
  int qCounter = 0, qVal = 0, canHit = 0;
  int orbVal = 0;
  double xPercent = 1, yPercent = 1;
  double gravity = 0;
  int frameVideoEffects = 0, animationVideoEffects = 0;
  int objectFlags = 0;
  int curSpriteId = -1;  // −1: draw nothing
  formats::SoundTable soundTranslationTable{};
  bool hasSoundTable = false;  // a frame without a sound table plays no sound
  bool spriteOverride = false;
  int attachedToId = 0;
  int palOffset = 0, palLimit = 255;
  int halt = 0, haltTicks = 0;
  int stride = 1;
  bool castShadow = false;
  int oShadowCorrection = 0;
  bool hudLayer = false;
  bool spritelessPaletteFx = false;
  double slideVelX = 0, slideVelY = 0;
  int slideTimer = 0;
  int age = 0;
  SpriteState spriteState;
  AnimationState animationState;

  // userdata: at most one of these.
  std::unique_ptr<Har> har;
  std::unique_ptr<ProjectileData> projectile;
  const formats::BkFile* hazardBk = nullptr;  // a hazard's scene file (the hit rules read it)

  // Callbacks; any may be empty.
  std::function<void(GameObject&)> onFree;
  std::function<void(GameObject&, int action)> onAct;
  std::function<void(GameObject&)> onStaticTick;
  std::function<void(GameObject&)> onDynamicTick;
  std::function<void(GameObject&, GameObject& other)> onCollide;
  std::function<void(GameObject&)> onFinish;
  std::function<void(GameObject&)> onMove;
  std::function<void(GameObject&, formats::Palette&)> paletteTransform;

  // --- operations
  int px() const;  // position truncated toward zero
  int py() const;
  void setPos(double x, double y);  // stores both truncated toward zero
  void setVel(double vx, double vy) {
    velX = vx;
    velY = vy;
  }
  // Makes `animation` current (it must outlive the object or the next setAnimation) and reloads the
  // player with its string. An unreadable string leaves no script: the object finishes.
  void setAnimation(const formats::LoadedAnimation* animation);
  // Reloads the player with an ad-hoc string, keeping the current animation's sprites.
  void setCustomString(std::string_view text);
  const formats::LoadedAnimation* animation() const { return curAnimation_; }
  int animationId() const { return curAnimation_ ? curAnimation_->id : -1; }
  void selectSprite(int i);
  void setTickPos(int64_t t);
  void setRepeat(bool b) { animationState.repeat = b; }
  bool getRepeat() const { return animationState.repeat; }
  void setPlaybackDirection(int d) { animationState.reverse = d == 0; }
  void setStride(int n) { stride = n < 1 ? 1 : n; }
  void setHalt(int h);
  void setHaltTicks(int n);
  bool isFinished() const { return animationState.phase == 2; }
  void setFinished(bool b);
  void disableRewindTag(bool b) { animationState.disableD = b; }
  bool isRewindTagDisabled() const { return animationState.disableD; }
  void attachTo(const GameObject& obj) { attachedToId = obj.id(); }
  void setShadowCorrectionY(int v);
  std::array<int, 2> size() const;  // current sprite's width and height, (0, 0) without one
  const formats::LoadedSprite* currentSprite() const;
  bool isAirborne() const;
  double distance(const GameObject& o) const;
  bool hasEffect(int bits) const { return ((frameVideoEffects | animationVideoEffects) & bits) != 0; }
  void addAnimationEffects(int bits) { animationVideoEffects |= bits; }
  void delAnimationEffects(int bits) { animationVideoEffects &= ~bits; }
  void setAnimationEffects(int bits) { animationVideoEffects = bits; }
  bool frameIsSet(uint8_t tag) const { return animationState.reader.isSet(tag); }
  int32_t frameGet(uint8_t tag) const { return animationState.reader.get(tag); }
  void playerInitSpawned();
  int64_t playerLenTicks() const;
  int64_t playerCurrentTick() const { return int64_t(animationState.reader.tick); }
  char playerLastFrameLetter() const;
  // The object the tags treat as the enemy, or null.
  GameObject* enemy() const;

  // --- ticks (driven by the world)
  void snapshotPosition();
  void dynamicTickAdvance();
  void move();
  void collide(GameObject& other);
  void dynamicTickApply();
  void dynamicTick();  // onDynamicTick only
  void staticTick();
  void act(int action);
  // Frame advance and frame apply, also run at once by code that starts a move.
  void frameAdvance();
  void frameApply();
  // One tick of playback at once: advance, then apply the frame if one is pending.
  void playbackTick();
  // `cx`/`cy` steering with a keypad-digit input.
  void applyControllableVelocity(bool vertical, int input);
  // Calls onFree and drops the animation; the world calls it once when the object leaves.
  void free();

  // --- drawing
  int opacity() const;
  void render(render::DrawList& dl, double alpha = 1) const;
  void renderShadow(render::DrawList& dl, double alpha = 1) const;
  // Registers this frame's palette effects (the callback first, then the copy or the scene-wide one).
  void paletteTransformRegister(render::VgaState& vga) const;

  bool alive = true;  // false once removed (it may still be in a loop's snapshot)

 private:
  friend class World;
  void reloadPlayer(const formats::AnimationScript* script);
  // The script ran out without repeat: finished, unless onFinish keeps the object going.
  void finishPlayback();
  // The entry effects of frame apply; false when they end the apply (`smo0`, or the script was
  // replaced or the object removed by what they called).
  bool applyEntryEffects(const formats::ScriptFrame& f, GameObject* enemy, int mp, uint32_t serial);
  // True while the script the apply started with is still loaded and the object still lives.
  bool stillPlaying(uint32_t serial) const { return alive && loadSerial_ == serial; }

  World* world_;
  int id_ = 0;
  const formats::LoadedAnimation* curAnimation_ = nullptr;
  bool loaded_ = false;     // setAnimation or setCustomString was called (the script may be null)
  uint32_t loadSerial_ = 0;  // changes on every reload and on free: re-entrant calls are detected by it
};

}  // namespace icx::engine
