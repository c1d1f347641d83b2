/*
 * Tests the asset store on generated files and a memory logger: layering and case-insensitive
 * names, dropping of cached parses on any layer change, fresh BK copies with a mod's wide picture,
 * lenient mod BK and AF files completed from the game's references, isolation between two stores,
 * precedence of mod tournaments, lifetime of animation scripts, logging of sprite repairs, and
 * text tables with robot names. The helpers build sample BK bytes, patterned filler and a BK with
 * a record that only a lenient read accepts.
 */
#include "assets/asset_store.h"

#include <gtest/gtest.h>

#include "formats/byte_writer.h"
#include "formats/testing/fixtures.h"
#include "formats/testing/game_fixtures.h"
#include "formats/testing/text_fixtures.h"

namespace icx::assets {
namespace {

using formats::Bytes;
using formats::testing::errorOf;
using formats::testing::sampleAf;
using formats::testing::sampleBk;

// The move slots each sample robot file carries; 55 and 56 are later checked for completion from
// FIGHTR0.AF.
const std::vector<int> kRobotMoves = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 48, 49, 55, 56, 57};

Bytes bkBytes(uint32_t fileId, const std::vector<int>& slots = {}, int palettes = 1, uint32_t seed = 1) {
  return formats::writeBk(sampleBk(fileId, slots, palettes, seed));
}

// Byte i is i*7+seed kept to 8 bits, e.g. seed 1 gives 1, 8, 15…; a different seed gives different
// bytes, so a reread shows up.
Bytes patterned(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + seed);
  return b;
}

// The BK with a slot-6 animation of 257 collision points put in front of its records: more than the
// game's own files may have, so only a lenient read takes it.
Bytes withOversizedSlot6(const Bytes& bk) {
  formats::ByteWriter w;
  w.u32(0);  // next-record offset (readers skip it)
  w.u8(6);
  for (int i = 0; i < 4; ++i) w.u8(0);
  w.u16(0);
  w.u8(0);
  w.paddedStr("");
  w.i16(0);
  w.i16(0);
  w.u32(0);
  // The coordinate count is one more than a strict read allows; 257 zero words follow.
  w.u16(257);
  w.u8(0);
  for (int i = 0; i < 257; ++i) w.u32(0);
  w.terminatedStr("A1-");
  w.u8(0);
  Bytes record = w.toBytes();
  // The new record is spliced in after the first 9 bytes, ahead of the existing records.
  const size_t header = 9;
  Bytes out(bk.begin(), bk.begin() + header);
  out.insert(out.end(), record.begin(), record.end());
  out.insert(out.end(), bk.begin() + header, bk.end());
  return out;
}

// Writes v little-endian at `at`, overwriting four bytes already there.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Store {
  // Declared before `assets`, so it is constructed first and outlives the store that holds a
  // reference to it.
  platform::MemoryLogger logger;
  AssetStore assets{logger};
};

TEST(AssetStore, ImportedFilesLieOverTheBuiltInOnes) {
  Store s;
  auto& a = s.assets;
  a.registerFile(Layer::BUILT_IN, "main.bk", Bytes{1});
  a.registerFile(Layer::BUILT_IN, "SOUNDS.DAT", Bytes{2});
  // The same name in a different case in a higher layer replaces the built-in file.
  a.registerFile(Layer::IMPORTED, "MAIN.BK", Bytes{3});
  a.registerFile(Layer::MODS, "FIGHTR11.AF", Bytes{4});
  EXPECT_EQ(a.get("Main.Bk")[0], 3);
  EXPECT_EQ(a.get("SOUNDS.DAT")[0], 2);
  EXPECT_FALSE(a.has("FIGHTR11.AF"));  // mods are not the game's own files
  EXPECT_EQ(a.list(), (std::vector<std::string>{"MAIN.BK", "SOUNDS.DAT"}));
  EXPECT_EQ(a.list(".bk"), (std::vector<std::string>{"MAIN.BK"}));
  EXPECT_EQ(a.fileCount(), 2u);
  // Removing the imported file uncovers the built-in one again.
  a.removeFile(Layer::IMPORTED, "main.bk");
  EXPECT_EQ(a.get("MAIN.BK")[0], 1);
  EXPECT_EQ(errorOf([&] { a.get("nope.bk"); }), "Game file not loaded: nope.bk");
}

TEST(AssetStore, ALayerChangeDropsTheCachedParses) {
  Store s;
  auto& a = s.assets;
  a.registerFile(Layer::BUILT_IN, "MAIN.BK", bkBytes(1, {0, 4}, 2));
  auto raw = a.bkRaw("main.bk");
  EXPECT_EQ(a.bkRaw("MAIN.BK"), raw);  // one parse per name
  EXPECT_EQ(a.loadBkFile("MAIN.BK").fileId, 1u);
  const uint64_t before = a.generation();

  // Replacing bytes under the same name is a layer change like any other.
  a.registerFile(Layer::BUILT_IN, "MAIN.BK", bkBytes(2));  // the same name, new bytes
  EXPECT_GT(a.generation(), before);
  EXPECT_EQ(a.loadBkFile("MAIN.BK").fileId, 2u);
  EXPECT_EQ(raw->fileId, 1u);  // a parse handed out earlier stays as it was

  // Every kind of parse, whichever layer changes.
  a.registerFile(Layer::BUILT_IN, "FIGHTR0.AF", formats::writeAf(sampleAf(0, kRobotMoves)));
  a.registerFile(Layer::BUILT_IN, "PLAYERS.PIC", formats::writePic({formats::testing::samplePhoto(8, 6, 1)}));
  a.registerFile(Layer::BUILT_IN, "ALTPALS.DAT", patterned(8448, 1));
  a.registerFile(Layer::BUILT_IN, "CHARSMAL.DAT", patterned(224 * 6, 1));
  a.registerFile(Layer::BUILT_IN, "GRAPHCHR.DAT", patterned(224 * 8, 1));
  a.registerFile(Layer::BUILT_IN, "WAR.TRN", formats::writeTrn(formats::testing::sampleTournament(2, 1)));
  struct Case {
    const char* name;
    std::function<const void*()> parse;
    std::function<void()> change;
  };
  // Each case changes a different layer; even an unrelated mod file or clearing an empty layer
  // drops every cache.
  const Case cases[] = {
      {"AF", [&] { return (const void*)a.afRaw("FIGHTR0.AF").get(); },
       [&] { a.registerFile(Layer::IMPORTED, "FIGHTR0.AF", formats::writeAf(sampleAf(0, kRobotMoves, 2))); }},
      {"PIC", [&] { return (const void*)a.readPic("players.pic").get(); },
       [&] { a.registerFile(Layer::IMPORTED, "PLAYERS.PIC", formats::writePic({})); }},
      {"alternative palettes", [&] { return (const void*)a.altPalettes().get(); },
       [&] { a.registerFile(Layer::BUILT_IN, "ALTPALS.DAT", patterned(8448, 2)); }},
      {"fonts", [&] { return (const void*)a.fonts().get(); },
       [&] { a.registerFile(Layer::MODS, "UNRELATED.BK", Bytes{1}); }},
      {"tournament", [&] { return (const void*)a.tournament("war.trn").get(); },
       [&] { a.clearLayer(Layer::MODS); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing addresses shows whether the cached object is reused.
    const void* first = c.parse();
    EXPECT_EQ(c.parse(), first);
    c.change();
    // Only re-caching is checked after the change, since a freed parse's address could be reused
    // by the new one.
    auto again = c.parse();  // a fresh parse (the first one is gone with the cache)
    EXPECT_EQ(c.parse(), again);
  }
  EXPECT_TRUE(a.readPic("PLAYERS.PIC")->empty());  // the replaced file's contents
  EXPECT_EQ((*a.altPalettes())[0], formats::readAltPalettes(patterned(8448, 2))[0]);
  // A failed read is not kept: the file arriving later is read then.
  EXPECT_THROW(a.readPic("WAR.PIC"), formats::FormatError);
  a.registerFile(Layer::IMPORTED, "WAR.PIC", formats::writePic({}));
  EXPECT_TRUE(a.readPic("WAR.PIC")->empty());
}

TEST(AssetStore, LoadBkFileIsAFreshCopyWithTheModsWidePicture) {
  Store s;
  auto& a = s.assets;
  a.registerFile(Layer::BUILT_IN, "ARENA0.BK", bkBytes(8));
  formats::BkFile f = a.loadBkFile("arena0.bk");
  EXPECT_EQ(f.file, "ARENA0.BK");
  EXPECT_FALSE(f.background->wide);
  // Changing the loaded copy must not reach the store's cached raw parse.
  f.background->pixels[0] ^= 1;
  EXPECT_NE(a.loadBkFile("ARENA0.BK").background->pixels[0], f.background->pixels[0]);
  EXPECT_EQ(errorOf([&] { a.loadBkFile("NOPE.BK"); }), "Game file not loaded: NOPE.BK");

  std::vector<uint8_t> px(576 * 200, 0);
  px[5] = 42;
  // A .WID file is a small header followed by encoded pixels; byte 5 of row 0 is set so the
  // decoded picture can be checked.
  Bytes wid = {0x40, 0x02, 200, 0};
  Bytes enc = formats::encodeSpritePixels(px, 576, 200);
  wid.insert(wid.end(), enc.begin(), enc.end());
  a.registerFile(Layer::MODS, "ARENA0.WID", wid);
  auto wide = a.loadBkFile("ARENA0.BK").background->wide;
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->source.key, "ARENA0.BK/bg#ext");
  EXPECT_EQ(wide->at(5, 0), 42);
  // A .WID whose size does not fit just leaves the background without a wide picture instead of
  // throwing.
  a.registerFile(Layer::MODS, "ARENA0.WID", Bytes{0x40, 0x01, 200, 0, 3, 0});  // the wrong size
  EXPECT_FALSE(a.loadBkFile("ARENA0.BK").background->wide);
}

TEST(AssetStore, ModArenaIsReadLenientlyAndCompletedFromTheGamesArena0) {
  Store s;
  auto& a = s.assets;
  formats::BkRaw arena0 = sampleBk(8, {6, 7, 8, 9, 10, 11, 24, 25, 26, 27}, 1, 5);
  a.registerFile(Layer::BUILT_IN, "ARENA0.BK", formats::writeBk(arena0));
  formats::BkRaw mod = sampleBk(65537, {7, 8, 9, 11, 24, 25, 26, 27, 30}, 2, 9);
  // Zeroed sound entries are taken from ARENA0.BK, while the non-zero entry 4 stays the mod's.
  mod.soundTable.fill(0);
  mod.soundTable[4] = 77;
  Bytes modBytes = withOversizedSlot6(formats::writeBk(mod));
  // A strict read rejects the mod file, so only the store's lenient read can take it.
  ASSERT_EQ(errorOf([&] { formats::readBk(modBytes); }), "Animation has too many coords (257)");
  a.registerFile(Layer::MODS, "ARENA1.BK", modBytes);
  // A mod's own ARENA0.BK is not the reference.
  a.registerFile(Layer::MODS, "ARENA0.BK", bkBytes(9, {}, 1, 3));

  auto done = a.bkRaw("ARENA1.BK");
  EXPECT_EQ(done->fileId, 65537u);
  EXPECT_EQ(done->anims[6]->animation.coords.size(), 257u);  // its own slot stays
  // Slot 10 is missing from the mod and is filled from the game's ARENA0.BK.
  ASSERT_TRUE(done->anims[10]);
  EXPECT_EQ(done->anims[10]->animation.animString, arena0.anims[10]->animation.animString);
  EXPECT_EQ(done->soundTable[4], 77);
  EXPECT_EQ(done->soundTable[5], arena0.soundTable[5]);
  EXPECT_EQ(done->palettes[0].r(95), arena0.palettes[0].r(95));
  EXPECT_EQ(a.bkRaw("ARENA0.BK")->fileId, 9u);  // the mod's arena 0 itself replaces the game's

  // Without the reference, even a mod file that is present cannot be read; the error names the
  // reference.
  a.clearLayer(Layer::BUILT_IN);
  EXPECT_EQ(errorOf([&] { a.bkRaw("ARENA1.BK"); }), "Game file not loaded: ARENA0.BK");
}

TEST(AssetStore, RobotsAndModRobots) {
  Store s;
  auto& a = s.assets;
  formats::AfRaw f0 = sampleAf(0, kRobotMoves, 1);
  a.registerFile(Layer::BUILT_IN, "FIGHTR0.AF", formats::writeAf(f0));
  EXPECT_TRUE(a.robotExists(0));
  EXPECT_FALSE(a.robotExists(1));
  EXPECT_FALSE(a.robotExists(-1));
  EXPECT_EQ(a.loadAfFile(0).file, "FIGHTR0.AF");
  EXPECT_EQ(errorOf([&] { a.loadAfFile(3); }), "Game file not loaded: FIGHTR3.AF");

  formats::AfRaw mod = sampleAf(11, {1, 2, 3, 4, 5, 6, 9, 10, 11, 48, 49, 56}, 7);
  a.registerFile(Layer::MODS, "FIGHTR11.AF", formats::writeAf(mod));
  // A mod FIGHTR0.AF with a single move, which must not be used as the reference.
  a.registerFile(Layer::MODS, "FIGHTR0.AF", formats::writeAf(sampleAf(0, {1}, 3)));
  EXPECT_TRUE(a.robotExists(11));
  auto done = a.afRaw("FIGHTR11.AF");
  ASSERT_TRUE(done->moves[55]);  // completed from the game's FIGHTR0.AF, not the mod's
  EXPECT_EQ(done->moves[55]->animation.animString, f0.moves[55]->animation.animString);
  EXPECT_EQ(done->moves[56]->animation, mod.moves[56]->animation);  // its own blast stays
  // Slot 20 stays empty although FIGHTR0.AF has it: completion fills only some slots.
  EXPECT_FALSE(done->moves[20]);
  // Completed moves are sourced under the mod's own file name.
  EXPECT_EQ(a.loadAfFile(11).move(55)->ani.sprites[0].surface->source.key, "FIGHTR11.AF/55/0");
  a.clearLayer(Layer::BUILT_IN);
  EXPECT_EQ(errorOf([&] { a.afRaw("FIGHTR11.AF"); }), "Game file not loaded: FIGHTR0.AF");
}

TEST(AssetStore, TwoStoresDoNotSeeEachOthersFiles) {
  Store one, two;
  one.assets.registerFile(Layer::BUILT_IN, "MAIN.BK", bkBytes(1));
  two.assets.registerFile(Layer::BUILT_IN, "MAIN.BK", bkBytes(2));
  one.assets.registerFile(Layer::MODS, "FIGHTR11.AF", formats::writeAf(sampleAf(11, {1})));
  // Tournaments and robot names, not only files, are kept per store.
  one.assets.registerTournament("Cup", std::make_shared<const formats::Tournament>());
  one.assets.texts().setRobotName(15, "ONE");
  EXPECT_EQ(one.assets.loadBkFile("MAIN.BK").fileId, 1u);
  EXPECT_EQ(two.assets.loadBkFile("MAIN.BK").fileId, 2u);
  EXPECT_TRUE(one.assets.robotExists(11));
  EXPECT_FALSE(two.assets.robotExists(11));
  EXPECT_TRUE(two.assets.modTournaments().empty());
  EXPECT_EQ(two.assets.texts().robotName(15), "");
  // Clearing one store's layer leaves the other's cached parses in place.
  one.assets.clearLayer(Layer::BUILT_IN);
  EXPECT_EQ(two.assets.loadBkFile("MAIN.BK").fileId, 2u);
}

TEST(AssetStore, ModTournamentsTakePrecedence) {
  Store s;
  auto& a = s.assets;
  a.registerFile(Layer::BUILT_IN, "WAR.TRN", formats::writeTrn(formats::testing::sampleTournament(2, 1)));
  formats::TournamentPtr war = a.tournament("war.trn");
  EXPECT_EQ(war->enemies.size(), 2u);
  EXPECT_EQ(war->filename, "WAR.TRN");
  EXPECT_EQ(a.tournament("WAR.TRN"), war);
  a.registerFile(Layer::BUILT_IN, "BAD.TRN", Bytes(100, 0));
  // The failed read throws the reader's error and is not cached.
  EXPECT_EQ(errorOf([&] { a.tournament("BAD.TRN"); }), "TRN: file too small");
  war = a.tournament("WAR.TRN");

  auto mod = std::make_shared<const formats::Tournament>(formats::testing::sampleTournament(1, 9));
  a.registerTournament("WAR.TRN", mod);
  a.registerTournament("Zeta Cup", mod);
  a.registerTournament("Alpha Cup", mod);
  EXPECT_EQ(a.tournament("WAR.TRN"), mod);
  EXPECT_EQ(a.modTournaments(), (std::vector<std::string>{"Alpha Cup", "WAR.TRN", "Zeta Cup"}));
  // Removing the mod entry falls back to the game's cached parse.
  a.registerTournament("WAR.TRN", nullptr);
  EXPECT_EQ(a.tournament("WAR.TRN"), war);
  a.registerTournament("Zeta Cup", nullptr);
  a.registerTournament("Alpha Cup", nullptr);
  EXPECT_TRUE(a.modTournaments().empty());
}

TEST(AssetStore, OneScriptPerTextForTheStoresLife) {
  Store s;
  auto& a = s.assets;
  const auto& first = a.animationScript("A1-B2-");
  // The key is the text itself, so an equal string built another way finds the same script.
  EXPECT_EQ(&a.animationScript(std::string("A1-") + "B2-"), &first);
  EXPECT_NE(&a.animationScript("A1-B3-"), &first);
  // A layer change leaves scripts alone.
  a.clearLayer(Layer::BUILT_IN);  // scripts depend on their text alone
  EXPECT_EQ(&a.animationScript("A1-B2-"), &first);
  EXPECT_EQ(first.totalTicks, 3);
}

TEST(AssetStore, SpriteRepairsGoToTheLogger) {
  Store s;
  formats::BkRaw bk = sampleBk(1, {3}, 1);
  auto& sprite = bk.anims[3]->animation.sprites[0];
  // The test expects a sprite this large to stay empty, with a single log entry.
  sprite.width = sprite.height = 65535;  // too big to decode
  s.assets.registerFile(Layer::BUILT_IN, "BIG.BK", formats::writeBk(bk));
  s.assets.loadBkFile("BIG.BK");
  ASSERT_EQ(s.logger.entries.size(), 1u);
  EXPECT_EQ(s.logger.entries[0].text, "[engine] a 65535 x 65535 sprite is too big to decode; it stays empty");
}

class TextTables : public ::testing::Test {
 protected:
  platform::MemoryLogger logger;
  AssetStore assets{logger};
  // Gives prefix0, prefix1, … prefix(n-1), so every entry shows where it came from.
  static std::vector<std::string> numbered(const std::string& prefix, size_t n) {
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
  }
};

TEST_F(TextTables, BuildsEachLanguageWithEnglishFallback) {
  auto english = numbered("en", formats::kEnglishTextCount);
  // Empty entries for 42 and 44 are filled from default names ("Glacier", "Helix" below).
  english[42] = "";  // robots 11 … 14 without names in the data
  english[44] = "";
  auto german = numbered("de", formats::kGermanTextCount);
  // An empty German entry 0 shows English "en0" in every case.
  german[0] = "";
  german[42] = german[44] = "";
  std::vector<std::string> translated(10);
  // The expected "tr1" shows that the trailing newline is removed.
  translated[1] = "tr1\n";
  translated[3] = "tr3";

  struct Case {
    const char* code;
    bool withGermanFile;
    const std::vector<std::string>* translated;
    std::vector<std::string> first4;
  };
  const Case cases[] = {
      {"en", true, &translated, {"en0", "en1", "en2", "en3"}},  // English takes no translation
      {"de", true, nullptr, {"en0", "de1", "de2", "de3"}},      // an empty German entry shows English
      {"de", true, &translated, {"en0", "tr1", "de2", "tr3"}},  // translated entries replace German ones
      {"de", false, &translated, {"en0", "tr1", "en2", "tr3"}},  // no GERMAN.DAT: translations, then English
      {"ru", true, &translated, {"en0", "tr1", "en2", "tr3"}},
      {"ru", true, nullptr, {"en0", "en1", "en2", "en3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.withGermanFile ? " with" : " without") + " GERMAN.DAT");
    // Each case starts from a clean built-in layer so GERMAN.DAT can be left out.
    assets.clearLayer(Layer::BUILT_IN);
    assets.registerFile(Layer::BUILT_IN, "ENGLISH.DAT", formats::writeTextTable(english));
    if (c.withGermanFile) assets.registerFile(Layer::BUILT_IN, "GERMAN.DAT", formats::writeTextTable(german));
    assets.buildTextTable(c.code, c.translated);
    // The table always has the English count, whatever the language or source.
    EXPECT_EQ(assets.texts().count(), formats::kEnglishTextCount);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(assets.texts().text(i), c.first4[size_t(i)]);
    EXPECT_EQ(assets.texts().text(42), "Glacier");
    EXPECT_EQ(assets.texts().text(44), "Helix");
  }
  // German alignment applies: German text 149 moved to 151, and 149 shows English.
  assets.registerFile(Layer::BUILT_IN, "GERMAN.DAT", formats::writeTextTable(german));
  assets.buildTextTable("de", nullptr);
  EXPECT_EQ(assets.texts().text(149), "en149");
  EXPECT_EQ(assets.texts().text(151), "de149");
  // Out-of-range indices on either side give an empty text.
  EXPECT_EQ(assets.texts().text(-1), "");
  EXPECT_EQ(assets.texts().text(int(formats::kEnglishTextCount)), "");
}

TEST_F(TextTables, RobotNames) {
  assets.registerFile(Layer::BUILT_IN, "ENGLISH.DAT", formats::writeTextTable(numbered("t", 100)));
  assets.buildTextTable("en", nullptr);
  // Robot n's name is text 31+n for n from 0 to 24: robot 0 is t31, 11 is t42, 24 is t55.
  EXPECT_EQ(assets.texts().robotName(0), "t31");
  EXPECT_EQ(assets.texts().robotName(11), "t42");  // the data's own name wins over the default
  EXPECT_EQ(assets.texts().robotName(24), "t55");
  EXPECT_EQ(assets.texts().robotName(25), "");  // text 56 is not a robot name
  EXPECT_EQ(assets.texts().robotName(-1), "");

  assets.texts().setRobotName(15, "THUNDERBOLT");
  // Upper-case Cyrillic becomes a capital followed by lower case, as with Latin names.
  assets.texts().setRobotName(16, "\u041C\u041E\u041B\u041E\u0422");  // first letter kept, the rest lower case
  assets.texts().setRobotName(30, "FAR");
  EXPECT_EQ(assets.texts().text(46), "Thunderbolt");
  EXPECT_EQ(assets.texts().robotName(16), "\u041C\u043E\u043B\u043E\u0442");
  EXPECT_EQ(assets.texts().robotName(30), "Far");
  // Robot 30 would be text 61, past 55, so its name is kept but not written into the table.
  EXPECT_EQ(assets.texts().text(61), "t61");  // 31 + 30 > 55: not written into the table
  // A rebuild (language change) keeps registered names.
  assets.buildTextTable("de", nullptr);
  EXPECT_EQ(assets.texts().text(46), "Thunderbolt");
  // A damaged ENGLISH.DAT counts as missing (and is logged) rather than failing the change.
  Bytes bomb(formats::kTextEntrySize * 2000 + 4000, 0x55);
  for (size_t i = 0; i < 2000; ++i) put32(bomb, i * formats::kTextEntrySize, uint32_t(i % 2 ? bomb.size() - 1 : 100));
  assets.registerFile(Layer::BUILT_IN, "ENGLISH.DAT", bomb);
  assets.buildTextTable("en", nullptr);
  ASSERT_FALSE(logger.entries.empty());
  EXPECT_EQ(logger.entries.back().text, "[engine] ENGLISH.DAT: Text table is damaged (its entries overlap)");
  // English texts are gone, but the registered name at 46 stays.
  EXPECT_EQ(assets.texts().text(31), "");
  EXPECT_EQ(assets.texts().text(46), "Thunderbolt");
  // Without ENGLISH.DAT the table still carries the names.
  assets.clearLayer(Layer::BUILT_IN);
  // With no ENGLISH.DAT at all, "fr" still gets default names and the registered ones.
  assets.buildTextTable("fr", nullptr);
  EXPECT_EQ(assets.texts().text(45), "Spectre");
  EXPECT_EQ(assets.texts().robotName(15), "Thunderbolt");
}

}  // namespace
}  // namespace icx::assets
