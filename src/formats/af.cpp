/*
 * Reads and writes AF robot records and turns a read record into the run-time AfFile. readAf
 * parses a fixed header, then id-tagged move records until an id of kAfMoveSlots or more, then the
 * sound table. writeAf emits the same layout with the moves in ascending id order and a 250 end
 * marker, so writing a record that was read reproduces its bytes. completeModRobot fills a mod's
 * missing shared moves from fighter0. makeAfFile copies fields into MoveRecords, rescaling points
 * and lifting move 1.
 */
#include "formats/af.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/numeric.h"
#include "formats/text.h"

namespace icx::formats {

namespace {
// Speeds are stored as fixed-point numbers with 8 fraction bits.
constexpr double kSpeedScale = 256.0;
}  // namespace

// lenient raises the string limits here and lets readAnimation accept a coordinate count above its
// usual maximum.
AfRaw readAf(ByteView data, bool lenient) {
  ByteReader r(data);
  AfRaw af;
  af.fighterId = r.u16();
  af.execWindow = r.u16();
  af.endurance = r.u32();
  af.upwardsJumpFrameLimit = r.u8();
  af.health = r.u16();
  // Stored speeds are divided by 256, so a stored -3712 gives a jump speed of -14.5.
  af.forwardSpeed = r.i32() / kSpeedScale;
  af.reverseSpeed = r.i32() / kSpeedScale;
  af.jumpSpeed = r.i32() / kSpeedScale;
  af.fallSpeed = r.i32() / kSpeedScale;
  af.version1 = r.u8();
  af.aiProjectileYThreshold = r.u8();
  // Moves follow as an id byte and a record. Any id of kAfMoveSlots (70) or more ends the list,
  // which is how writeAf's trailing 250 is read. A repeated id overwrites the earlier move.
  while (r.remaining() > 0) {
    uint8_t id = r.u8();
    if (id >= kAfMoveSlots) break;
    AfMove m;
    m.animation = readAnimation(r, lenient);
    m.aiFlags = r.u16();
    m.posConstraint = r.u16();
    ByteView u = r.bytes(8);
    std::copy(u.begin(), u.end(), m.unknown.begin());
    m.playIfHit = r.u8();
    m.category = r.u8();
    m.blockDamage = r.u8();
    m.blockStun = r.u8();
    m.successorId = r.u8();
    m.damageAmount = r.u8();
    m.throwDuration = r.u8();
    m.extraStringSelector = r.u8();
    m.points = r.u8();
    m.moveString = r.fixedStr(21);
    m.footerString = r.paddedStr(lenient ? kLenientStringLimit : kFooterStringLimit);
    af.moves[id] = std::move(m);
  }
  // The sound table is read even when the loop ran out of data, so a file cut short fails at this
  // read, as the test's one-byte truncation shows with RangeError.
  ByteView st = r.bytes(kSoundTableSize);
  std::copy(st.begin(), st.end(), af.soundTable.begin());
  // Pointers into every present move's sprite list go to resolveSharedSprites together, so it sees
  // the sprites of the whole file at once.
  std::vector<std::vector<Sprite>*> lists;
  for (auto& m : af.moves)
    if (m) lists.push_back(&m->animation.sprites);
  resolveSharedSprites(lists);
  return af;
}

namespace {
// Scales by 256 and rounds halves upward before truncating: -1.5/256 is stored as -1 and 2.5/256
// as 3.
int32_t fixed(double v) { return core::jsTrunc(core::roundHalfUp(v * kSpeedScale)); }
}  // namespace

std::vector<uint8_t> writeAf(const AfRaw& af) {
  ByteWriter w(65536);
  w.u16(af.fighterId);
  w.u16(af.execWindow);
  w.u32(af.endurance);
  w.u8(af.upwardsJumpFrameLimit);
  w.u16(af.health);
  w.i32(fixed(af.forwardSpeed));
  w.i32(fixed(af.reverseSpeed));
  w.i32(fixed(af.jumpSpeed));
  w.i32(fixed(af.fallSpeed));
  w.u8(af.version1);
  w.u8(af.aiProjectileYThreshold);
  for (int id = 0; id < kAfMoveSlots; ++id) {
    const auto& m = af.moves[size_t(id)];
    if (!m) continue;
    try {
      // The footer limit is checked before the move's bytes are built; the test shows that 510
      // characters pass and 511 throw.
      if (m->footerString.size() >= kFooterStringLimit - 1)
        throw FormatError("a reaction string of " + std::to_string(m->footerString.size()) + " characters (510 at most)");
      // Each move is built in its own writer and appended to w only when complete, so an error
      // leaves no part of that move in w. The catch adds the "move N: " prefix to any FormatError
      // from this move or from writeAnimation.
      ByteWriter mw(4096);
      mw.u8(uint8_t(id));
      writeAnimation(mw, m->animation);
      mw.u16(m->aiFlags);
      mw.u16(m->posConstraint);
      mw.bytes(m->unknown);
      for (uint8_t v : {m->playIfHit, m->category, m->blockDamage, m->blockStun, m->successorId, m->damageAmount,
                        m->throwDuration, m->extraStringSelector, m->points})
        mw.u8(v);
      mw.fixedStr(m->moveString, 21);
      mw.paddedStr(m->footerString);
      w.bytes(mw.toBytes());
    } catch (const FormatError& e) {
      throw FormatError("move " + std::to_string(id) + ": " + e.what());
    }
  }
  // Any byte of 70 or more would end readAf's move loop; 250 marks the end of the moves before the
  // sound table.
  w.u8(250);
  w.bytes(af.soundTable);
  return w.toBytes();
}

void completeModRobot(AfRaw& mod, const AfRaw& fighter0) {
  for (int id : kSharedMoves) {
    auto& slot = mod.moves[size_t(id)];
    const auto& ref = fighter0.moves[size_t(id)];
    // Only slots that the mod lacks and fighter0 has are filled, so a mod's own shared move stays
    // as it is.
    if (slot || !ref) continue;
    slot = *ref;
    // unsharedCopy zeroes every sprite's index and missing fields in the copied animation.
    slot->animation = unsharedCopy(ref->animation);
  }
}

std::string robotFileName(int robot) { return "FIGHTR" + std::to_string(robot) + ".AF"; }

AfFile makeAfFile(const AfRaw& raw, std::string_view fileName, const LogSink& log) {
  std::string name = upperAscii(fileName);
  AfFile f;
  f.id = raw.fighterId;
  f.endurance = raw.endurance;
  f.health = raw.health;
  f.forwardSpeed = raw.forwardSpeed;
  f.reverseSpeed = raw.reverseSpeed;
  f.jumpSpeed = raw.jumpSpeed;
  f.fallSpeed = raw.fallSpeed;
  f.aiProjectileYThreshold = raw.aiProjectileYThreshold;
  f.file = name;
  // One surface map is passed to every move's loadAnimationSprites call, so all moves of this file
  // share it.
  SpriteSurfaceMap shared;
  for (int id = 0; id < kAfMoveSlots; ++id) {
    const auto& m = raw.moves[size_t(id)];
    if (!m) continue;
    MoveRecord rec;
    rec.id = id;
    rec.ani = loadAnimationSprites(m->animation, id, shared, name, log);
    // Move 1's sprites and collision points move 60 pixels up, so each y value is reduced by 60.
    if (id == kRaisedMove) rec.ani.fixupCoordinates(0, -kRaisedMoveLift);
    // Only the low byte goes here: a stored 8192 + 65 gives 65, and the full value is kept
    // alongside.
    rec.posConstraints = m->posConstraint & 255;
    rec.posConstraintsFull = m->posConstraint;
    rec.aiFlags = m->aiFlags;
    rec.nextMove = m->playIfHit;
    rec.successorId = m->successorId;
    rec.category = m->category;
    // Points are scaled by 400, so a stored 12 gives 4800.
    rec.points = m->points * kMovePointsUnit;
    rec.blockDamage = m->blockDamage;
    rec.blockStun = m->blockStun;
    rec.throwDuration = m->throwDuration;
    rec.extraStringSelector = m->extraStringSelector;
    rec.damage = m->damageAmount;
    // The raw record holds no stun value, so it starts at 0.
    rec.stun = 0;
    rec.moveString = m->moveString;
    rec.footerString = m->footerString;
    f.moves[size_t(id)] = std::move(rec);
  }
  f.soundTranslationTable = raw.soundTable;
  // Slots 25, 26 and 27 are cleared whatever the file holds.
  for (int i : kUnusedRobotSoundSlots) f.soundTranslationTable[size_t(i)] = 0;
  return f;
}

}  // namespace icx::formats
