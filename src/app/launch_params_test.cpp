/*
 * Pins parseLaunchParams, sceneIdFromName and decodeQueryComponent to the rules stated in the
 * header. Most tests are tables of a query and its expected field, checked in a loop together with
 * how many entries landed in rejected. SCOPED_TRACE names the query of a failing row.
 */
#include "app/launch_params.h"

#include <gtest/gtest.h>

namespace icx {
namespace {

using Strings = std::vector<std::string>;

TEST(LaunchParams, NothingGiven) {
  // Empty text, a bare "?", a fragment only, lone separators and unknown names must all leave
  // every default in place. Unknown names are ignored, not rejected.
  for (const char* q : {"", "?", "#x", "?&&", "unknown=1&lsget"}) {
    SCOPED_TRACE(q);
    LaunchParams p = parseLaunchParams(q);
    EXPECT_FALSE(p.lang || p.scene || p.fight || p.p1 || p.p2 || p.h1 || p.h2 || p.t || p.seed);
    EXPECT_FALSE(p.modtest || p.viewer || p.noaudio || p.ai || p.watch || p.training || p.nopause || p.nosetup ||
                 p.credits || p.import || p.warp || p.probe);
    EXPECT_EQ(p.pilot1(), 0);
    EXPECT_EQ(p.pilot2(), 1);
    EXPECT_EQ(p.robot1(), 0);
    EXPECT_EQ(p.robot2(), 5);
    EXPECT_FALSE(p.skipsSetup());
    EXPECT_TRUE(p.rejected.empty());
  }
}

TEST(LaunchParams, FlagsArePresenceWhateverTheValue) {
  // Values such as "0", "false" and "no" still switch a flag on, since only presence counts.
  LaunchParams p = parseLaunchParams("?modtest&viewer=&noaudio=0&ai=1&watch=false&training&nopause&nosetup&credits"
                                     "&import=no&warp&probe=yes");
  EXPECT_TRUE(p.modtest && p.viewer && p.noaudio && p.ai && p.watch && p.training && p.nopause && p.nosetup &&
              p.credits && p.import && p.warp && p.probe);
  EXPECT_TRUE(p.rejected.empty());
}

TEST(LaunchParams, SmokeRunOfTheNotes) {
  LaunchParams p = parseLaunchParams("?fight=0&watch&nosetup&nopause&noaudio");
  EXPECT_EQ(p.fight, 0);
  EXPECT_TRUE(p.watch && p.nosetup && p.nopause && p.noaudio);
  EXPECT_TRUE(p.skipsSetup());
}

TEST(LaunchParams, Fight) {
  struct Case {
    const char* query;
    std::optional<int> fight;
    bool rejected;
  };
  // Out-of-range fights are clamped, not rejected: "32" gives 31, "-1" gives 0, and 20-digit
  // values saturate, then clamp. Only non-integers such as "1.5", "0x10" or "1e3" are rejected.
  // The last two rows show the first occurrence winning even when its value was rejected.
  const Case cases[] = {
      {"fight=3", 3, false},     {"fight=31", 31, false},      {"fight=32", 31, false},
      {"fight=-1", 0, false},    {"fight=99999999999999999999", 31, false},
      {"fight=-99999999999999999999", 0, false},               {"fight=+7", 7, false},
      {"fight=%207%20", 7, false}, {"fight", std::nullopt, true}, {"fight=", std::nullopt, true},
      {"fight=abc", std::nullopt, true}, {"fight=1.5", std::nullopt, true}, {"fight=12abc", std::nullopt, true},
      {"fight=0x10", std::nullopt, true}, {"fight=-", std::nullopt, true}, {"fight=1e3", std::nullopt, true},
      {"fight=5&fight=9", 5, false}, {"fight=x&fight=9", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    LaunchParams p = parseLaunchParams(c.query);
    EXPECT_EQ(p.fight, c.fight);
    EXPECT_EQ(p.rejected.size(), c.rejected ? 1u : 0u);
  }
}

TEST(LaunchParams, PilotsAndRobots) {
  LaunchParams p = parseLaunchParams("fight=2&p1=3&p2=9&h1=10&h2=0&ai");
  EXPECT_EQ(p.pilot1(), 3);
  EXPECT_EQ(p.pilot2(), 9);
  EXPECT_EQ(p.robot1(), 10);
  EXPECT_EQ(p.robot2(), 0);
  EXPECT_TRUE(p.ai);

  // Each invalid value falls back to its accessor default and is listed in rejected in query
  // order, as "name=value".
  p = parseLaunchParams("p1=-1&p2=256&h1=x&h2=99999999999");
  EXPECT_EQ(p.p1, std::nullopt);
  EXPECT_EQ(p.pilot1(), 0);
  EXPECT_EQ(p.pilot2(), 1);
  EXPECT_EQ(p.robot1(), 0);
  EXPECT_EQ(p.robot2(), 5);
  EXPECT_EQ(p.rejected, (Strings{"p1=-1", "p2=256", "h1=x", "h2=99999999999"}));
  EXPECT_EQ(parseLaunchParams("h2=255").h2, 255);
}

TEST(LaunchParams, Scene) {
  struct Case {
    const char* query;
    std::optional<int> scene;
  };
  // Names match in any case and after decoding, where "%5F" is "_". Numbers go past the named ids
  // up to 47, while 0, 48, NONE, ARENA9 and near-misses such as "MENUS" give nothing.
  const Case cases[] = {
      {"scene=MENU", 3},       {"scene=menu", 3},         {"scene=Melee", 10},   {"scene=intro", 1},
      {"scene=TRN_CUTSCENE", 12}, {"scene=trn%5Fcutscene", 12}, {"scene=VICTORY", 15}, {"scene=ARENA0", 16},
      {"scene=arena8", 24},    {"scene=ARENA9", std::nullopt}, {"scene=30", 30},  {"scene=47", 47},
      {"scene=48", std::nullopt}, {"scene=0", std::nullopt}, {"scene=NONE", std::nullopt},
      {"scene=", std::nullopt}, {"scene=MENUS", std::nullopt}, {"scene=-3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    LaunchParams p = parseLaunchParams(c.query);
    EXPECT_EQ(p.scene, c.scene);
    // Each scene case either parses or is rejected, and skipsSetup follows only a parsed value.
    EXPECT_EQ(p.rejected.empty(), c.scene.has_value());
    EXPECT_EQ(p.skipsSetup(), c.scene.has_value());
  }
  EXPECT_EQ(sceneIdFromName("SCOREBOARD"), 13);
  EXPECT_EQ(sceneIdFromName("LOBBY"), 14);
  EXPECT_EQ(sceneIdFromName("none"), std::nullopt);
}

TEST(LaunchParams, ModTestStart) {
  struct Case {
    const char* query;
    std::optional<ModTestStart> t;
  };
  // Unknown, empty and missing values of t all mean FIGHT, while modtest alone leaves t empty.
  const Case cases[] = {
      {"modtest&h1=3&t=training", ModTestStart::TRAINING}, {"t=select", ModTestStart::SELECT},
      {"t=vs", ModTestStart::VS},        {"t=ending", ModTestStart::ENDING}, {"t=WATCH", ModTestStart::WATCH},
      {"t=fight", ModTestStart::FIGHT},  {"t=3", ModTestStart::FIGHT},       {"t=", ModTestStart::FIGHT},
      {"t", ModTestStart::FIGHT},        {"modtest", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(parseLaunchParams(c.query).t, c.t);
  }
}

TEST(LaunchParams, Lang) {
  EXPECT_EQ(parseLaunchParams("lang=de").lang, "de");
  EXPECT_EQ(parseLaunchParams("lang=pt-BR").lang, "pt-BR");
  EXPECT_EQ(parseLaunchParams("lang=zh_Hans").lang, "zh_Hans");
  // Each query here yields one rejection: empty, missing, path-like, a decoded space or NUL, or 36
  // characters.
  for (const char* q : {"lang=", "lang", "lang=../../etc", "lang=d%20e", "lang=%00",
                        "lang=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    SCOPED_TRACE(q);
    LaunchParams p = parseLaunchParams(q);
    EXPECT_EQ(p.lang, std::nullopt);
    EXPECT_EQ(p.rejected.size(), 1u);
  }
}

TEST(LaunchParams, Seed) {
  struct Case {
    const char* query;
    std::optional<std::uint32_t> seed;
  };
  // Decimal seeds cover the full 32-bit range and allow leading zeros; hex needs one to eight
  // digits. Negatives, 2^32 and fractions are rejected.
  const Case cases[] = {
      {"seed=0", 0u},           {"seed=12345", 12345u},      {"seed=4294967295", 4294967295u},
      {"seed=0xdeadBEEF", 0xDEADBEEFu}, {"seed=0X1", 1u},    {"seed=+5", 5u},
      {"seed=00000000000000000007", 7u},
      {"seed=4294967296", std::nullopt}, {"seed=-1", std::nullopt}, {"seed=0x123456789", std::nullopt},
      {"seed=0x", std::nullopt}, {"seed=0xg", std::nullopt},  {"seed=", std::nullopt}, {"seed", std::nullopt},
      {"seed=1.5", std::nullopt}, {"seed=99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    LaunchParams p = parseLaunchParams(c.query);
    EXPECT_EQ(p.seed, c.seed);
    EXPECT_EQ(p.rejected.empty(), c.seed.has_value());
  }
}

TEST(LaunchParams, QueryDecoding) {
  // "%zz" has no hex digits and "%4" runs out of text, so both stay literal, while "%41" becomes
  // "A".
  EXPECT_EQ(decodeQueryComponent("a+b%20c%41%zz%4"), "a b cA%zz%4");
  EXPECT_EQ(decodeQueryComponent("%"), "%");
  // Decoding is bytewise, so escaped UTF-8 comes out as its raw bytes.
  EXPECT_EQ(decodeQueryComponent("%e2%9c%93"), "\xE2\x9C\x93");
  // Names decode too; "=" inside a value stays; a fragment is cut off.
  LaunchParams p = parseLaunchParams("?%66ight=4&lang=de#scene=MENU");
  EXPECT_EQ(p.fight, 4);
  EXPECT_EQ(p.scene, std::nullopt);
  p = parseLaunchParams("seed=1=2");
  EXPECT_EQ(p.seed, std::nullopt);
  EXPECT_EQ(p.rejected, Strings{"seed=1=2"});
  // Names are case-sensitive.
  EXPECT_FALSE(parseLaunchParams("NOAUDIO").noaudio);
}

TEST(LaunchParams, SkipsSetup) {
  for (const char* q : {"scene=MENU", "fight=1", "training", "credits", "nosetup"}) {
    SCOPED_TRACE(q);
    EXPECT_TRUE(parseLaunchParams(q).skipsSetup());
  }
  // Rejected fight and scene values do not count as given, so the setup stays.
  for (const char* q : {"viewer", "noaudio", "nopause", "modtest", "lang=de", "fight=x", "scene=x", "warp"}) {
    SCOPED_TRACE(q);
    EXPECT_FALSE(parseLaunchParams(q).skipsSetup());
  }
}

}  // namespace
}  // namespace icx
