/*
 * Parses and writes the BK scene layout, and builds the run-time BkFile from a parsed BkRaw. The
 * layout is a header, a list of animation records, the background pixels, palette and remap pairs,
 * and a sound table. readBk and writeBk mirror each other byte for byte, so reading written bytes
 * gives back an equal record. completeModArena edits a parsed BkRaw in place before makeBkFile
 * copies it into independent palettes, remaps, sound table and background Surface, with decodeWid
 * supplying the optional wide picture.
 */
#include "formats/bk.h"

#include <algorithm>
#include <span>

#include "formats/memory_caps.h"
#include "formats/text.h"

namespace icx::formats {

BkRaw readBk(ByteView data, bool lenient) {
  ByteReader r(data);
  BkRaw bk;
  bk.fileId = r.u32();
  bk.unknownA = r.u8();
  bk.width = r.u16();
  bk.height = r.u16();
  // Records run until an id of kBkAnimSlots (50) or more; data that ends between records leaves
  // the loop, and the reads after it then throw unless the rest of the file is empty.
  while (r.remaining() > 0) {
    r.skip(4);  // next-record offset: readers skip it
    uint8_t id = r.u8();
    // The end id's byte is consumed, so the background starts right after it; nothing else of that
    // record is read.
    if (id >= kBkAnimSlots) break;
    BkAnimRecord rec;
    rec.nullValue = r.u8();
    rec.chainHit = r.u8();
    rec.chainNoHit = r.u8();
    rec.repeat = r.u8();
    rec.probability = r.u16();
    rec.hazardDamage = r.u8();
    rec.footerString = r.paddedStr(lenient ? kLenientStringLimit : kFooterStringLimit);
    rec.animation = readAnimation(r, lenient);
    // A repeated id overwrites the earlier record in that slot.
    bk.anims[id] = std::move(rec);
  }
  // The size_t cast keeps width × height from overflowing int: 65535 × 65535 exceeds INT_MAX.
  ByteView bg = r.bytes(size_t(bk.width) * bk.height);
  bk.background.assign(bg.begin(), bg.end());
  // Palettes are added as their bytes are read: a made-up count costs no allocation beyond the data.
  uint8_t count = r.u8();
  // Each palette is followed directly by its remap set, so both lists always grow to the same
  // length.
  for (unsigned i = 0; i < count; ++i) {
    bk.palettes.emplace_back().load(r);
    bk.remaps.emplace_back().load(r);
  }
  ByteView st = r.bytes(kSoundTableSize);
  std::copy(st.begin(), st.end(), bk.soundTable.begin());
  // Sprite sharing is resolved once, over the sprite lists of all filled slots in id order, after
  // every record has been read.
  std::vector<std::vector<Sprite>*> lists;
  for (auto& a : bk.anims)
    if (a) lists.push_back(&a->animation.sprites);
  resolveSharedSprites(lists);
  return bk;
}

std::vector<uint8_t> writeBk(const BkRaw& bk) {
  size_t bgSize = size_t(bk.width) * bk.height;
  // Checked before anything is written, so a bad BkRaw produces no partial output.
  if (bk.background.size() != bgSize)
    throw FormatError("a " + std::to_string(bk.width) + " x " + std::to_string(bk.height) + " background needs " +
                      std::to_string(bgSize) + " bytes (" + std::to_string(bk.background.size()) + " given)");
  // The count is stored in one byte, hence 255; each remap set is written right after its palette,
  // so the two lists must match.
  if (bk.palettes.size() > 255 || bk.remaps.size() != bk.palettes.size())
    throw FormatError(std::to_string(bk.palettes.size()) + " palettes with " + std::to_string(bk.remaps.size()) +
                      " remap sets (one set per palette, 255 at most)");
  ByteWriter w(bgSize + 65536);
  w.u32(bk.fileId);
  w.u8(bk.unknownA);
  w.u16(bk.width);
  w.u16(bk.height);
  for (int id = 0; id < kBkAnimSlots; ++id) {
    const auto& rec = bk.anims[size_t(id)];
    if (!rec) continue;
    std::string prefix = "animation " + std::to_string(id) + ": ";
    // Each record body goes to its own writer first, because its size must be known to write the
    // next-record offset in front of it.
    ByteWriter rw(4096);
    try {
      // The padded length counts the terminating 0, so 510 characters give L = 511, the largest
      // that the reader's limit of 512 accepts.
      if (rec->footerString.size() >= kFooterStringLimit - 1)
        throw FormatError("a reaction string of " + std::to_string(rec->footerString.size()) +
                          " characters (510 at most)");
      rw.u8(uint8_t(id));
      rw.u8(rec->nullValue);
      rw.u8(rec->chainHit);
      rw.u8(rec->chainNoHit);
      rw.u8(rec->repeat);
      rw.u16(rec->probability);
      rw.u8(rec->hazardDamage);
      rw.paddedStr(rec->footerString);
      writeAnimation(rw, rec->animation);
    } catch (const FormatError& e) {
      throw FormatError(prefix + e.what());
    }
    auto body = rw.toBytes();
    // The offset is absolute: the position after this u32 plus the body. At the first record
    // w.pos() is 9, so a 100-byte body gives 9 + 4 + 100 = 113.
    w.u32(uint32_t(w.pos() + 4 + body.size()));
    w.bytes(body);
  }
  // The end marker's offset points just past its own u32. The 250, being 50 or more, stops
  // readBk's record loop.
  w.u32(uint32_t(w.pos() + 4));
  w.u8(250);
  w.bytes(bk.background);
  w.u8(uint8_t(bk.palettes.size()));
  for (size_t i = 0; i < bk.palettes.size(); ++i) {
    bk.palettes[i].saveRange(w, 0, 256);
    bk.remaps[i].save(w);
  }
  w.bytes(bk.soundTable);
  return w.toBytes();
}

void completeModArena(BkRaw& mod, const BkRaw& arena0, std::string_view modName) {
  if (arena0.palettes.empty() || arena0.remaps.empty()) throw FormatError("ARENA0.BK has no palette");
  if (mod.palettes.empty()) throw FormatError(std::string(modName) + " has no palette");
  for (auto& p : mod.palettes) {
    // Starts from ARENA0's first palette and takes only entries 96 … 159 from the mod's own
    // palette.
    Palette merged = arena0.palettes[0];
    merged.copyRange(p, 96, 64);
    p = merged;
  }
  for (auto& set : mod.remaps)
    for (int t = 0; t < RemapTables::kCount; ++t)
      std::copy_n(arena0.remaps[0].tables[size_t(t)].begin(), 96, set.tables[size_t(t)].begin());
  for (int id : kArenaStandardSlots) {
    auto& slot = mod.anims[size_t(id)];
    const auto& ref = arena0.anims[size_t(id)];
    // A slot the mod already has is kept; a slot ARENA0 also lacks stays empty.
    if (slot || !ref) continue;
    slot = *ref;
    // A plain record copy would keep sprite indices that could resolve against the mod's own
    // sprites; unsharedCopy zeroes index and missing.
    slot->animation = unsharedCopy(ref->animation);
  }
  for (int i = 0; i < kSoundTableSize; ++i)
    if (mod.soundTable[size_t(i)] == 0) mod.soundTable[size_t(i)] = arena0.soundTable[size_t(i)];
}

const Palette& BkFile::palette(size_t i) const {
  // Both accessors say "palette", since remap set i belongs to palette i.
  if (i >= palettes.size()) throw FormatError(file + " has no palette " + std::to_string(i));
  return palettes[i];
}

const RemapTables& BkFile::remapSet(size_t i) const {
  if (i >= remaps.size()) throw FormatError(file + " has no palette " + std::to_string(i));
  return remaps[i];
}

BkFile makeBkFile(const BkRaw& raw, std::string_view name, std::optional<ByteView> wid, const LogSink& log) {
  BkFile bk;
  bk.file = upperAscii(name);
  bk.fileId = raw.fileId;
  // One map is passed to the sprite loading of every slot in this file and is dropped when the
  // call returns.
  SpriteSurfaceMap shared;
  for (int id = 0; id < kBkAnimSlots; ++id) {
    const auto& rec = raw.anims[size_t(id)];
    if (!rec) continue;
    SceneInfo info{rec->chainHit,    rec->chainNoHit,   rec->repeat, rec->probability,
                   rec->hazardDamage, rec->footerString, loadAnimationSprites(rec->animation, id, shared, bk.file, log)};
    bk.infos.emplace(id, std::move(info));
  }
  auto bg = std::make_shared<Surface>();
  bg->width = raw.width;
  bg->height = raw.height;
  // The pixels are copied, so editing this BkFile's background leaves the raw record and other
  // BkFiles unchanged.
  bg->pixels = raw.background;
  bg->transparentIndex = -1;
  bg->source = {"background", bk.file + "/bg"};
  if (wid) {
    auto wide = decodeWid(*wid, log);
    // A wrong-sized or undecodable picture is dropped silently; a 320 × 200 background takes only
    // a 576 × 200 picture.
    if (wide && wide->width == bg->width + 256 && wide->height == bg->height) {
      wide->source = {"background", bg->source.key + "#ext"};
      bg->wide = std::move(wide);
    }
  }
  bk.background = std::move(bg);
  bk.palettes = raw.palettes;
  bk.remaps = raw.remaps;
  bk.soundTranslationTable = raw.soundTable;
  return bk;
}

const SceneInfo* sceneInfo(const BkFile& bk, int id) {
  auto it = bk.infos.find(id);
  return it == bk.infos.end() ? nullptr : &it->second;
}

std::string widFileName(std::string_view bkName) {
  std::string base = upperAscii(bkName);
  // The name is upper-cased first, so "main.bk" gives "MAIN.WID"; a name without ".BK" just gets
  // ".WID" appended.
  if (endsWithNoCase(base, ".BK")) base.resize(base.size() - 3);
  return base + ".WID";
}

std::shared_ptr<Surface> decodeWid(ByteView data, const LogSink& log) {
  if (data.size() < 4) return nullptr;
  int w = data[0] | (data[1] << 8), h = data[2] | (data[3] << 8);
  auto px = decodeSpritePixels(data.subspan(4), w, h, log);
  size_t total = size_t(w) * size_t(h);
  // When the decoded pixel count differs from width × height, a zero or oversized size gives null;
  // any other size becomes an all-zero picture.
  if (px.size() != total) {
    if (total > kMaxSpritePixels || total == 0) return nullptr;
    px.assign(total, 0);  // no pixel data: all index 0
  }
  auto s = std::make_shared<Surface>();
  s->width = w;
  s->height = h;
  s->pixels = std::move(px);
  s->transparentIndex = -1;
  return s;
}

}  // namespace icx::formats
