/*
 * Builds the objects that other objects create from animation frames (scene objects, hazards,
 * projectiles, debris and scrap) and runs their motion. Each maker creates a GameObject, copies
 * the parent's palette band and sound table, and installs spawn, destroy and disable callbacks,
 * plus onMove and onFinish where needed. It then passes ownership to the World with addObject on a
 * draw layer. A projectile stores only its owner's id and looks the owner up again through ownerOf
 * whenever it needs it. Debris and scrap take every random draw from the world's presentation
 * generator.
 */
#include "engine/spawn.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "engine/har.h"
#include "engine/world.h"

namespace icx::engine {

using formats::AnimTag;

namespace {

// Assigns the table and its flag together, so a parent without a table leaves the child without
// one as well.
void copySoundTable(GameObject& to, const GameObject& from) {
  to.soundTranslationTable = from.soundTranslationTable;
  to.hasSoundTable = from.hasSoundTable;
}

// The parent serves only to reach its World; delAnimation removes the first live object playing
// animId and leaves later ones in place.
void destroyFirstPlaying(GameObject& parent, int animId) { parent.world().delAnimation(animId); }

// Maps a screen x around the centre 160 to a pan of −100 … 100. For example, x 240 gives 80 * 100
// / 160 = 50, x 0 gives −100, and x 400 gives 150, which is clamped to 100.
int panByX(double x) { return std::clamp(core::jsTrunc((x - 160) * 100 / 160), -100, 100); }

// The robot a robot or projectile belongs to (null when it has left).
GameObject* ownerOf(GameObject& obj) {
  // A robot owns itself, and a projectile resolves its parentId each time, so a robot that has
  // been removed yields null.
  if (obj.har) return &obj;
  if (obj.projectile) {
    GameObject* o = obj.world().findObject(obj.projectile->parentId);
    return o && o->har ? o : nullptr;
  }
  return nullptr;
}

// Objects that are neither robot nor projectile have no move file, and every spawner returns early
// for them.
const formats::AfFile* afOf(const GameObject& obj) {
  if (obj.har) return obj.har->afData.get();
  if (obj.projectile) return obj.projectile->afData.get();
  return nullptr;
}

// Any object that is neither robot nor projectile counts as player 0.
int playerOf(const GameObject& obj) {
  if (obj.har) return obj.har->playerId;
  if (obj.projectile) return obj.projectile->playerId;
  return 0;
}

// An action bit set as the keypad digit of its direction, as seen on the screen (not relative to
// the robot's facing): 5 when no direction or opposite ones are held.
int absoluteDigit(int action) {
  // Bits 8, 16, 32 and 64 are up, down, left and right. For example, 32 | 8 gives column 0 and row
  // 2, so 1 + 0 + 6 = 7; down alone gives 2.
  bool left = action & 32, right = action & 64, up = action & 8, down = action & 16;
  if (left && right) left = right = false;
  if (up && down) up = down = false;
  const int column = left ? 0 : right ? 2 : 1;
  const int row = down ? 0 : up ? 2 : 1;
  return 1 + column + 3 * row;
}

// --- debris pieces

bool anyRobotDestroyed(World& w) {
  // A missing robot in either slot counts as not destroyed.
  for (int p = 0; p < 2; ++p) {
    const GameObject* r = w.robot(p);
    if (r && r->har && r->har->state == STATE_DESTRUCTION) return true;
  }
  return false;
}

// One piece of `robot`'s move at (x, y): its velocity, palette band and sound table, the effect
// layer and the debris motion. Every draw comes from the presentation generator.
std::unique_ptr<GameObject> makePiece(GameObject& robot, const formats::MoveRecord& move, double x, double y,
                                      bool destroyed) {
  World& w = robot.world();
  GameRandom& r = w.presentation;
  // Both values are real() * 4 − 2, so for a real() in 0 … 1 they lie in −2 … 2 and bound the
  // speeds below.
  const double u = r.real() * 4 - 2;
  const double v = r.real() * 4 - 2;
  double vx, vy;
  // During a destruction the pieces can reach up to 20 on either axis and ignore the robot's
  // facing. Otherwise they stay within 8 horizontally and 6 vertically.
  if (destroyed) {
    vx = -10 * u;
    vy = 10 * v;
  } else {
    // This extra draw happens only outside a destruction, so the two branches use up different
    // numbers of presentation draws.
    const int sign = r.integer(4) == 0 ? -1 : 1;
    vx = u * 4 * robot.direction * sign;
    vy = 3 * v;
  }
  // The piece is not added to the world yet; callers set its gravity and then add it.
  auto piece = std::make_unique<GameObject>(w, x, y, vx, vy);
  piece->setAnimation(&move.ani);
  piece->palOffset = robot.palOffset;
  piece->palLimit = robot.palLimit;
  copySoundTable(*piece, robot);
  piece->direction = robot.direction;
  piece->layers = kLayerEffect;
  piece->onMove = debrisMove;
  return piece;
}

}  // namespace

// ------------------------------------------------------------------------------------ scene objects

std::unique_ptr<GameObject> makeSceneObject(World& world, const formats::BkFile& bk, int animId, double x, double y,
                                            double velX, double velY) {
  // Returns null when the file has no SceneInfo for animId; the requested point is offset by the
  // animation's start position.
  const formats::SceneInfo* info = formats::sceneInfo(bk, animId);
  if (!info) return nullptr;
  auto obj = std::make_unique<GameObject>(world, x + info->ani.startX, y + info->ani.startY, velX, velY);
  // This gives the file's own table; a spawn made through installSceneSpawners replaces it with
  // its parent's.
  obj->soundTranslationTable = bk.soundTranslationTable;
  obj->hasSoundTable = true;
  obj->setAnimation(&info->ani);
  // makeSceneObject and this spawner call each other, so every descendant of a scene object
  // carries the same callbacks.
  installSceneSpawners(*obj, bk);
  return obj;
}

void installSceneSpawners(GameObject& obj, const formats::BkFile& bk) {
  // The lambda keeps only a pointer to the file, so the file must outlive every object that uses
  // this spawner.
  const formats::BkFile* file = &bk;
  obj.animationState.spawn = [file](GameObject& parent, int animId, int x, int y, double velX, double velY, int mp,
                                    bool /*ms*/, int /*mg*/) {
    World& w = parent.world();
    std::unique_ptr<GameObject> obj = makeSceneObject(w, *file, animId, x, y, velX, velY);
    if (!obj) return;
    // Spawns take the parent's current table rather than the file's, so a change to the parent's
    // table reaches its later spawns.
    copySoundTable(*obj, parent);
    // This lookup cannot fail, because makeSceneObject has just succeeded with the same file and
    // id.
    obj->setRepeat(formats::sceneInfo(*file, animId)->probability == 1);
    // Only the lowest bit of mp counts: mp 1 adds the effect and mp 2 does not.
    if (mp & 1) obj->addAnimationEffects(kFxSceneSpawn);
    w.addObject(std::move(obj), 0);
  };
  obj.animationState.destroy = destroyFirstPlaying;
}

// ------------------------------------------------------------------------------------------ hazards

void spawnSceneObject(GameObject& parent, int animId, int x, int y, double /*velX*/, double /*velY*/, int /*mp*/,
                      bool /*ms*/, int /*mg*/) {
  // An object without a hazardBk spawns nothing.
  const formats::BkFile* bk = parent.hazardBk;
  if (!bk) return;
  const formats::SceneInfo* info = formats::sceneInfo(*bk, animId);
  if (!info) return;
  World& w = parent.world();
  const bool desert = bk->fileId == 128;
  // In the desert arena animation 14 appears where its parent is.
  const bool atParent = desert && animId == 14;
  // The requested velocity is dropped, and animation 14 of file 128 takes the parent's exact
  // position, fraction included, instead of the requested point plus its start.
  auto obj = std::make_unique<GameObject>(w, atParent ? parent.posX : x + info->ani.startX,
                                          atParent ? parent.posY : y + info->ani.startY);
  copySoundTable(*obj, parent);
  obj->setAnimation(&info->ani);
  obj->setRepeat(info->probability == 1);
  obj->layers = kLayerHazard | kLayerRobot;
  obj->group = kGroupProjectile;
  // Carrying the file on is required, because the child's own spawns read it through this same
  // function.
  obj->hazardBk = bk;
  installHazardSpawners(*obj);
  // This sets animationState.fromSpawn on the new hazard.
  obj->playerInitSpawned();
  // The pan comes from the new object's final x. For example, a request at 233 with start 7 gives
  // 240 and a pan of 50. The hook may be empty, which is why it is checked.
  if (desert && (animId == 12 || (animId >= 16 && animId <= 18)) && w.hooks.jetSound) w.hooks.jetSound(panByX(obj->posX));
  w.addObject(std::move(obj), 0);
}

void installHazardSpawners(GameObject& obj) {
  obj.animationState.spawn = spawnSceneObject;
  obj.animationState.destroy = destroyFirstPlaying;
  // When the animation runs out and its SceneInfo names a nonzero chainNoHit, the object switches
  // to that animation without looping. Clearing finished last keeps it alive; otherwise it stays
  // finished and is collected.
  obj.onFinish = [](GameObject& o) {
    if (!o.hazardBk) return;
    const formats::SceneInfo* info = formats::sceneInfo(*o.hazardBk, o.animationId());
    if (!info || info->chainNoHit == 0) return;
    const formats::SceneInfo* next = formats::sceneInfo(*o.hazardBk, info->chainNoHit);
    if (!next) return;
    o.setAnimation(&next->ani);
    o.setRepeat(false);
    o.setFinished(false);
  };
}

// ---------------------------------------------------------------------------- robots, projectiles

void installRobotSpawners(GameObject& robot) {
  robot.animationState.spawn = spawnProjectile;
  robot.animationState.destroy = destroyProjectiles;
  robot.animationState.disable = disableMove;
}

void spawnProjectile(GameObject& parent, int animId, int x, int y, double velX, double velY, int /*mp*/, bool /*ms*/,
                     int mg) {
  const formats::AfFile* af = afOf(parent);
  if (!af) return;
  World& w = parent.world();
  // A coordinate of 0 stands for the parent's truncated position, so a request for exactly x 0 or
  // y 0 cannot be made. For example, a parent at 100.7 gives 100.
  const double sx = x == 0 ? parent.px() : x;
  const double sy = y == 0 ? parent.py() : y;
  GameObject* owner = ownerOf(parent);
  // The debris move and moves 12 … 14 never become projectiles. They fly scrap of amount 12
  // instead, which is 4 small pieces and 1 large one.
  if (animId == kMoveDebris || (animId >= 12 && animId <= 14)) {
    spawnScrap(parent, sx, sy, 12);
    return;
  }
  const formats::MoveRecord* move = af->move(animId);
  if (!move) return;
  const int player = playerOf(parent);
  auto obj = std::make_unique<GameObject>(w, sx, sy, velX, velY);
  // For example, mg 50 gives a gravity of 0.5.
  obj->gravity = mg / 100.0;
  obj->palOffset = parent.palOffset;
  obj->palLimit = parent.palLimit;
  copySoundTable(*obj, parent);
  obj->setAnimation(&move->ani);
  // A projectile takes the other player's layer: player 0's shots carry kLayerPlayer2, and player
  // 1's carry kLayerPlayer1.
  obj->layers = kLayerProjectile | (player == 0 ? kLayerPlayer2 : kLayerPlayer1);
  obj->group = kGroupProjectile;
  obj->setRepeat(false);
  obj->castShadow = false;
  obj->direction = parent.direction;
  // Copying the enemy id lets enemy() resolve the robot's opponent from the projectile.
  obj->animationState.enemyObjId = parent.animationState.enemyObjId;
  auto data = std::make_unique<ProjectileData>();
  data->playerId = player;
  // afOf succeeded, so a parent without har is a projectile here and its projectile data exists.
  data->afData = parent.har ? parent.har->afData : parent.projectile->afData;
  // Without a live owner, the file's id decides the Dezu rule instead.
  const int robotId = owner ? owner->har->id : af->id;
  data->wallBounce = data->groundFreeze = robotId == kRobotDezu && animId >= 25 && animId <= 30;
  data->invincible = owner && (owner->har->state == STATE_SCRAP || owner->har->state == STATE_DESTRUCTION);
  // A projectile parent passes on its robot's id rather than its own, so nested spawns still
  // belong to the robot.
  data->parentId = owner ? owner->id() : 0;
  obj->projectile = std::move(data);
  obj->animationState.spawn = spawnProjectile;
  obj->animationState.destroy = destroyProjectiles;
  obj->animationState.disable = disableMove;
  obj->onMove = projectileMove;
  obj->onFinish = projectileFinished;
  obj->playerInitSpawned();
  // Projectiles go on draw layer 1; scene objects and hazards go on 0, and scrap on 2.
  w.addObject(std::move(obj), 1);
}

void destroyProjectiles(GameObject& parent, int animId) {
  const int player = playerOf(parent);
  // Matching projectiles are only marked finished here, not removed; other players' projectiles
  // with the same id are left alone.
  for (GameObject* o : parent.world().getProjectiles())
    if (o->projectile && o->projectile->playerId == player && o->animationId() == animId) o->setFinished(true);
}

void disableMove(GameObject& robot, int moveId, int ticks) {
  GameObject* owner = ownerOf(robot);
  // Writing to the map replaces any earlier tick count for the same move. A projectile's request
  // reaches its robot, and nothing happens once the robot is gone.
  if (owner) owner->har->disabledAnimations[moveId] = ticks;
}

void projectileMove(GameObject& obj) {
  ProjectileData* data = obj.projectile.get();
  if (!data) return;
  // Gravity is added before posY moves, so a projectile falls by the updated speed. For example, y
  // 188 with velY 4 and gravity 1 gives velY 5 and y 193, which is then clamped to 190.
  obj.posX += obj.velX + obj.cvelX;
  obj.velY += obj.gravity;
  obj.posY += obj.velY + obj.cvelY;
  // stop runs projectileFinished at once, so a successor takes over at the wall or ground within
  // the same tick.
  auto stop = [&] {
    obj.setFinished(true);
    projectileFinished(obj);
  };
  const bool outside = obj.posX < kWallLeft || obj.posX > kWallRight;
  // A bounce reverses the horizontal speed at 70 percent: 5 becomes −3.5.
  if (outside && data->wallBounce) {
    obj.posX = std::clamp(obj.posX, kWallLeft, kWallRight);
    obj.velX = -0.7 * obj.velX;
  } else if (outside && !data->invincible && !obj.frameIsSet(AnimTag::BH) && !(std::fabs(obj.velX) < 0.1)) {
    obj.posX = std::clamp(obj.posX, kWallLeft, kWallRight);
    stop();
    return;
  }
  if (obj.posY > kGroundY) {
    obj.posY = kGroundY;
    if (!data->wallBounce) {
      stop();
      return;
    }
    // A ground bounce keeps 70 percent of both speeds, reversing the vertical one: velY 5 becomes
    // −3.5 and velX 1 becomes 0.7.
    obj.velY = -0.7 * obj.velY;
    obj.velX *= 0.7;
  }
  // A bouncing shot settles once it rests low, nearly still, with vertical speed under 1.1 times
  // gravity. For example, velY −0.5 plus gravity 0.5 gives 0.
  if (data->groundFreeze && obj.posY >= 185 && std::fabs(obj.velX) < 0.1 && std::fabs(obj.velY) < 1.1 * obj.gravity)
    obj.disableRewindTag(true);
  // Each tick the owner's held direction is passed on as a screen keypad digit; a projectile whose
  // owner is gone is not steered.
  if (GameObject* owner = ownerOf(obj)) obj.applyControllableVelocity(true, absoluteDigit(owner->har->heldInput));
}

void projectileFinished(GameObject& obj) {
  // With the uz flag set, finishing disables the enemy's rewind tag; the owner is not affected.
  if (obj.objectFlags & kFlagUz)
    if (GameObject* e = obj.enemy()) e->disableRewindTag(true);
  const formats::AfFile* af = afOf(obj);
  const formats::MoveRecord* move = af ? af->move(obj.animationId()) : nullptr;
  // A successorId of 0 means there is no successor. In that case the object stays finished as its
  // caller left it.
  const formats::MoveRecord* next = move && move->successorId ? af->move(move->successorId) : nullptr;
  if (!next) return;
  obj.setAnimation(&next->ani);
  obj.setRepeat(false);
  // The successor starts from rest and is cleared from finished, so the object is not collected.
  obj.setVel(0, 0);
  obj.setFinished(false);
}

// ----------------------------------------------------------------------------------- debris, scrap

void spawnDebris(GameObject& robot, double x, double y, int count, int layer) {
  const formats::AfFile* af = afOf(robot);
  const formats::MoveRecord* move = af ? af->move(kMoveDebris) : nullptr;
  if (!move) return;
  World& w = robot.world();
  // The destruction check is made once and applies to every piece in the burst.
  const bool destroyed = anyRobotDestroyed(w);
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<GameObject> piece = makePiece(robot, *move, x, y, destroyed);
    // For an integer(30) of 0 … 29 the gravity is 0.40 … 0.69. The draw comes after makePiece's
    // own draws for that piece.
    piece->gravity = (40 + int(w.presentation.integer(30))) / 100.0;
    w.addObject(std::move(piece), layer);
  }
}

void spawnScrap(GameObject& robot, double x, double y, int amount) {
  const formats::AfFile* af = afOf(robot);
  if (!af) return;
  // For example, amount 12 gives 4 small pieces, 15 gives 5, and 2 gives none.
  spawnDebris(robot, x, y, amount / 3, 2);  // int division truncates toward zero
  const int large = amount >= 16 ? 3 : amount >= 14 ? 2 : amount >= 12 ? 1 : 0;
  World& w = robot.world();
  const bool destroyed = anyRobotDestroyed(w);
  for (int i = 0; i < large; ++i) {
    // A large piece whose move is missing is skipped, so fewer than `large` pieces can appear.
    const formats::MoveRecord* move = af->move(12 + int(w.presentation.integer(3)));
    if (!move) continue;
    std::unique_ptr<GameObject> piece = makePiece(robot, *move, x, y, destroyed);
    piece->gravity = 1;
    piece->castShadow = true;
    piece->group = kGroupScrap;
    w.addObject(std::move(piece), 2);
  }
}

void debrisMove(GameObject& obj) {
  // A settled piece neither moves nor draws from the generator.
  if (obj.isRewindTagDisabled()) return;
  // The step starts from px() and py() and ends in setPos. For example, 100.9 with velX 2.5 ends
  // at 102 and y 50.5 with velY −2 ends at 48.
  double x = obj.px() + obj.velX;
  obj.velY += obj.gravity;
  double y = obj.py() + obj.velY;
  if (x < kWallLeft || x > kWallRight) {
    x = std::clamp(x, kWallLeft, kWallRight);
    // The walls return 40 percent of the speed, reversed: 5 becomes −2.
    obj.velX = -0.4 * obj.velX;
  }
  if (y > kGroundY) {
    y = kGroundY;
    obj.velY = -0.4 * obj.velY;
    // On the ground the vertical speed keeps 40 percent, reversed, and the horizontal speed keeps
    // 40 percent plus a kick of (real() − 0.5) * 3.
    obj.velX = 0.4 * obj.velX + (obj.world().presentation.real() - 0.5) * 3;
  }
  // This stops the endless creeping that the 40 percent damping would otherwise leave behind.
  if (std::fabs(obj.velX) < 0.1) obj.velX = 0;
  obj.setPos(x, y);
  // The settling test reads the position after setPos, so the piece must actually rest low with no
  // horizontal speed.
  if (obj.posY >= 185 && obj.velX == 0 && std::fabs(obj.velY) < 1.1 * obj.gravity) obj.disableRewindTag(true);
}

}  // namespace icx::engine
