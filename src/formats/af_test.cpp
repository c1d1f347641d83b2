/*
 * Tests the AF reader and writer and the records built from them, on robots made by the sampleAf
 * fixture. The round-trip test checks that reading and writing repeat each other to the byte,
 * including a sprite shared between moves and speeds rounded to 1/256. The limits test checks each
 * writer limit at its boundary and the "move N: " prefix. The remaining tests check makeAfFile's
 * scaling, lifting, sound clearing and surface keys, and check that only missing shared moves are
 * copied into a mod robot.
 */
#include "formats/af.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include "formats/testing/game_fixtures.h"

namespace icx::formats {
namespace {

using testing::sampleAf;
using V = std::vector<uint8_t>;

using testing::errorOf;

// Twenty move ids, used both to build sample robots and to count the moves that makeAfFile keeps.
const std::vector<int> kRobotMoves = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 48, 49, 55, 56, 57};

TEST(Af, RoundTripRecordsSpeedsAndBytes) {
  AfRaw af = sampleAf(0, kRobotMoves);
  // Move 9 gets a copy of move 5's first sprite with missing set to 1, so the round trip must
  // carry a sprite that refers to another move's sprite.
  af.moves[5]->animation.sprites[0].index = 4;
  Sprite shared = af.moves[5]->animation.sprites[0];
  shared.missing = 1;
  af.moves[9]->animation.sprites.push_back(shared);
  V first = writeAf(af);
  AfRaw back = readAf(first);
  EXPECT_EQ(back, af);
  EXPECT_EQ(back.jumpSpeed, -14.5);
  EXPECT_EQ(back.fallSpeed, 1.1484375);
  // Writing what was read gives the same bytes, and a lenient read of well-formed data gives the
  // same record.
  EXPECT_EQ(writeAf(back), first);
  EXPECT_EQ(readAf(first, true), af);

  // Speeds round halves toward +infinity: −1/512 × 3 = −0.005859375 → −1.5 → −1.
  af.jumpSpeed = -1.5 / 256;
  af.forwardSpeed = 2.5 / 256;
  AfRaw r = readAf(writeAf(af));
  EXPECT_EQ(r.jumpSpeed, -1.0 / 256);
  EXPECT_EQ(r.forwardSpeed, 3.0 / 256);
  // Dropping the last byte leaves the sound table one byte short.
  EXPECT_THROW(readAf(std::span(first).first(first.size() - 1)), RangeError);
}

TEST(Af, LimitsCarryTheMovePrefix) {
  // Each case changes move 33, then writes and reads back. errorOf yields the error message, or
  // "(no error)" when nothing throws.
  auto writeWith = [](auto change) {
    AfRaw af = sampleAf(0, {11, 33});
    change(*af.moves[33]);
    return errorOf([&] { readAf(writeAf(af)); });
  };
  EXPECT_EQ(writeWith([](AfMove& m) { m.footerString.assign(510, 'A'); }), "(no error)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.footerString.assign(511, 'A'); }),
            "move 33: a reaction string of 511 characters (510 at most)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.animation.coords.resize(257); }), "move 33: 257 hit points (256 at most)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.animation.coords.resize(256); }), "(no error)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.animation.animString.assign(1024, 'A'); }),
            "move 33: an animation string of 1024 characters (1023 at most)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.animation.animString.assign(1023, 'A'); }), "(no error)");
  EXPECT_EQ(writeWith([](AfMove& m) { m.animation.extraStrings.assign(1, std::string(512, 'B')); }),
            "move 33: a variant of 512 characters (511 at most)");
}

TEST(AfFile, RunTimeRecord) {
  AfRaw af = sampleAf(0, kRobotMoves);
  // Sound slots 25 to 27 are set to non-zero values so that makeAfFile's clearing shows.
  af.soundTable[25] = 70, af.soundTable[26] = 71, af.soundTable[27] = 72;
  AfFile f = makeAfFile(readAf(writeAf(af)), "fightr0.af");
  EXPECT_EQ(f.health, 200);
  EXPECT_EQ(f.endurance, 14080u);
  EXPECT_EQ(f.forwardSpeed, 5.0);
  EXPECT_EQ(f.reverseSpeed, 4.0);
  EXPECT_EQ(f.jumpSpeed, -14.5);
  EXPECT_EQ(f.file, "FIGHTR0.AF");
  int count = 0;
  for (const auto& m : f.moves) count += m.has_value();
  EXPECT_EQ(count, int(kRobotMoves.size()));
  EXPECT_EQ(f.move(12)->points, 4800);
  EXPECT_EQ(f.move(20)->posConstraints, 65);
  EXPECT_EQ(f.move(20)->posConstraintsFull, 8192 + 65);
  EXPECT_EQ(f.move(70), nullptr);
  EXPECT_EQ(f.soundTranslationTable[25], 0);
  EXPECT_EQ(f.soundTranslationTable[27], 0);
  EXPECT_EQ(f.soundTranslationTable[24], 64);
  // Move 1 shows 60 pixels higher, collision points too.
  const auto& jump = af.moves[1]->animation;
  EXPECT_EQ(f.move(1)->ani.sprites[0].posY, jump.sprites[0].posY - 60);
  EXPECT_EQ(f.move(1)->ani.collisionCoords[0].y, jump.coords[0].y - 60);
  EXPECT_EQ(f.move(2)->ani.sprites[0].posY, af.moves[2]->animation.sprites[0].posY);
  // The surface key begins with the upper-cased file name, though a lower-case name was passed.
  EXPECT_EQ(f.move(4)->ani.sprites[0].surface->source.key, "FIGHTR0.AF/4/0");
}

TEST(AfFile, ModRobotCompletion) {
  AfRaw f0 = sampleAf(0, kRobotMoves, 1);
  // The mod has move 56 but lacks 7, 8, 12, 13, 14, 55 and 57.
  AfRaw mod = sampleAf(11, {1, 2, 3, 4, 5, 6, 9, 10, 11, 48, 49, 56}, 7);
  AfRaw done = mod;
  completeModRobot(done, f0);
  ASSERT_TRUE(done.moves[55]);
  EXPECT_EQ(done.moves[55]->animation.animString, f0.moves[55]->animation.animString);
  EXPECT_EQ(done.moves[55]->unknown, f0.moves[55]->unknown);
  EXPECT_EQ(done.moves[56]->animation, mod.moves[56]->animation);  // its own blast stays
  EXPECT_FALSE(done.moves[20]);  // not a shared move
}

}  // namespace
}  // namespace icx::formats
