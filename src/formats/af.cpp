#include "formats/af.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/numeric.h"
#include "formats/game_files.h"
#include "formats/text.h"

namespace icx::formats {

AfRaw readAf(ByteView data, bool lenient) {
  ByteReader r(data);
  AfRaw af;
  af.fighterId = r.u16();
  af.execWindow = r.u16();
  af.endurance = r.u32();
  af.upwardsJumpFrameLimit = r.u8();
  af.health = r.u16();
  af.forwardSpeed = r.i32() / 256.0;
  af.reverseSpeed = r.i32() / 256.0;
  af.jumpSpeed = r.i32() / 256.0;
  af.fallSpeed = r.i32() / 256.0;
  af.version1 = r.u8();
  af.aiProjectileYThreshold = r.u8();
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
  ByteView st = r.bytes(kSoundTableSize);
  std::copy(st.begin(), st.end(), af.soundTable.begin());
  std::vector<std::vector<Sprite>*> lists;
  for (auto& m : af.moves)
    if (m) lists.push_back(&m->animation.sprites);
  resolveSharedSprites(lists);
  return af;
}

namespace {
int32_t fixed(double v) { return core::jsTrunc(core::roundHalfUp(v * 256.0)); }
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
      if (m->footerString.size() >= kFooterStringLimit - 1)
        throw FormatError("a reaction string of " + std::to_string(m->footerString.size()) + " characters (510 at most)");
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
  w.u8(250);
  w.bytes(af.soundTable);
  return w.toBytes();
}

void completeModRobot(AfRaw& mod, const AfRaw& fighter0) {
  for (int id : kSharedMoves) {
    auto& slot = mod.moves[size_t(id)];
    const auto& ref = fighter0.moves[size_t(id)];
    if (slot || !ref) continue;
    slot = *ref;
    slot->animation = unsharedCopy(ref->animation);
  }
}

std::string robotFileName(int robot) { return "FIGHTR" + std::to_string(robot) + ".AF"; }

namespace {
std::map<std::string, std::shared_ptr<const AfRaw>, std::less<>>& afCache() {
  static std::map<std::string, std::shared_ptr<const AfRaw>, std::less<>> c;
  return c;
}
}  // namespace

const AfRaw& afRaw(std::string_view name) {
  std::string key = upperAscii(name);
  auto& cache = afCache();
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  std::shared_ptr<AfRaw> parsed;
  if (auto bytes = overrideFiles().get(key)) {
    parsed = std::make_shared<AfRaw>(readAf(*bytes, true));
    // The reference is the game's own FIGHTR0.AF, not a mod's replacement of it.
    completeModRobot(*parsed, readAf(gameData().get("FIGHTR0.AF")));
  } else {
    parsed = std::make_shared<AfRaw>(readAf(gameData().get(name)));
  }
  return *cache.emplace(key, std::move(parsed)).first->second;
}

void dropAf(int robot) {
  auto& cache = afCache();
  if (auto it = cache.find(robotFileName(robot)); it != cache.end()) cache.erase(it);
}

bool robotExists(int robot) {
  if (robot < 0) return false;
  std::string name = robotFileName(robot);
  return afCache().count(name) || overrideFiles().has(name) || gameData().has(name);
}

AfFile loadAfFile(int robot) {
  std::string name = robotFileName(robot);
  const AfRaw& raw = afRaw(name);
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
  SpriteSurfaceMap shared;
  for (int id = 0; id < kAfMoveSlots; ++id) {
    const auto& m = raw.moves[size_t(id)];
    if (!m) continue;
    MoveRecord rec;
    rec.id = id;
    rec.ani = loadAnimationSprites(m->animation, id, shared, name);
    if (id == 1) rec.ani.fixupCoordinates(0, -60);
    rec.posConstraints = m->posConstraint & 255;
    rec.posConstraintsFull = m->posConstraint;
    rec.aiFlags = m->aiFlags;
    rec.nextMove = m->playIfHit;
    rec.successorId = m->successorId;
    rec.category = m->category;
    rec.points = m->points * 400;
    rec.blockDamage = m->blockDamage;
    rec.blockStun = m->blockStun;
    rec.throwDuration = m->throwDuration;
    rec.extraStringSelector = m->extraStringSelector;
    rec.damage = m->damageAmount;
    rec.stun = 0;
    rec.moveString = m->moveString;
    rec.footerString = m->footerString;
    f.moves[size_t(id)] = std::move(rec);
  }
  f.soundTranslationTable = raw.soundTable;
  for (int i : {25, 26, 27}) f.soundTranslationTable[size_t(i)] = 0;
  return f;
}

std::optional<RobotPicture> robotPicture(int robot, int moveId) {
  if (!robotExists(robot) || moveId < 0 || moveId >= kAfMoveSlots) return std::nullopt;
  std::string name = robotFileName(robot);
  const AfRaw& raw = afRaw(name);
  const auto& move = raw.moves[size_t(moveId)];
  if (move && !move->animation.sprites.empty() && !move->animation.sprites[0].isEmpty()) {
    const Sprite& s = move->animation.sprites[0];
    auto surf = makeSpriteSurface(s, spriteKey(name, moveId, 0));
    if (surf && surf->width == s.width && surf->height == s.height) return RobotPicture{surf, s.posX, s.posY};
  }
  if (moveId != 60 && moveId != 61) return std::nullopt;
  const auto& idle = raw.moves[11];
  if (!idle) return std::nullopt;
  const Sprite* src = nullptr;
  std::vector<uint8_t> px;
  for (const auto& s : idle->animation.sprites) {
    if (s.isEmpty() || s.width >= 1000) continue;
    px = decodeSpritePixels(s.bytes(), s.width, s.height);
    if (px.size() != size_t(s.width) * s.height) continue;  // too big to decode
    src = &s;
    break;
  }
  if (!src) return std::nullopt;
  int w = src->width, h = src->height;
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
  int top = h - 1;
  for (int y = 0; y < h && top == h - 1; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y)) {
        top = y;
        break;
      }
  auto out = std::make_shared<Surface>();
  if (moveId == 60) {
    double sum = 0;
    int count = 0;
    for (int y = top; y <= std::min(h - 1, top + 35); ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y)) sum += x, ++count;
    int c = count ? int(core::roundHalfUp(sum / count)) : w / 2;
    *out = Surface(51, 36, 208, 0);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 51; ++x) {
        int sx = c - 25 + x, sy = top - 3 + y;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h && at(sx, sy)) out->pixels[size_t(y) * 51 + size_t(x)] = at(sx, sy);
      }
  } else {
    double s = std::clamp(130.0 / std::max(1, h - top), 1.0, 3.0);
    int ow = int(core::roundHalfUp(w * s)), oh = int(core::roundHalfUp((h - top) * s));
    *out = Surface(ow, oh, 0, 0);
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) {
        int sy = top + std::min(h - top - 1, int(std::floor(y / s)));
        int sx = std::min(w - 1, int(std::floor(x / s)));
        out->pixels[size_t(y) * size_t(ow) + size_t(x)] = at(sx, sy);
      }
  }
  out->source = {"generated", name + "/" + std::to_string(moveId) + "/idle"};
  return RobotPicture{out, 0, 0};
}

}  // namespace icx::formats
