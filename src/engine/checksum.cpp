// The world's checksum: every value that changes what happens next, hashed in a fixed order
// (insertion order of the objects, then field by field) with 64-bit FNV-1a. Doubles are hashed by
// their bits, so two builds agree only when their arithmetic agrees to the last bit, which is the
// point. The fight adds its match state (rounds, scores, statistics) to the world's digest.
// Presentation-only values (previous positions, sprite state, palette fades' drawing) stay out.
#include <cstring>

#include "engine/fight.h"
#include "engine/har.h"
#include "engine/world.h"

namespace icx::engine {

// FNV-1a over raw bytes. h_ starts at the 64-bit offset basis, and each byte is XORed in, then
// multiplied by the FNV prime, wrapping modulo 2^64. Feeding the same values in a different order
// gives a different digest.
class Hasher {
 public:
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= b[i];
      h_ *= 0x100000001b3ull;
    }
  }
  // Hashes the 8 bytes in host memory order, so hosts with different byte order produce different
  // digests for the same value. Widening every integer, bool and enum to int64_t first makes the
  // hash depend on the value, not on the field's declared width.
  void i64(int64_t v) { bytes(&v, sizeof v); }
  void f64(double v) {
    uint64_t bits;
    // memcpy reads the bit pattern without converting, so -0.0 and 0.0 hash differently, and so do
    // different NaN payloads.
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  // Widening a float to double is exact, so each float value maps to one distinct double pattern.
  void f32(float v) { f64(double(v)); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

namespace {

// Hashes one object, its animation state and, when present, its projectile and robot data, always
// in the same field order. The layer comes from the world entry, not from the object, so the same
// object placed in another layer hashes differently.
void hashObject(Hasher& h, const GameObject& o, int layer) {
  h.i64(o.id());
  h.i64(layer);
  h.i64(o.animationId());
  h.f64(o.startX);
  h.f64(o.startY);
  h.f64(o.posX);
  h.f64(o.posY);
  h.f64(o.velX);
  h.f64(o.velY);
  h.f64(o.cvelX);
  h.f64(o.cvelY);
  h.f32(o.horizontalVelocityModifier);
  h.f32(o.verticalVelocityModifier);
  h.i64(o.direction);
  h.i64(o.group);
  h.i64(o.layers);
  h.i64(o.hitPixelsDisabled);
  h.i64(o.crossupProtection);
  h.i64(o.shouldHitpause);
  h.i64(o.qCounter);
  h.i64(o.qVal);
  h.i64(o.canHit);
  h.i64(o.orbVal);
  h.f64(o.gravity);
  h.i64(o.frameVideoEffects);
  h.i64(o.animationVideoEffects);
  h.i64(o.objectFlags);
  h.i64(o.curSpriteId);
  h.i64(o.attachedToId);
  h.i64(o.halt);
  h.i64(o.haltTicks);
  h.i64(o.stride);
  h.f64(o.slideVelX);
  h.f64(o.slideVelY);
  h.i64(o.slideTimer);
  h.i64(o.age);
  const AnimationState& a = o.animationState;
  h.i64(a.phase);
  h.i64(a.reader.tick);
  h.i64(a.reader.previousTick);
  h.i64(a.repeat);
  h.i64(a.reverse);
  h.i64(a.disableD);
  h.i64(a.pendingApply);
  h.i64(a.fromSpawn);
  h.i64(a.shadowCornerHack);
  h.i64(a.enemyObjId);
  // The script itself (a custom string differs from the animation's own).
  if (a.reader.script) h.bytes(a.reader.script->source.data(), a.reader.script->source.size());
  h.i64(o.spriteState.timer);
  h.i64(o.spriteState.duration);
  if (const ProjectileData* pd = o.projectile.get()) {
    h.i64(pd->playerId);
    h.i64(pd->wallBounce);
    h.i64(pd->groundFreeze);
    h.i64(pd->invincible);
    h.i64(pd->hasHit);
    h.i64(pd->parentId);
  }
  if (const Har* r = o.har.get()) {
    h.i64(r->id);
    h.i64(r->playerId);
    h.i64(r->state);
    h.i64(r->executingMove);
    h.i64(r->close);
    h.i64(r->damageDone);
    h.i64(r->damageReceived);
    h.i64(r->airAttacked);
    h.i64(r->isWallhugging);
    h.i64(r->isGrabbed);
    h.i64(r->jumpDelay);
    h.i64(r->lastDamageValue);
    h.i64(r->lastStunValue);
    h.i64(r->punchValid);
    h.i64(r->kickValid);
    h.f32(r->jumpSpeed);
    h.f32(r->superjumpSpeed);
    h.f32(r->fallSpeed);
    h.f32(r->fwdSpeed);
    h.f32(r->backSpeed);
    h.i64(r->inStasisTicks);
    h.i64(r->throwDuration);
    h.i64(r->blockDuration);
    h.i64(r->height);
    h.i64(r->stride);
    h.i64(r->stunFactor);
    h.i64(r->healthMax);
    h.i64(r->health);
    h.i64(r->enduranceMax);
    h.i64(r->endurance);
    // The input buffer is hashed as raw bytes, one byte per element of its storage.
    h.bytes(r->inputs.data(), r->inputs.size());
    h.i64(r->inputChangeTick);
    h.i64(r->lastInput);
    h.i64(r->heldInput);
    h.i64(r->stunTimer);
    h.i64(r->walkDestination);
    h.i64(r->walkDoneAnim);
    h.i64(r->walkDoneTick);
    // Rehit ids are hashed in container order.
    for (int id : r->rehits) h.i64(id);
    h.i64(r->rehitCombo);
    h.i64(r->cornerpushVelApplied);
    h.i64(r->cornerpushEnabled);
    h.i64(r->lastHitRawDamage);
    h.i64(r->defeatSent);
    for (const auto& [move, ticks] : r->disabledAnimations) {  // std::map: ordered by move id
      h.i64(move);
      h.i64(ticks);
    }
  }
}

}  // namespace

uint64_t World::checksum() const {
  Hasher h;
  // The clock, the random seed and the hit pause come first. Then the entry count, then each entry
  // in the order entries_ holds them.
  h.i64(tick);
  h.i64(rand.seed());
  h.i64(hitPauseTicks);
  h.i64(int64_t(entries_.size()));
  for (const Entry& e : entries_) hashObject(h, *e.obj, e.layer);
  return h.value();
}

// Hashes the match state that World::checksum does not cover. Bools are cast to int so they join
// the same list of integers.
void Fight::hashMatch(Hasher& h) const {
  for (int v : {state_, stateTicks_, round_, rounds_, winner_, roundWinner_, int(over_), int(ended_), winState_,
                int(bannerStarted_), int(finishing_), runsToScore_, fightBannerIn_})
    h.i64(v);
  for (const Score* s : scores_) {
    for (int64_t v : {int64_t(s->score), int64_t(s->rounds), int64_t(s->wins), int64_t(s->health),
                      int64_t(s->difficulty), int64_t(s->tournament), int64_t(s->consecutiveHits),
                      int64_t(s->consecutiveHitScore), int64_t(s->comboHits), int64_t(s->comboHitScore),
                      int64_t(s->done), int64_t(s->scrap), int64_t(s->destruction), int64_t(s->total)})
      h.i64(v);
    h.f64(s->stageMultiplier);
    // The text count goes before the texts, so an empty list still changes the digest.
    h.i64(int64_t(s->texts.size()));
    for (const ScoreText& t : s->texts) {
      h.i64(t.points);
      h.i64(t.position);
      h.i64(t.age);
    }
  }
  h.i64(stats.finish);  // the winner's statistic is a copy of roundWinner_
  for (size_t p = 0; p < 2; ++p) {
    h.i64(stats.hitsLanded[p]);
    h.i64(stats.totalAttacks[p]);
    h.i64(beaten[p]);
  }
}

uint64_t Fight::checksum() const {
  Hasher h;
  // The world's digest is folded in as a single 64-bit value, followed by the match state. The
  // result is therefore not the same as hashing all fields in one stream.
  h.i64(int64_t(world_.checksum()));
  hashMatch(h);
  return h.value();
}

// Splits the same data into six named digests so that a mismatch can be traced to one area. These
// digests come from separate hashers and do not combine into checksum().
std::array<ChecksumPart, 6> Fight::checksumParts() const {
  Hasher clock, rand, robots[2], objects, match;
  clock.i64(world_.tick);
  clock.i64(world_.hitPauseTicks);
  rand.i64(world_.rand.seed());
  for (const World::Entry& e : world_.entries()) {
    const int id = e.obj->id();
    // Objects are routed by id: the two robots each get their own hasher, and every other object
    // goes to "objects".
    Hasher& to = id == world_.robotIds[0] ? robots[0] : id == world_.robotIds[1] ? robots[1] : objects;
    hashObject(to, *e.obj, e.layer);
  }
  // Here the entry count is hashed after the objects, unlike World::checksum, where it comes
  // before them.
  objects.i64(int64_t(world_.entries().size()));
  hashMatch(match);
  return {{{"clock", clock.value()},
           {"rand", rand.value()},
           {"robot1", robots[0].value()},
           {"robot2", robots[1].value()},
           {"objects", objects.value()},
           {"match", match.value()}}};
}

}  // namespace icx::engine
