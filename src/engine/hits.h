#pragma once
// Hits, damage and blocking: the collision phase of a fight. A robot's `harCollide` sorts a colliding
// pair into robot against robot, projectile or hazard; contact is tested pixel by pixel (the
// attacker's hit points against the victim's sprite); then blocking and block stun, damage and stun
// from the move, the pilot and the match settings, the victim's reaction animation, throws with
// their late damage, juggles, trades, corner push, wall slams, scrap and the impact events.
#include <optional>

#include "engine/object.h"
#include "formats/af.h"

namespace icx::engine {

struct HitPoint {
  int x = 0, y = 0;
  bool operator==(const HitPoint&) const = default;
};

// Whether the object is drawn mirrored: facing left without `r`, or facing right with it.
bool drawnMirrored(const GameObject& obj);

// The screen point of the first hit point of the owner's current sprite that lies on a drawn pixel
// of the target's current sprite (strict: only pixels below 96, the robots' palette bands). Hit
// points mirror with the owner; a mirrored target is read at column w − lx, one to the right of
// the exact mirror, so a point on the mirrored image's first column reads the next row's start.
std::optional<HitPoint> pixelHit(const GameObject& owner, const GameObject& target, bool strict);

// The robot's collision handler (its onCollide). `first` is the robot, `second` the other object.
void harCollide(GameObject& first, GameObject& second);
// Attacker against target; true when a throw landed (the caller then skips the reverse test).
// `nested` marks the inner calls of a trade and of a follow-up move.
bool harHitHar(GameObject& attacker, GameObject& target, bool nested);
void projectileHitHar(GameObject& robot, GameObject& projectile);
void hazardHitHar(GameObject& robot, GameObject& hazard);

// Whether the target's current frame or animation makes it immune to moves of the category.
bool immuneByTag(const GameObject& target, int category);
// Whether the target blocks the move: idle or already blocking, not in stasis, and holding back
// (down-back for low moves, back for air moves; a cross-up frame makes forward count as back).
bool harBlocks(const GameObject& target, const formats::MoveRecord& move);

struct Damage {
  int damage = 0;
  int stun = 0;
  bool operator==(const Damage&) const = default;
};
// Damage and stun of the attacker's move: the `k` scale of the attacker's frame, the pilot's power,
// and in tournaments the arm and leg power.
Damage moveDamage(const GameObject& attacker, const formats::MoveRecord& move);
// Damage, stun and the reaction animation of the victim. A victim being thrown takes its damage when
// the throw ends (`harThrowEnds`).
void harTakeDamage(GameObject& victim, const formats::MoveRecord& move);
void harBlockStun(GameObject& victim, std::optional<HitPoint> point, int stun);
// Chip damage of a blocked move (the `blockDamage` setting); it never takes the last point of health.
void blockChipDamage(GameObject& victim, const GameObject& attacker, const formats::MoveRecord& move);

// A robot in block stun or recoil pushed past a wall by `overshoot` pixels (positive at the left
// wall) moves its enemy instead.
void cornerPush(GameObject& robot, GameObject& enemy, double overshoot);
// The end of a throw for the thrown robot: the damage held back since the throw landed.
void harThrowEnds(GameObject& robot);
// A robot sent HIT_WALL (side 0 left, 1 right): slammed into the wall when it flies fast enough,
// else the wall flashes. The fight runs it for the robots' HIT_WALL events.
void wallSlam(GameObject& robot, int side);

// DEFEAT to the robot, once a round: the first time its health is 0 or less, however it got there.
void harDefeated(GameObject& robot);

}  // namespace icx::engine
