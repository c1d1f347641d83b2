#pragma once
// The spawners: what an object's `m` (spawn), `md` (destroy) and `mu` (disable) frames do depends on
// who made the object, so each maker installs its own callbacks in the object's AnimationState.
// - Scene objects (a scene's start-up scenery, its films): `m` starts another animation of the
//   scene's BK file on draw layer 0; `md` removes the first live object playing that id.
// - Hazards (started by the fight scene) and everything they spawn: `spawnSceneObject`.
// - Robots and their projectiles: `m` fires a projectile of the robot's own file (or flies scrap),
//   `md` finishes the player's projectiles playing that id, `mu` disables one of the robot's moves.
// - Debris and scrap: cosmetic pieces with their own bouncing motion, driven by the presentation
//   generator so they never change a fight.
#include <memory>

#include "engine/object.h"
#include "formats/bk.h"

namespace icx::engine {

// ------------------------------------------------------------------------------------ scene objects

// A new object (not yet added) playing the BK animation `animId` at (x, y) plus the animation's
// start position, with the file's sound table and the scene spawner's callbacks; null when the file
// has no such animation. `bk` must outlive the object (the scene owns both).
std::unique_ptr<GameObject> makeSceneObject(World& world, const formats::BkFile& bk, int animId, double x = 0,
                                            double y = 0, double velX = 0, double velY = 0);
// The scene spawner's callbacks: `m` adds another object of `bk` at the requested point plus its
// start position, with the request's velocity and the parent's sound table, looping when the
// animation's probability is 1, with video effect 16 for `mp` bit 1, on draw layer 0.
void installSceneSpawners(GameObject& obj, const formats::BkFile& bk);

// ------------------------------------------------------------------------------------------ hazards

// A hazard's spawner (a SpawnFn): the parent's `hazardBk` animation `animId` at the requested point
// plus its start position (no velocity), the parent's sound table and scene file, `layers` 66,
// group 8, looping when its probability is 1, the hazard callbacks (this spawner, the scene
// destroy, the chain on finish), started with playerInitSpawned on draw layer 0. In the file with
// id 128 animation 14 appears at its parent's position, and animations 12, 16, 17 and 18 ask for
// the jet sound. Nothing without a file or animation.
void spawnSceneObject(GameObject& parent, int animId, int x, int y, double velX, double velY, int mp, bool ms,
                      int mg);
// Gives a hazard object (its `hazardBk` set) the hazard callbacks: spawnSceneObject, the scene
// destroy and the finish rule (an animation whose SceneInfo names a `chainNoHit` continues with it).
void installHazardSpawners(GameObject& obj);

// ---------------------------------------------------------------------------- robots, projectiles

// What harCreate installs on a robot: spawn = spawnProjectile, destroy = the projectile destroy,
// disable = the robot disable.
void installRobotSpawners(GameObject& robot);
// The robot spawner (a SpawnFn; the parent is a robot or one of its projectiles): a coordinate of 0
// means the parent's own (truncated). Moves 7, 12, 13 and 14 fly scrap (spawnScrap, amount 12);
// any other id fires the robot's move as a projectile on draw layer 1, with gravity mg / 100.
void spawnProjectile(GameObject& parent, int animId, int x, int y, double velX, double velY, int mp, bool ms,
                     int mg);
// `md` of a robot or projectile: every projectile of the same player playing `animId` finishes.
void destroyProjectiles(GameObject& parent, int animId);
// `mu` of a robot: its move `moveId` may not start for `ticks` ticks.
void disableMove(GameObject& robot, int moveId, int ticks);
// A projectile's motion (its onMove): flight, walls, ground, bounce, settling and the owner's steering.
void projectileMove(GameObject& obj);
// A projectile's finish handler (its onFinish; also run when a wall or the ground stops it): `uz`
// releases the enemy's `d` jumps, and a move with an existing successor continues as that one.
void projectileFinished(GameObject& obj);

// ----------------------------------------------------------------------------------- debris, scrap

// `count` small pieces (the robot's move 7) at (x, y) on `layer`, gravity (40 … 69) / 100.
void spawnDebris(GameObject& robot, double x, double y, int count, int layer);
// Scrap at a hit point: trunc(amount / 3) small pieces on draw layer 2, plus 1, 2 or 3 large ones
// (moves 12 … 14, gravity 1, shadow) for amounts 12 … 13, 14 … 15, 16 and more.
void spawnScrap(GameObject& robot, double x, double y, int amount);
// The bouncing motion of debris and scrap pieces (their onMove); still once they have settled.
void debrisMove(GameObject& obj);

}  // namespace icx::engine
