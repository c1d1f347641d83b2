#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "content.h"
#include "datagen.h"
#include "formats/af.h"
#include "formats/anim_script.h"
#include "formats/bk.h"
#include "formats/testing/fixtures.h"
#include "render/menu_colors.h"
#include "robot_model.h"
#include "scene_desc.h"
#include "scene_kit.h"
#include "testing/written_set.h"

namespace icx::datagen {
namespace {

struct Scenes {
  std::map<std::string, std::vector<uint8_t>> bytes;
  std::map<std::string, formats::BkRaw> raw;
};

const Scenes& scenes() {
  static const Scenes s = [] {
    Scenes out;
    for (auto& f : testing::writtenFiles([](std::string_view name) { return name.ends_with(".BK"); })) {
      out.raw[f.name] = formats::readBk(f.bytes);  // the game's strict reader
      out.bytes[f.name] = std::move(f.bytes);
    }
    return out;
  }();
  return s;
}

const formats::BkAnimRecord* anim(const std::string& bk, int id) {
  const auto& raw = scenes().raw.at(bk);
  return raw.anims[size_t(id)] ? &*raw.anims[size_t(id)] : nullptr;
}

std::vector<uint8_t> pixelsOf(const formats::Sprite& s) { return formats::decodeSpritePixels(s.bytes(), s.width, s.height); }

TEST(Scenes, EveryFileReadsStrictlyAndWritesBackTheSameBytes) {
  const std::set<std::string> expected = {"INTRO.BK",    "MAIN.BK",     "MELEE.BK",  "VS.BK",     "NEWSROOM.BK", "MECHLAB.BK", "END.BK",
                                          "END1.BK",     "END2.BK",     "CREDITS.BK", "NORTH_AM.BK", "KATUSHAI.BK", "WAR.BK",  "WORLD.BK",
                                          "ARENA0.BK",   "ARENA1.BK",   "ARENA2.BK", "ARENA3.BK", "ARENA4.BK"};
  std::set<std::string> names;
  for (const auto& [name, raw] : scenes().raw) {
    names.insert(name);
    EXPECT_EQ(formats::writeBk(raw), scenes().bytes.at(name)) << name;
    EXPECT_EQ(raw.width, 320) << name;
    EXPECT_EQ(raw.height, 200) << name;
    EXPECT_EQ(raw.background.size(), 64000u) << name;
    ASSERT_FALSE(raw.palettes.empty()) << name;
    EXPECT_EQ(raw.remaps.size(), raw.palettes.size()) << name;
    for (const auto& p : raw.palettes) EXPECT_EQ(p, render::menuColors(p)) << name << ": the menu colours sit in 250 … 255";
    // Every string the game will parse: the animations, their variants and the reactions.
    for (int id = 0; id < formats::kBkAnimSlots; ++id) {
      if (!raw.anims[size_t(id)]) continue;
      const auto& rec = *raw.anims[size_t(id)];
      std::vector<std::string> texts = rec.animation.extraStrings;
      texts.push_back(rec.animation.animString);
      texts.push_back(rec.footerString);
      for (const auto& t : texts) EXPECT_NO_THROW(formats::parseAnimation(t)) << name << " " << id << ": " << t;
      EXPECT_FALSE(rec.animation.sprites.empty()) << name << " " << id;
      for (const auto& s : rec.animation.sprites) EXPECT_EQ(pixelsOf(s).size(), size_t(s.width) * s.height) << name << " " << id;
    }
  }
  EXPECT_EQ(names, expected);
}

// What the scenes and the fight read from each file: animation ids, sprite counts, the least
// length of the animation in ticks (0: any).
struct Need {
  const char* bk;
  int first, last;
  size_t sprites;
  int ticks;
};

const Need kNeeds[] = {
    {"INTRO.BK", 25, 25, 1, 2501},   {"CREDITS.BK", 20, 20, 1, 4501}, {"MAIN.BK", 10, 11, 1, 0},     {"MELEE.BK", 0, 1, 1, 0},
    {"MELEE.BK", 3, 3, 10, 0},       {"MELEE.BK", 4, 4, 11, 0},       {"MELEE.BK", 5, 5, 2, 0},      {"MELEE.BK", 18, 27, 1, 0},
    {"VS.BK", 2, 2, 2, 0},           {"VS.BK", 3, 3, 5, 0},           {"VS.BK", 4, 5, 11, 0},        {"VS.BK", 6, 9, 1, 0},
    {"VS.BK", 11, 11, 1, 0},         {"NEWSROOM.BK", 4, 4, 2, 0},     {"NEWSROOM.BK", 5, 6, 1, 0},   {"MECHLAB.BK", 1, 1, 7, 0},
    {"MECHLAB.BK", 2, 2, 4, 0},      {"MECHLAB.BK", 3, 3, 11, 0},     {"MECHLAB.BK", 5, 5, 11, 0},   {"MECHLAB.BK", 6, 6, 2, 0},
    {"MECHLAB.BK", 7, 7, 3, 0},      {"MECHLAB.BK", 8, 8, 10, 0},     {"MECHLAB.BK", 9, 9, 4, 0},    {"MECHLAB.BK", 13, 13, 11, 0},
    {"MECHLAB.BK", 14, 14, 3, 0},    {"MECHLAB.BK", 15, 25, 2, 0},    {"MECHLAB.BK", 29, 29, 2, 0},  {"END.BK", 1, 1, 1, 0},
    {"END1.BK", 1, 1, 1, 0},         {"END1.BK", 3, 3, 11, 0},        {"END1.BK", 10, 20, 1, 0},     {"END2.BK", 1, 1, 1, 0},
    {"END2.BK", 11, 11, 1, 0},       {"NORTH_AM.BK", 10, 20, 1, 0},   {"KATUSHAI.BK", 10, 20, 1, 0}, {"WAR.BK", 10, 20, 1, 0},
    {"WORLD.BK", 10, 20, 1, 0},
    // Every arena: the banners, the round numbers (one sprite per round of a best of 7), the
    // wall flashes (the fight plays sprites A … E of them), dust and the markers (lit, unlit).
    {"ARENA0.BK", 6, 6, 1, 0},       {"ARENA0.BK", 7, 7, 7, 0},       {"ARENA0.BK", 8, 11, 1, 0},    {"ARENA0.BK", 20, 21, 5, 0},
    {"ARENA0.BK", 22, 22, 1, 0},     {"ARENA0.BK", 24, 26, 1, 0},     {"ARENA0.BK", 27, 27, 2, 0},
};

TEST(Scenes, HoldWhatTheGameReads) {
  for (const auto& n : kNeeds) {
    std::vector<std::string> files = {n.bk};
    if (std::string(n.bk) == "ARENA0.BK") files = {"ARENA0.BK", "ARENA1.BK", "ARENA2.BK", "ARENA3.BK", "ARENA4.BK"};
    for (const auto& bk : files)
      for (int id = n.first; id <= n.last; ++id) {
        const auto* rec = anim(bk, id);
        ASSERT_TRUE(rec) << bk << " lacks animation " << id;
        EXPECT_GE(rec->animation.sprites.size(), n.sprites) << bk << " " << id;
        if (n.ticks) {
          EXPECT_GE(formats::parseAnimation(rec->animation.animString).totalTicks, n.ticks) << bk << " " << id;
        }
      }
  }
}

TEST(Scenes, SelectionSheetsAndPortraitsFitTheGrid) {
  // The sheets cover the grid from (0, 0): every 51 × 36 cell at (11 + 62 c, 115 + 42 r) holds
  // a picture; the single portraits are the cells' size.
  for (int id : {0, 1}) {
    const auto& s = anim("MELEE.BK", id)->animation.sprites[0];
    EXPECT_EQ(s.posX, 0);
    EXPECT_EQ(s.posY, 0);
    auto px = pixelsOf(s);
    for (int cell = 0; cell < 10; ++cell) {
      int x0 = 11 + 62 * (cell % 5), y0 = 115 + 42 * (cell / 5), painted = 0;
      for (int y = y0; y < y0 + 36; ++y)
        for (int x = x0; x < x0 + 51; ++x) painted += px[size_t(y) * s.width + size_t(x)] != 0;
      EXPECT_GT(painted, 200) << "sheet " << id << " cell " << cell;
    }
  }
  for (const auto& s : anim("MELEE.BK", 3)->animation.sprites) {
    EXPECT_EQ(s.width, 51);
    EXPECT_EQ(s.height, 36);
  }
  // Portraits keep off the cursor and menu entries; the unselected sheet sits 160 lower, in the
  // band the pilot page dims; the robot sheet uses only the robots' colour bands.
  auto allowedPortrait = [](int v) { return v >= 161 && v <= 245; };
  for (int id : {3, 4})
    for (const auto& s : anim("MELEE.BK", id)->animation.sprites)
      for (uint8_t v : pixelsOf(s)) ASSERT_TRUE(allowedPortrait(v)) << "animation " << id << " uses entry " << int(v);
  for (uint8_t v : pixelsOf(anim("MELEE.BK", 0)->animation.sprites[0]))
    if (v) {
      ASSERT_TRUE(allowedPortrait(v + 160)) << "the dimmed sheet uses entry " << int(v);
    }
  for (uint8_t v : pixelsOf(anim("MELEE.BK", 1)->animation.sprites[0])) ASSERT_LT(v, 48);
}

TEST(Scenes, ArenasKeepTheirIdsSlotsAndColours) {
  const std::pair<const char*, uint32_t> ids[] = {{"ARENA0.BK", 8}, {"ARENA1.BK", 16}, {"ARENA2.BK", 32}, {"ARENA3.BK", 64}, {"ARENA4.BK", 128}};
  for (auto [bk, id] : ids) {
    const auto& raw = scenes().raw.at(bk);
    EXPECT_EQ(raw.fileId, id) << bk;
    // The arena's picture is in its own entries; the standard pieces (which mod arenas borrow
    // from ARENA0.BK with its palette above 159) only in the shared ones.
    for (uint8_t v : raw.background) ASSERT_TRUE(v >= 96 && v <= 159) << bk << " background entry " << int(v);
    for (int slot : formats::kArenaStandardSlots)
      for (const auto& s : anim(bk, slot)->animation.sprites)
        for (uint8_t v : pixelsOf(s)) ASSERT_TRUE(v == 0 || v >= 160) << bk << " slot " << slot << " entry " << int(v);
    // Chains and spawns lead to animations of the same file.
    for (int a = 0; a < formats::kBkAnimSlots; ++a) {
      const auto* rec = anim(bk, a);
      if (!rec) continue;
      for (int next : {int(rec->chainHit), int(rec->chainNoHit)})
        if (next) {
          EXPECT_TRUE(anim(bk, next)) << bk << " " << a << " chains to " << next;
        }
      std::vector<std::string> strings = rec->animation.extraStrings;
      strings.push_back(rec->animation.animString);
      for (const auto& text : strings)
        for (const auto& f : formats::parseAnimation(text).frames)
          if (f.has(*formats::tagKey("m"))) {
            EXPECT_TRUE(anim(bk, f.get(*formats::tagKey("m")))) << bk << " " << a << " spawns " << f.get(*formats::tagKey("m"));
          }
      // A damaging hazard has hit points to strike with.
      if (rec->probability > 1 && rec->hazardDamage > 0 && a != 0) {
        EXPECT_FALSE(rec->animation.coords.empty()) << bk << " " << a;
      }
    }
  }
  auto hazards = [](const char* bk) {
    std::vector<int> out;
    for (int a = 0; a < formats::kBkAnimSlots; ++a)
      if (anim(bk, a) && anim(bk, a)->probability > 1) out.push_back(a);
    return out;
  };
  EXPECT_TRUE(hazards("ARENA0.BK").empty());
  EXPECT_EQ(hazards("ARENA1.BK"), (std::vector<int>{1, 2, 3, 4, 5}));
  for (int a : hazards("ARENA1.BK")) EXPECT_GT(anim("ARENA1.BK", a)->hazardDamage, 0);
  EXPECT_EQ(hazards("ARENA2.BK"), (std::vector<int>{1, 2, 3, 4, 5, 12}));
  for (int a : hazards("ARENA2.BK")) EXPECT_EQ(anim("ARENA2.BK", a)->hazardDamage, 0);
  EXPECT_EQ(hazards("ARENA3.BK"), (std::vector<int>{0}));
  EXPECT_EQ(hazards("ARENA4.BK"), (std::vector<int>{0}));
  // The fire pit's stages, its scenery and its floor; its globes are spawned by the string the
  // fight gives hazard 0.
  const auto& pit = scenes().raw.at("ARENA3.BK");
  EXPECT_GE(pit.palettes.size(), 3u);
  EXPECT_GE(pit.remaps.size(), 3u);
  EXPECT_GE(anim("ARENA3.BK", 5)->animation.sprites.size(), 3u);
  for (int a : {1, 2, 3, 4, 12, 15}) EXPECT_TRUE(anim("ARENA3.BK", a)) << a;
  for (int a = 1; a <= 4; ++a) EXPECT_GE(anim("ARENA3.BK", a)->animation.extraStrings.size(), 3u) << "stage variants of " << a;
  // The desert's aircraft and its palette per round: only the arena's entries change.
  for (int a : {12, 13, 14, 16, 17, 18}) EXPECT_TRUE(anim("ARENA4.BK", a)) << a;
  const auto& desert = scenes().raw.at("ARENA4.BK");
  ASSERT_GE(desert.palettes.size(), 7u);
  for (size_t p = 1; p < desert.palettes.size(); ++p) {
    EXPECT_NE(desert.palettes[p], desert.palettes[0]) << p;
    formats::Palette q = desert.palettes[p];
    q.copyRange(desert.palettes[0], 96, 64);
    EXPECT_EQ(q, desert.palettes[0]) << "palette " << p << " changes entries outside 96 … 159";
  }
}

TEST(Scenes, RemapTablesServeTheirRoles) {
  auto luma = [](const formats::Palette& p, int i) { return 299 * p.r(i) + 587 * p.g(i) + 114 * p.b(i); };
  for (const auto& [name, raw] : scenes().raw)
    for (size_t n = 0; n < raw.palettes.size(); ++n) {
      const auto& p = raw.palettes[n];
      const auto& t = raw.remaps[n].tables;
      for (int k = 0; k < formats::RemapTables::kCount; ++k) EXPECT_EQ(t[size_t(k)][0], 0) << name << " table " << k;
      for (int i = 96; i < 246; ++i) {
        // Shadows darken step by step; the menu shade lands in the shade ramp; the dark tint
        // is the same after twelve rounds as after one.
        for (int k = 0; k < 4; ++k) ASSERT_LE(luma(p, t[size_t(k)][size_t(i)]), luma(p, i) + 2000) << name << " table " << k << " entry " << i;
        ASSERT_LE(luma(p, t[3][size_t(i)]), luma(p, t[0][size_t(i)]) + 2000) << name << " entry " << i;
        ASSERT_GE(t[4][size_t(i)], ui::kShadeFirst);
        ASSERT_LT(t[4][size_t(i)], ui::kShadeFirst + ui::kShadeCount);
      }
      for (int i = 0; i < 256; ++i) ASSERT_EQ(t[5][t[5][size_t(i)]], t[5][size_t(i)]) << name << " entry " << i;
      // A dark tint's mixed shade (below 96) survives its twelve rounds.
      for (int i = 0; i < 96; ++i) ASSERT_EQ(t[5][size_t(i)], i) << name << " entry " << i;
      // The robots' bands stay in their band (their colours come from the pilots).
      for (int k : {0, 1, 2, 3, 6, 10, 17})
        for (int i = 1; i < 96; ++i) ASSERT_EQ(t[size_t(k)][size_t(i)] / 16, i / 16) << name << " table " << k << " entry " << i;
    }
}

TEST(Scenes, SoundTablesPointAtNamedSlots) {
  std::set<int> slots;
  std::string_view text = contentFile("sounds/slots.txt");
  for (size_t p = 0; p < text.size();) {
    size_t e = text.find('\n', p);
    std::string_view line = text.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
    if (line.size() > 3 && std::isdigit(uint8_t(line[0])) && std::isdigit(uint8_t(line[1])) && std::isdigit(uint8_t(line[2])))
      slots.insert(std::stoi(std::string(line.substr(0, 3))));
    if (e == std::string_view::npos) break;
    p = e + 1;
  }
  for (const auto& [name, raw] : scenes().raw)
    for (size_t i = 0; i < raw.soundTable.size(); ++i)
      if (raw.soundTable[i]) {
        EXPECT_TRUE(slots.count(raw.soundTable[i] - 1)) << name << " entry " << i << " = " << int(raw.soundTable[i]);
      }
}

TEST(Scenes, ButtonsLeaveRoomForTheDisabledLook) {
  // A disabled button is drawn 5 entries on (limit 95): its picture sits in 48 … 90.
  for (int id : {2, 3, 6, 7, 8, 9})
    for (const auto& s : anim("MECHLAB.BK", id)->animation.sprites)
      for (uint8_t v : pixelsOf(s)) ASSERT_TRUE(v == 0 || (v >= 48 && v <= 90)) << "animation " << id << " entry " << int(v);
}

// The robots draw eyes, vents, blades and shots in effect ramps at fixed entries, so every file on
// whose screen a robot can stand (the arenas, the versus and winner screen, the selection screen
// with its extra robots, the mechlab's turning model, the pages over the main screen with the
// workshop's robot) carries those ramps in every palette: each in
// its hue, rising in brightness, its top bright enough to glow. The interface's fixed entries sit
// inside them and keep their looks: bevels, borders, inks over shadows, the menu shade.
TEST(Scenes, ScreensWithRobotsCarryTheEffectRamps) {
  struct Hue {
    const char* name;
    bool (*fits)(int r, int g, int b);
  };
  const Hue hues[] = {
      {"green", [](int r, int g, int b) { return g > r + 20 && g > b + 10; }},
      {"blue", [](int r, int g, int b) { return b > r + 30 && b > g + 10; }},
      {"red", [](int r, int g, int b) { return r > g + 40 && r > b + 40; }},
      {"purple", [](int r, int g, int b) { return r > g + 20 && b > g + 30; }},
      {"steel", [](int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) <= 40 && b >= r; }},
      {"gold", [](int r, int g, int b) { return r >= g && g > b + 20 && r > b + 60; }},
      {"grey", [](int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) <= 12; }},
      {"cyan", [](int r, int g, int b) { return g > r + 30 && b > r + 30; }},
      {"sand", [](int r, int g, int b) { return r > g && g > b && r - b >= 30 && r - b <= 130; }},
      {"fire", [](int r, int g, int b) { return r >= 240 && g > b; }},
  };
  auto luma = [](const formats::Palette& p, int i) { return (299 * p.r(i) + 587 * p.g(i) + 114 * p.b(i)) / 1000; };
  const char* screens[] = {"ARENA0.BK", "ARENA1.BK", "ARENA2.BK", "ARENA3.BK", "ARENA4.BK", "VS.BK", "MELEE.BK", "MECHLAB.BK", "MAIN.BK"};
  std::set<int> effectEntries;
  for (const auto& hue : hues) {
    int first = 0, count = 0;
    ASSERT_TRUE(robot::effectRamp(hue.name, first, count)) << hue.name;
    for (int i = first; i < first + count; ++i) effectEntries.insert(i);
    for (const char* bk : screens)
      for (size_t n = 0; n < scenes().raw.at(bk).palettes.size(); ++n) {
        const auto& p = scenes().raw.at(bk).palettes[n];
        std::string where = std::string(bk) + " palette " + std::to_string(n) + " " + hue.name;
        for (int i = first + 1; i < first + count; ++i) EXPECT_GT(luma(p, i), luma(p, i - 1)) << where << " entry " << i;
        for (int i = first + count / 2; i < first + count; ++i)
          EXPECT_TRUE(hue.fits(p.r(i), p.g(i), p.b(i))) << where << " entry " << i << ": " << int(p.r(i)) << " " << int(p.g(i)) << " " << int(p.b(i));
        int top = first + count - 1;
        EXPECT_GE(luma(p, top), 130) << where;
        EXPECT_GE(std::max({int(p.r(top)), int(p.g(top)), int(p.b(top))}), 220) << where;
      }
  }
  // The interface's fixed entries on those screens: {lighter, darker} pairs of the same part.
  const std::pair<int, int> lighter[] = {{183, 180}, {190, 185}, {226, 224}, {167, 163}, {165, 162}, {207, 202}, {215, 209}, {223, 217}};
  for (const char* bk : screens) {
    const auto& raw = scenes().raw.at(bk);
    for (size_t n = 0; n < raw.palettes.size(); ++n) {
      const auto& p = raw.palettes[n];
      for (auto [hi, lo] : lighter) EXPECT_GT(luma(p, hi), luma(p, lo) + 30) << bk << " " << hi << " over " << lo;
      EXPECT_LT(luma(p, 192), 30) << bk << ": 192 shadows texts";
      // The menu shade keeps to the dark blues and follows the brightness beneath (the dark
      // tint reads its step as the brightness behind).
      const auto& shade = raw.remaps[n].tables[4];
      for (int i = 96; i < 246; ++i) {
        ASSERT_GE(shade[size_t(i)], ui::kShadeFirst) << bk << " entry " << i;
        ASSERT_LT(shade[size_t(i)], ui::kShadeFirst + ui::kMenuShadeSteps) << bk << " entry " << i;
        for (int j = 96; j < 246; ++j)
          if (luma(p, j) > luma(p, i) + 64) {
            ASSERT_GE(shade[size_t(j)], shade[size_t(i)]) << bk << " entries " << i << ", " << j;
          }
      }
    }
  }
  // The robots draw only in their three colour bands and in those ramps.
  static const auto robotFiles =
      testing::writtenFiles([](std::string_view name) { return name.starts_with("FIGHTR") && name.ends_with(".AF"); });
  for (const auto& f : robotFiles) {
    auto af = formats::readAf(f.bytes);
    std::set<int> used;
    for (const auto& m : af.moves)
      if (m)
        for (const auto& s : m->animation.sprites)
          for (uint8_t v : formats::decodeSpritePixels(s.bytes(), s.width, s.height)) used.insert(v);
    for (int v : used) EXPECT_TRUE(v < 48 || effectEntries.count(v)) << f.name << " draws in entry " << v;
  }
}

TEST(Scenes, MalformedDescriptionsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"id 4\n", "t.txt:1: the description starts with 'bk NAME'"},
      {"bk A.BK\nfrobnicate 3\n", "t.txt:2: unknown statement 'frobnicate'"},
      {"bk A.BK\n\n# note\nramp 96 16 steel 10203\n", "t.txt:4: bad colour '10203' (RRGGBB in hexadecimal)"},
      {"bk A.BK\nramp 250 10 x 000000\n", "t.txt:2: entries 250 … 259 pass 255"},
      {"bk A.BK\nanim 50 play \"A1-\" draw none\n", "t.txt:2: an animation id 50 is outside 0 … 49"},
      {"bk A.BK\nanim 3 draw none\n", "t.txt:2: animation 3 has no play string"},
      {"bk A.BK\nanim 3 play \"A1-\"\n    chance x draw none\n", "t.txt:2: expected a chance, got 'x'"},
      {"bk A.BK\ntext t \"open\n", "t.txt:2: a text in double quotes does not end"},
      {"  bk A.BK\n", "t.txt:1: an indented line continues nothing"},
      {"bk A.BK\n  id 3\n", "t.txt:1: more than 'bk' takes"},
      {"bk A.BK\nsound 30 4\n", "t.txt:2: a sound table entry 30 is outside 0 … 29"},
      {"bk A.BK\npalette 2\n", "t.txt:2: palette 2 follows palette 0"},
      {"bk A.BK\ninclude scenes/none.txt\n", "t.txt:2: no content file scenes/none.txt"},
      {"bk A.BK\nrole 250 8 x\n", "t.txt:2: entries 250 … 257 pass 255"},
  };
  for (const auto& c : cases) EXPECT_EQ(formats::testing::errorOf([&] { parseSceneDesc(c.text, "t.txt"); }), c.message) << c.text;
  // Errors inside an included file name that file; a painter's bad number names the animation.
  SceneDesc d = parseSceneDesc("bk A.BK\nanim 2 play \"A1-\" draw banner scale=big\n", "t.txt");
  EXPECT_EQ(formats::testing::errorOf([&] { d.anims[0].number("scale", 1); }), "t.txt:2: animation 2: scale=big is not a number");
  EXPECT_EQ(formats::testing::errorOf([&] { parseRecords("robot 1 X bulk\n", "f.txt"); }), "f.txt:1: expected key=value, got 'bulk'");
}

}  // namespace
}  // namespace icx::datagen
