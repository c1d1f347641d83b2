// The pictures the drawing code makes from game data: menu colours, wide backgrounds, robot pictures.
#include <gtest/gtest.h>

#include "formats/bk.h"
#include "formats/testing/game_fixtures.h"
#include "render/classic_frame.h"
#include "render/menu_colors.h"
#include "render/robot_picture.h"
#include "render/wide_background.h"

namespace icx::render {
namespace {

using formats::expand6;
using formats::Palette;

TEST(MenuColors, MenuColoursAndPulse) {
  Palette p;
  // menuColors works on a copy, so `p` keeps its own entry 250 while `m` gets the menu colour.
  Palette m = menuColors(p);
  EXPECT_EQ(p.b(250), 0);
  EXPECT_EQ(m.b(250), expand6(42));
  EXPECT_EQ(m.r(255), expand6(20));
  setMenuColors(p);
  EXPECT_EQ(p, m);
  struct Case {
    int t, shade;
  } cases[] = {{0, 0}, {8, 8}, {9, 7}, {15, 1}, {16, 0}, {-1, 1}};
  for (auto c : cases) EXPECT_EQ(pulseShade(c.t), c.shade) << c.t;
  // Counter 9 gives shade 7, whose kPulse row has green component 60.
  pulseHighlight(p, 9);
  EXPECT_EQ(p.g(255), expand6(60));
}

TEST(WideBackgrounds, MirroredAndKeptUntilThePixelsChange) {
  formats::BkFile f = formats::makeBkFile(formats::testing::sampleBk(8, {}, 1), "ARENA0.BK");
  WideBackgrounds wides;
  auto wide = wides.of(*f.background);
  // 576 columns are the 320 of the background plus 128 on each side.
  ASSERT_EQ(wide->width, 576);
  EXPECT_EQ(wide->source.key, "ARENA0.BK/bg#ext");
  EXPECT_EQ(wide->transparentIndex, -1);
  // Column mapping: 0…127 mirror source columns 127…0, 128…447 copy 0…319, and 448…575 mirror
  // 319…192, so each side repeats the edge column at the seam.
  for (int y : {0, 57, 199}) {
    EXPECT_EQ(wide->at(0, y), f.background->at(127, y));
    EXPECT_EQ(wide->at(127, y), f.background->at(0, y));
    EXPECT_EQ(wide->at(128, y), f.background->at(0, y));
    EXPECT_EQ(wide->at(447, y), f.background->at(319, y));
    EXPECT_EQ(wide->at(448, y), f.background->at(319, y));
    EXPECT_EQ(wide->at(575, y), f.background->at(192, y));
  }
  // Each WideBackgrounds keeps its own cache, so a second instance builds a new picture.
  EXPECT_EQ(wides.of(*f.background), wide);  // kept
  EXPECT_NE(WideBackgrounds().of(*f.background), wide);  // another renderer makes its own
  f.background->pixels[0] ^= 1;
  // Changing the pixels and bumping the version makes the cached picture stale.
  f.background->version++;
  EXPECT_NE(wides.of(*f.background), wide);  // rebuilt
  formats::Surface bare(2, 1, 5, -1);
  EXPECT_EQ(mirroredBackground(bare)->source.key, "bg#ext");
  // A registered wide picture is used as it is.
  auto registered = std::make_shared<formats::Surface>(576, 200, 3, -1);
  bare.wide = registered;
  EXPECT_EQ(wides.of(bare), registered);
}

TEST(RobotPictures, FirstSpriteOrMadeFromTheIdleMove) {
  formats::AfRaw robot = formats::testing::sampleAf(11, {1, 2, 3, 4, 5, 6, 9, 10, 11, 48, 49, 56}, 7);
  // An empty move 60 forces the fallback that builds the picture from idle move 11.
  robot.moves[kCellPictureMove] = formats::AfMove{};  // an empty selection picture
  auto cell = robotPicture(robot, "FIGHTR11.AF", kCellPictureMove);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->surface->width, 51);
  EXPECT_EQ(cell->surface->height, 36);
  EXPECT_EQ(cell->surface->source.kind, "generated");
  EXPECT_EQ(cell->surface->source.key, "FIGHTR11.AF/60/idle");
  // The crop's corner lies outside the sprite: index 208.
  EXPECT_EQ(cell->surface->pixels[0], 208);
  auto vs = robotPicture(robot, "FIGHTR11.AF", kVersusPictureMove);
  ASSERT_TRUE(vs);
  EXPECT_GE(vs->surface->height, 50);
  auto idle = robotPicture(robot, "FIGHTR11.AF", kIdleMove);
  ASSERT_TRUE(idle);
  // The idle move has a first sprite of its own, so it comes back unchanged, with key
  // file/move/frame and the sprite's own position.
  EXPECT_EQ(idle->surface->source.key, "FIGHTR11.AF/11/0");
  EXPECT_EQ(idle->x, -20);
  // Move 30 is not in the sample and is neither the cell nor the versus move, so there is no
  // picture; −1 and kAfMoveSlots fail the range check.
  EXPECT_FALSE(robotPicture(robot, "FIGHTR11.AF", 30));
  EXPECT_FALSE(robotPicture(robot, "FIGHTR11.AF", -1));
  EXPECT_FALSE(robotPicture(robot, "FIGHTR11.AF", formats::kAfMoveSlots));
  // Without an idle move the cell picture cannot be made.
  robot.moves[kIdleMove].reset();
  EXPECT_FALSE(robotPicture(robot, "FIGHTR11.AF", kCellPictureMove));
}

}  // namespace
}  // namespace icx::render
