/*
 * Tests the tournament and photo data that datagen writes, first by reading the written PIC and
 * TRN files back through the game's format readers and writers, then by checking what the game
 * relies on in them: pilot order and ranks, upgrade limits, palettes, texts, logos and fees. Each
 * written file comes from one cached set, and each TRN is compared with the record
 * tournamentSources builds, so the generator and the written bytes must agree. Later tests build
 * small descriptions in code to pin down the parser's results and its "{file}:{line}: …" error
 * messages. Further tests cover the secret-challenger reachability check and the portrait and ramp
 * descriptions.
 */
#include "tournaments.h"

#include <gtest/gtest.h>

#include <set>

#include "datagen.h"
#include "formats/byte_writer.h"
#include "formats/sprite.h"
#include "formats/testing/fixtures.h"
#include "testing/written_set.h"

namespace icx::datagen {
namespace {

using formats::testing::errorOf;

// The written set is built once, on first use, and keeps only the .PIC and .TRN files; every test
// that reads a file shares it.
const std::vector<DataFile>& files() {
  static const std::vector<DataFile> f = testing::writtenFiles(
      [](std::string_view name) { return name.ends_with(".PIC") || name.ends_with(".TRN"); });
  return f;
}

const DataFile& fileNamed(const std::string& name) { return datagen::fileNamed(files(), name); }

// A weighted sum that counts green most and blue least, scaled by 1000; for example r = g = b =
// 100 gives 100000. Only comparisons between these sums matter in the tests.
int brightness(const formats::Palette& p, int i) { return 299 * p.r(i) + 587 * p.g(i) + 114 * p.b(i); }

TEST(PilotPhotos, ReadBackThroughTheGameWithTheCountsAndRampsItNeeds) {
  struct Case {
    const char* name;
    size_t photos;
    uint8_t isPlayer;
  };
  // PLAYERS.PIC holds the four player photos and has isPlayer set; each tournament PIC has one
  // photo per enemy pilot.
  for (auto [name, count, isPlayer] : {Case{"PLAYERS.PIC", 4, 1}, Case{"NORTH_AM.PIC", 14, 0},
                                       Case{"KATUSHAI.PIC", 14, 0}, Case{"WAR.PIC", 14, 0}, Case{"WORLD.PIC", 35, 0}}) {
    SCOPED_TRACE(name);
    const auto& bytes = fileNamed(name).bytes;
    auto photos = formats::parsePic(bytes);
    ASSERT_EQ(photos.size(), count);
    // Writing the parsed photos again must give the same bytes, so nothing in the file is lost by
    // parsing.
    EXPECT_EQ(formats::writePic(photos), bytes);
    std::set<uint16_t> sexes;
    for (size_t n = 0; n < photos.size(); ++n) {
      SCOPED_TRACE(n);
      const auto& p = photos[n];
      EXPECT_EQ(p.isPlayer, isPlayer);
      EXPECT_EQ(p.hasPhoto, 1);
      sexes.insert(p.sex);
      ASSERT_EQ(p.sprite.width, kPhotoWidth);
      ASSERT_EQ(p.sprite.height, kPhotoHeight);
      // Opaque, and only in the pilot's 47 colours: what the game copies into a robot's band.
      auto px = formats::decodeSpritePixels(p.sprite.bytes(), p.sprite.width, p.sprite.height);
      ASSERT_EQ(px.size(), size_t(kPhotoWidth) * kPhotoHeight);
      EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t v) { return v >= 1 && v <= 47; }));
      // Each ramp, which "the photo's colours" put on a robot, rises from shadow to highlight.
      for (int ramp = 0; ramp < 3; ++ramp) {
        // Ramp 0 starts comparing at index 2, so palette entry 0 is left out; the photo pixels use
        // only 1 to 47. For ramp 1 the first check compares entry 17 with entry 16.
        for (int i = ramp == 0 ? 2 : 1; i < 16; ++i)
          EXPECT_GE(brightness(p.palette, ramp * 16 + i), brightness(p.palette, ramp * 16 + i - 1)) << ramp << "/" << i;
        // Besides rising, each ramp must span a real range: the top shade must beat shade 1 by
        // more than 60000 in the weighted sum.
        EXPECT_GT(brightness(p.palette, ramp * 16 + 15), brightness(p.palette, ramp * 16 + 1) + 60000) << ramp;
      }
    }
    // Every PIC file must offer both sexes among its photos, including the four-photo player file.
    EXPECT_EQ(sexes.size(), 2u) << "both sexes to choose from";
  }
}

TEST(Tournaments, ReadBackThroughTheGameAndRoundTrip) {
  for (const auto& s : tournamentSources()) {
    SCOPED_TRACE(s.trn.filename);
    const auto& bytes = fileNamed(s.trn.filename).bytes;
    // The record is read from the written bytes and must equal the one datagen built. Writing it
    // again must reproduce those bytes.
    formats::Tournament read = formats::readTrn(bytes, s.trn.filename);
    EXPECT_EQ(read, s.trn);
    EXPECT_EQ(formats::writeTrn(read), bytes);
    EXPECT_EQ(formats::parsePic(fileNamed(s.pic.fileName).bytes), s.pic.photos);
  }
}

TEST(Tournaments, HoldWhatTheGameReads) {
  auto sources = tournamentSources();
  ASSERT_EQ(sources.size(), 4u);
  for (const auto& s : sources) {
    // The checks run on the record read back from the bytes, not on the built source, so they hold
    // for what the game loads.
    const formats::Tournament t = formats::readTrn(fileNamed(s.trn.filename).bytes, s.trn.filename);
    SCOPED_TRACE(t.filename);
    auto photos = formats::parsePic(fileNamed(t.picFile).bytes);
    // There is one photo per enemy, and each photoId must be unique and in range, so every photo
    // is used exactly once.
    EXPECT_EQ(t.enemies.size(), photos.size());
    EXPECT_FALSE(t.bkName.empty());
    EXPECT_GT(t.winningsMultiplier, 0.0f);

    // Pilots: ranked first (champion at rank 1), secret ones last where challengers are looked for.
    std::set<uint16_t> photoIds;
    std::set<std::string> names;
    int rank = 0;
    bool secretSeen = false;
    for (size_t i = 0; i < t.enemies.size(); ++i) {
      const auto& p = t.enemies[i];
      SCOPED_TRACE(p.name);
      EXPECT_TRUE(names.insert(p.name).second);
      EXPECT_FALSE(p.name.empty());
      EXPECT_LE(p.harId, 10);
      EXPECT_LT(p.photoId, photos.size());
      EXPECT_TRUE(photoIds.insert(p.photoId).second) << "one photo per pilot";
      // The colour choices index 16-entry bands of the alternate palette, so 15 is the last band.
      EXPECT_LE(std::max({p.color1, p.color2, p.color3}), 15);
      EXPECT_FALSE(p.quotes[0].empty());
      EXPECT_FALSE(p.quotes[1].empty());
      EXPECT_GE(std::min({p.power, p.agility, p.endurance}), 1);
      for (int u = 0; u < 6; ++u) {
        const int levels[6] = {p.armPower, p.armSpeed, p.legPower, p.legSpeed, p.armor, p.stunResistance};
        // The levels array follows upgradeMaximum's order, so u selects the same upgrade in both.
        EXPECT_LE(levels[u], upgradeMaximum(p.harId, u)) << u;
      }
      // totalValue is stored in the record, so it must match what upgradesValue derives from the
      // levels.
      EXPECT_EQ(p.totalValue, upgradesValue(p));
      EXPECT_GT(p.attNormal + p.attHyper + p.attJump + p.attDef + p.attSniper, 0) << "a personality";
      EXPECT_GT(p.learning, 0.0f);
      if (p.secret) {
        secretSeen = true;
        EXPECT_EQ(p.rank, 0);
        // A secret pilot must be able to challenge under some fight result; an empty reason means
        // it can.
        EXPECT_EQ(unreachableChallenger(t, i), "");
      } else {
        EXPECT_FALSE(secretSeen) << "a ranked pilot after a secret one";
        // Ranked pilots must be numbered 1, 2, 3, … in file order, with no gaps.
        EXPECT_EQ(p.rank, ++rank);
        EXPECT_FALSE(p.onlyFightOnce);
      }
      // The robot band: the photo's palette with the pilot's colour choices applied.
      const formats::Palette alt = altPalettes()[0];
      // Band slot 2 takes color1, slot 1 color2 and slot 0 color3. For example, color1 = 3 means
      // entries 33 to 47 must equal alternate-palette entries 49 to 63. Entry 0 of each band is
      // not checked.
      for (auto [slot, colour] : {std::pair{2, p.color1}, {1, p.color2}, {0, p.color3}})
        for (int k = 1; k < 16; ++k) EXPECT_EQ(p.palette.r(slot * 16 + k), alt.r(colour * 16 + k)) << slot << "/" << k;
    }
    // The ladder must hold at least ten ranked pilots, and every tournament must have at least one
    // secret pilot.
    EXPECT_GE(rank, 10);
    EXPECT_TRUE(secretSeen);

    // Texts in both languages; end texts for every robot, their lines without gaps; the other
    // locales empty.
    for (int li = 0; li < formats::kTrnLocales; ++li) {
      const auto& l = t.locales[size_t(li)];
      SCOPED_TRACE(li);
      // Locales 0 and 1 carry the English and German texts (title.en, title.de). Every later
      // locale must be completely empty.
      if (li >= 2) {
        EXPECT_TRUE(l.title.empty() && l.description.empty() && l.logo.isEmpty());
        for (const auto& g : l.endTexts)
          for (const auto& line : g) EXPECT_TRUE(line.empty());
        continue;
      }
      EXPECT_FALSE(l.title.empty());
      EXPECT_LE(l.title.size(), 30u);
      EXPECT_EQ(descriptionProblem(l), "");
      EXPECT_FALSE(l.strippedDescription.empty());
      EXPECT_EQ(l.strippedDescription.find_first_of("{}"), std::string::npos);
      for (int r = 0; r < formats::kTrnEndTextGroups; ++r) {
        const auto& g = l.endTexts[size_t(r)];
        EXPECT_FALSE(g[0].empty()) << r;
        bool ended = false;
        for (const auto& line : g) {
          if (line.empty())
            ended = true;
          else
            EXPECT_FALSE(ended) << "robot " << r << ": a line after an empty one is never shown";
        }
        // Each robot's ending must mention that robot's name in at least one of its lines.
        EXPECT_NE(std::find_if(g.begin(), g.end(),
                               [&](const std::string& line) { return line.find(kRobotNames[r]) != std::string::npos; }),
                  g.end())
            << "robot " << r << " has a line of its own";
      }
      // The logo: only the tournament's colours, on screen, above the description's box.
      auto px = formats::decodeSpritePixels(l.logo.bytes(), l.logo.width, l.logo.height);
      ASSERT_EQ(px.size(), size_t(l.logo.width) * l.logo.height);
      // Logo pixels are either 0 or in 128 to 167, the range the description's COLOR is also held
      // to. The logo must fit the 320-pixel width and end above descVmove.
      EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t v) { return v == 0 || (v >= 128 && v <= 167); }));
      EXPECT_GE(l.logo.posX, 0);
      EXPECT_LE(l.logo.posX + l.logo.width, 320);
      EXPECT_LE(l.logo.posY + l.logo.height, l.descVmove);
    }
    // Labels in colours 165 and 167 (and the description's colour) stay readable while the
    // tournament's palette is shown.
    for (int i : {165, 167, t.locales[0].descColor}) {
      if (i >= 0) {
        EXPECT_GT(brightness(t.palette, i), 140000) << i;
      }
    }
    // The English title is what a pilot's 31-byte tournament field keeps.
    formats::Pilot holder;
    holder.trnDesc = t.locales[0].title;
    formats::ByteWriter w;
    holder.saveFull(w);
    auto record = w.toBytes();
    formats::ByteReader r(record);
    formats::Pilot back;
    back.loadFull(r);
    EXPECT_EQ(back.trnDesc, t.locales[0].title);
  }
}

TEST(Tournaments, KeepTheirRolesInTheGame) {
  auto sources = tournamentSources();
  std::set<int32_t> ids;
  const formats::Tournament* cheapest = nullptr;
  for (const auto& s : sources) {
    EXPECT_TRUE(ids.insert(s.trn.tournamentId).second) << s.trn.filename;
    // Finds the lowest fee. The loop after it requires every other fee to be strictly higher, so
    // no tie can hide which tournament is cheapest.
    if (!cheapest || s.trn.registrationFee < cheapest->registrationFee) cheapest = &s.trn;
  }
  // Tournaments are listed by fee: the first is the default base of player-made tournaments,
  // which falls back to NORTH_AM.TRN, and a new pilot's $2,000K pays its fee.
  ASSERT_NE(cheapest, nullptr);
  EXPECT_EQ(cheapest->filename, "NORTH_AM.TRN");
  EXPECT_LE(cheapest->registrationFee, 2000);
  for (const auto& s : sources) {
    if (&s.trn != cheapest) {
      EXPECT_GT(s.trn.registrationFee, cheapest->registrationFee) << s.trn.filename;
    }
  }
  // Number 4 plays its ending in the scene's own colours with the text on top: the world final.
  for (const auto& s : sources) EXPECT_EQ(s.trn.tournamentId == 4, s.trn.filename == "WORLD.TRN") << s.trn.filename;
}

// A small tournament around one photo per pilot, built in code.
PicSource smallPic(const std::vector<std::string>& names) {
  // Every photo gets the same description and the photos follow the order of names. In the tests,
  // a pilot's photoId is therefore the position of its name, for example CIA → 2.
  PicSource pic;
  pic.fileName = "TEST.PIC";
  std::string text;
  for (const auto& n : names)
    text += "photo: " + n + "\n  sex: female\n  skin: tan\n  hair: crop black\n  backdrop: plain steel\n";
  pic.portraits = parsePortraits(text, "test", namedRamps());
  for (const auto& s : pic.portraits) pic.photos.push_back(paintPortrait(s, namedRamps(), false));
  return pic;
}

std::string pilotBlock(const std::string& name, const std::string& extra) {
  // Each block is seven lines long. An `extra` field is appended as the eighth line, after the
  // block's own fields.
  return "pilot: " + name +
         "\n  robot: THORN\n  colours: 1 2 3\n  stats: 5 5 5\n  style: brawler\n  quote.en: Hi.\n  quote.de: Hallo.\n" +
         extra;
}

// The header is twelve lines, including the continuation line of description.en, and the logo
// block is four more. The parser joins the continuation, so the stripped description reads "A cup
// for tests.".
const char* kHeader =
    "tournament: TEST.TRN\n  pic: TEST.PIC\n  bk: TEST.BK\n  id: 7\n  fee: 100\n  assumed value: 1000\n"
    "  winnings multiplier: 1.25\n  title.en: TEST CUP\n  title.de: TESTPOKAL\n"
    "  description.en: {WIDTH 300}{VMOVE 50}{COLOR 167}A cup\n    for tests.\n"
    "  description.de: {WIDTH 300}{VMOVE 50}{COLOR 167}Ein Pokal.\n"
    "logo: TEST\n  subtitle: CUP\n  emblem: star\n  colours: rust steel\n";

std::string endings() {
  // "line: *" marks where the robot's own line goes. In German, "Ende." comes first, so each
  // robot's text is "Ende.", then the robot's line, then empty.
  std::string en = "ending: en\n  line: *\n", de = "ending: de\n  line: Ende.\n  line: *\n";
  for (const char* r : kRobotNames) {
    en += std::string("  ") + r + ": " + r + " wins.\n";
    de += std::string("  ") + r + ": " + r + " siegt.\n";
  }
  return en + de;
}

TEST(TournamentDescriptions, BuildTheRecordTheyDescribe) {
  auto pic = smallPic({"ANN", "BEA", "CIA"});
  std::string text =
      std::string(kHeader) + pilotBlock("ANN", "  upgrades: 1 0 2 0 3 0\n  money: 700\n") + pilotBlock("BEA", "") +
      pilotBlock(
          "CIA",
          "  secret: yes\n  fights once: yes\n  requires: beaten BEA, health 40, destruction\n  enhancement: 2\n") +
      endings();
  // The upgrades "1 0 2 0 3 0" give armPower 1, legPower 2 and armor 3, in upgradeMaximum's order.
  // The style's hyper attitude of 40 and learning of 1.25 are copied into every pilot using
  // "brawler".
  auto styles = parseStyles("style: brawler\n  attitude: normal 45, hyper 40\n  learning: 1.25\n", "styles");
  auto t = parseTournament(text, "test.txt", pic, styles);
  EXPECT_EQ(t.tournamentId, 7);
  EXPECT_EQ(t.winningsMultiplier, 1.25f);
  EXPECT_EQ(t.locales[0].strippedDescription, "A cup for tests.");
  EXPECT_EQ(t.locales[0].descWidth, 300);
  ASSERT_EQ(t.enemies.size(), 3u);
  EXPECT_EQ(t.enemies[0].rank, 1);
  EXPECT_EQ(t.enemies[1].rank, 2);
  EXPECT_EQ(t.enemies[0].legPower, 2);
  EXPECT_EQ(t.enemies[0].armor, 3);
  EXPECT_EQ(t.enemies[0].attHyper, 40);
  EXPECT_EQ(t.enemies[0].learning, 1.25f);
  const auto& c = t.enemies[2];
  EXPECT_TRUE(c.secret && c.onlyFightOnce && c.reqDestroy);
  EXPECT_EQ(c.rank, 0);
  // reqEnemy counts enemies from 1, so BEA, the second pilot, is 2.
  EXPECT_EQ(c.reqEnemy, 2);
  EXPECT_EQ(c.reqVitality, 40);
  EXPECT_EQ(c.enhancements[5], 2);
  EXPECT_EQ(c.photoId, 2);
  // The robot's own line goes where the ending marks it.
  EXPECT_EQ(t.locales[1].endTexts[2][0], "Ende.");
  EXPECT_EQ(t.locales[1].endTexts[2][1], "THORN siegt.");
  EXPECT_EQ(t.locales[1].endTexts[2][2], "");
  // Only the filename is set on the expected copy, to the name passed to readTrn, so every other
  // field must survive the write and read unchanged.
  EXPECT_EQ(formats::readTrn(formats::writeTrn(t), "TEST.TRN"), [&] {
    auto named = t;
    named.filename = "TEST.TRN";
    return named;
  }());
}

TEST(TournamentDescriptions, MistakesNameTheLine) {
  auto pic = smallPic({"ANN", "BEA"});
  auto styles = parseStyles("style: brawler\n  attitude: normal 45\n", "styles");
  // The header takes lines 1-12, the logo 13-16: the first pilot starts at line 17, the second at 24.
  const std::string ann = pilotBlock("ANN", ""), bea = pilotBlock("BEA", "");
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {pilotBlock("ANN", "  robot: THRON\n") + bea, "test.txt:24: unknown robot \"THRON\""},
      {pilotBlock("ANN", "  upgrades: 0 0 0 6 0 0\n") + bea, "test.txt:24: THORN upgrades only to level 5 there"},
      {pilotBlock("ANN", "  upgrades: 0 5 0 0 0 0\n") + bea, "test.txt:24: THORN upgrades only to level 4 there"},
      {ann + pilotBlock("BEA", "  secret: yes\n  requires: rank 5\n"),
       "test.txt:24: BEA could never challenge: no rank the player can hold meets its rank requirements"},
      {ann + pilotBlock("BEA", "  secret: yes\n  requires: rank 1, beaten BEA\n"),
       "test.txt:24: BEA could never challenge: it needs a beaten enemy that cannot be"},
      {ann + pilotBlock("BEA", "  secret: yes\n  requires: fast hands\n"),
       "test.txt:32: unknown requirement \"fast hands\" (rank N, max rank N, health N, accuracy N, average damage "
       "N, "
       "difficulty NAME, robot NAME, beaten PILOT, scrap, destruction)"},
      {ann + pilotBlock("BEA", "  secret: yes\n  requires: robot DEZADU\n"),
       "test.txt:32: DEZADU cannot be required (0 means no robot)"},
      {pilotBlock("ANN", "  secret: yes\n") + bea, "test.txt:25: ranked pilots come before the secret ones"},
      {pilotBlock("ANN", "  requires: scrap\n") + bea,
       "test.txt:17: requirements, enhancements and single fights are for secret pilots"},
      {pilotBlock("ANN", "  quote.en: Price: 5 €\n") + bea,
       "test.txt:24: \"quote.en\" has characters the game's fonts cannot show"},
      {pilotBlock("ANN", "  colours: 1 2 16\n") + bea, "test.txt:24: \"colours\" must lie in 0 … 15"},
      {pilotBlock("ANN", "  learning: 1.234\n") + bea,
       "test.txt:24: \"learning\" needs a number with at most two decimals"},
      {ann + pilotBlock("CIA", ""), "test.txt:24: no photo of CIA in TEST.PIC"},
      {ann, "test.txt:1: photo 1 (BEA) has no pilot"},
      {ann + ann, "test.txt:24: pilot \"ANN\" named twice"},
  };
  // Each case gets the same header and endings, so only the pilot blocks differ between cases.
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { parseTournament(std::string(kHeader) + c.body + endings(), "test.txt", pic, styles); }),
              c.message)
        << c.body;

  // Header, description and ending mistakes.
  const std::string pilots = ann + bea;
  // Swaps one piece of the header and keeps the pilots and endings valid, so each error comes from
  // the header alone. find must succeed, or replace gets npos.
  auto withHeader = [&](const std::string& from, const std::string& to) {
    std::string h = kHeader;
    h.replace(h.find(from), from.size(), to);
    return h + pilots + endings();
  };
  const Case headerCases[] = {
      {withHeader("{WIDTH 300}{VMOVE 50}{COLOR 167}A cup", "A cup {WIDTH 300}"),
       "test.txt:10: the description starts with its layout markers"},
      {withHeader("{COLOR 167}A cup", "{COLOR 99}A cup"),
       "test.txt:10: COLOR must be one of the tournament's colours 128 … 167"},
      {withHeader("{VMOVE 50}{COLOR 167}A cup", "{VMOVE 125}{COLOR 167}A cup"),
       "test.txt:10: VMOVE must lie in 0 … 100"},
      {withHeader("title.en: TEST CUP", "title.en: THE VERY LONG TEST CUP OF TESTING"),
       "test.txt:8: \"title.en\" is longer than 30 characters"},
      {withHeader("  id: 7\n", ""),
       "test.txt:1: a tournament needs pic, bk, id, fee, assumed value and winnings multiplier"},
      {withHeader("emblem: star", "emblem: moon"), "test.txt:15: emblem is cog, star, globe, bolt or shield"},
  };
  for (const auto& c : headerCases)
    EXPECT_EQ(errorOf([&] { parseTournament(c.body, "test.txt", pic, styles); }), c.message);

  std::string ends = endings();
  // 22 is the length of "  THORN: THORN siegt.\n", so exactly the German line for THORN is
  // removed.
  ends.replace(ends.find("  THORN: THORN siegt.\n"), 22, "");
  EXPECT_EQ(errorOf([&] { parseTournament(std::string(kHeader) + pilots + ends, "test.txt", pic, styles); }),
            "test.txt:44: the ending has no line for THORN");
}

// In each case a secret pilot must be reachable unless its requirements contradict each other.
// When it is unreachable, the reason explains why, and for a required enemy that never turns up,
// it includes that enemy's own reason in brackets.
TEST(SecretChallengers, AreReachableOnlyWhenEveryRequirementCanHoldAtOnce) {
  // Four ranked pilots, then two secret ones whose requirements the cases set.
  auto make = [](auto setA, auto setB) {
    formats::Tournament t;
    for (int i = 0; i < 6; ++i) {
      formats::Pilot p;
      p.secret = i >= 4;
      p.rank = p.secret ? 0 : uint8_t(i + 1);
      t.enemies.push_back(p);
    }
    setA(t.enemies[4]);
    setB(t.enemies[5]);
    return t;
  };
  auto none = [](formats::Pilot&) {};
  struct Case {
    const char* what;
    formats::Tournament t;
    size_t index;
    std::string why;
  };
  const Case cases[] = {
      {"nothing required", make(none, none), 4, ""},
      {"rank in the ladder", make([](formats::Pilot& p) { p.reqRank = 4; }, none), 4, ""},
      {"rank below the ladder", make([](formats::Pilot& p) { p.reqRank = 5; }, none), 4,
       "no rank the player can hold meets its rank requirements"},
      {"rank above its max rank", make([](formats::Pilot& p) { p.reqRank = 3, p.reqMaxRank = 2; }, none), 4,
       "no rank the player can hold meets its rank requirements"},
      {"beating rank 2 leaves the player at 2", make([](formats::Pilot& p) { p.reqEnemy = 2, p.reqRank = 2; }, none), 4,
       ""},
      {"beating rank 2 never leaves the player at 3",
       make([](formats::Pilot& p) { p.reqEnemy = 2, p.reqRank = 3; }, none), 4,
       "the enemy it needs beaten is never beaten at a rank it accepts"},
      {"after another secret one",
       make([](formats::Pilot& p) { p.reqRank = 1; }, [](formats::Pilot& p) { p.reqEnemy = 5; }), 5, ""},
      {"after an unreachable secret one",
       make([](formats::Pilot& p) { p.reqRank = 9; }, [](formats::Pilot& p) { p.reqEnemy = 5; }), 5,
       "the enemy it needs beaten never turns up (no rank the player can hold meets its rank requirements)"},
      {"each needs the other beaten",
       make([](formats::Pilot& p) { p.reqEnemy = 6; }, [](formats::Pilot& p) { p.reqEnemy = 5; }), 5,
       "the enemy it needs beaten never turns up (its required enemies require each other)"},
      {"more health than there is", make([](formats::Pilot& p) { p.reqVitality = 101; }, none), 4,
       "it needs more than 100% health left"},
      {"a ranked pilot", make(none, none), 2, "it is not secret"},
  };
  for (const auto& c : cases) EXPECT_EQ(unreachableChallenger(c.t, c.index), c.why) << c.what;
}

TEST(PortraitDescriptions, MistakesNameTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string base = "photo: ANN\n  sex: female\n  skin: tan\n  hair: crop black\n  backdrop: plain steel\n";
  const Case cases[] = {
      {base + "  hair: perm black\n",
       "p.txt:6: unknown hair \"perm\" (one of crop, long, bob, bun, mohawk, spiky, swept, bald, braid, buzz, "
       "ponytail)"},
      {base + "  hair: crop tartan\n", "p.txt:6: \"hair\" needs a colour ramp after the hair, not \"tartan\""},
      {base + "  skin: green\n", "p.txt:6: unknown colour ramp \"green\""},
      {base + "  eyes: laser\n", "p.txt:6: unknown eyes \"laser\" (one of normal, narrow, wide, tired, squint)"},
      {base + "  turn: 3\n", "p.txt:6: \"turn\" must lie in -2 … 2"},
      {base + "  hat: bowler\n", "p.txt:6: unknown field \"hat\""},
      {"photo: ANN\n  sex: female\n", "p.txt:1: photo \"ANN\" needs sex, skin, hair and backdrop"},
      {base + base, "p.txt:6: photo \"ANN\" described twice"},
      {"  sex: male\n", "p.txt:1: an indented field belongs under a block"},
      {"portrait\n", "p.txt:1: expected \"key: value\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { parsePortraits(c.text, "p.txt", namedRamps()); }), c.message) << c.text;

  EXPECT_EQ(errorOf([] { parseRamps("dusk: #808080 #404040 #ffffff\n", "r.txt"); }),
            "r.txt:1: the ramp's colours must rise in brightness");
  EXPECT_EQ(errorOf([] { parseRamps("dusk: #000000 #80808 #ffffff\n", "r.txt"); }),
            "r.txt:1: a ramp is three colours \"#rrggbb\" from dark to light");
  // A ramp's three colours are spread over 16 shades. The first colour becomes shade 0, and
  // #ffffff becomes 63 at shade 15.
  auto ramps = parseRamps("dusk: #000000 #804020 #ffffff\n", "r.txt");
  EXPECT_EQ(ramps.at("dusk").shades[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(ramps.at("dusk").shades[15], (std::array<uint8_t, 3>{63, 63, 63}));
}

TEST(PortraitDescriptions, DescribedFeaturesChangeThePicture) {
  const std::string base = "photo: ANN\n  sex: male\n  skin: tan\n  hair: crop black\n  backdrop: plain steel\n";
  // Paints the base male portrait plus one extra field and returns its decoded pixels. Calling it
  // twice with the same text must give equal results, so any difference comes from the field.
  auto paint = [&](const std::string& extra) {
    auto described = parsePortraits(base + extra, "p", namedRamps());
    auto photo = paintPortrait(described[0], namedRamps(), false);
    return formats::decodeSpritePixels(photo.sprite.bytes(), photo.sprite.width, photo.sprite.height);
  };
  const auto plain = paint("");
  EXPECT_EQ(paint(""), plain) << "the same description paints the same pixels";
  // Each of these features must change at least one pixel compared with the plain portrait.
  for (const char* extra : {"  gear: visor\n", "  beard: full\n", "  scar: patch\n", "  eyes: wide\n",
                            "  mouth: open\n", "  face: square\n", "  suit: armour\n", "  turn: 1\n", "  age: old\n"})
    EXPECT_NE(paint(extra), plain) << extra;
}

}  // namespace
}  // namespace icx::datagen
