/*
 * Tests the tag table, the animation-string parser, the tick lookups on parsed scripts and
 * FrameCursor. Parsed frames are turned into F values (sprite, length, and tag names with values),
 * so whole expected results can be written as literals and printed readably by gtest on failure.
 * The example cases cover longest tag matching, numbers that clamp or lack digits, stray letters,
 * unreadable and cut-off frames, and empty input.
 */
#include "formats/anim_script.h"

#include <gtest/gtest.h>

#include "formats/errors.h"

namespace icx::formats {
namespace {

struct F {
  int sprite, tickLen;
  std::vector<std::pair<std::string, int>> tags;  // "?" + letter for INVALID
};

// Stray letters are named "?" plus the letter, taken from the INVALID tag's value.
std::vector<F> framesOf(const AnimationScript& s) {
  std::vector<F> out;
  for (const auto& f : s.frames) {
    F g{f.sprite, f.tickLen, {}};
    for (const auto& t : f.tags)
      g.tags.emplace_back(t.key == INVALID ? std::string("?") + char(t.value) : tagInfo(t.key).name, t.value);
    out.push_back(g);
  }
  return out;
}

bool operator==(const F& a, const F& b) { return a.sprite == b.sprite && a.tickLen == b.tickLen && a.tags == b.tags; }
// gtest uses this to print an F: the sprite as its letter, then the length, then name=value for
// each tag.
void PrintTo(const F& f, std::ostream* os) {
  *os << "{" << char('A' + f.sprite) << f.tickLen;
  for (auto& [n, v] : f.tags) *os << " " << n << "=" << v;
  *os << "}";
}

TEST(AnimTags, TableShape) {
  int numbers = 0;
  // The table's number-taking flags must add up to kNumberTagCount.
  for (int i = 0; i < kTagCount; ++i) numbers += tagInfo(i).takesNumber;
  EXPECT_EQ(numbers, kNumberTagCount);
  EXPECT_EQ(tagKey("aa"), AA);
  EXPECT_EQ(tagKey("jf2"), JF2);
  EXPECT_EQ(*tagKey("x-"), X_MINUS);
  EXPECT_EQ(*tagKey("y="), Y_EQ);
  EXPECT_EQ(ZZ, 152);
  EXPECT_EQ(Y, 145);
  EXPECT_EQ(BPD, 30);
  EXPECT_FALSE(tagKey("j"));
  EXPECT_FALSE(tagKey(""));
  EXPECT_STREQ(tagInfo(M).name, "m");
  EXPECT_TRUE(tagInfo(M).takesNumber);
  EXPECT_FALSE(tagInfo(BPO).takesNumber);
}

TEST(ParseAnimation, Examples) {
  struct Case {
    std::string text;
    std::vector<F> frames;
  } cases[] = {
      {"A1-B2-C3", {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}}},
      {"sp13s1l20sf0A1-B4-A3", {{0, 1, {{"sp", 13}, {"s", 1}, {"l", 20}, {"sf", 0}}}, {1, 4, {}}, {0, 3, {}}}},
      {"Z3-mx+160my+100m15mp10Z1-Z300", {{25, 3, {}}, {25, 1, {{"mx", 160}, {"my", 100}, {"m", 15}, {"mp", 10}}}, {25, 300, {}}}},
      {"x=160y=100Z90-", {{25, 90, {{"x=", 160}, {"y=", 100}}}}},
      {"bpoA1-", {{0, 1, {{"bpo", 0}}}}},
      {"bpd1A1-", {{0, 1, {{"bpd", 1}}}}},
      {"jf2A1-", {{0, 1, {{"jf2", 0}}}}},
      {"jf5A1-B2-", {{1, 2, {}}}},
      {"b1x-5A1-", {{0, 1, {{"b1", 0}, {"x-", 5}}}}},
      {"sf-3A1-", {{0, 1, {{"sf", -3}}}}},
      {"sf-A1-", {{0, 1, {{"sf", 0}}}}},
      {"A40000-", {{0, 32767, {}}}},
      {"A-40000-", {{0, -32768, {}}}},
      {"A99999999999999999999999-", {{0, 32767, {}}}},
      {"A+-", {{0, 0, {}}}},
      {"cA1-", {{0, 1, {{"?c", 99}}}}},
      {"zoccA1-", {{0, 1, {{"?z", 'z'}, {"?o", 'o'}, {"?c", 'c'}, {"?c", 'c'}}}}},
      {"zpA1-", {{0, 1, {{"zp", 0}}}}},
      {"A1-s5l20", {{0, 1, {}}}},
      {"", {}},
      {"A", {{0, 0, {}}}},
      {"!A1-B2-", {{1, 2, {}}}},
      {"qqqA1", {{0, 1, {{"q", 0}, {"q", 0}, {"q", 0}}}}},
      {"A1-B", {{0, 1, {}}, {1, 0, {}}}},
  };
  for (const auto& c : cases) {
    auto s = parseAnimation(c.text);
    EXPECT_EQ(framesOf(s), c.frames) << "'" << c.text << "'";
    EXPECT_EQ(s.source, c.text);
  }
}

TEST(ParseAnimation, TicksAndLookups) {
  auto s = parseAnimation("A1-B2-C3");
  EXPECT_EQ(s.starts, (std::vector<int64_t>{0, 1, 3}));
  EXPECT_EQ(s.totalTicks, 6);
  // Tick 6 is the end of "A1-B2-C3" (starts 0, 1 and 3, with lengths summing to 6), so no frame
  // holds it.
  EXPECT_EQ(s.frameIndexAt(6), -1);
  EXPECT_EQ(s.frameIndexAt(-1), -1);
  EXPECT_EQ(s.frameIndexAt(0), 0);
  EXPECT_EQ(s.frameIndexAt(2), 1);
  EXPECT_EQ(s.frameIndexAt(5), 2);
  EXPECT_EQ(s.tickPosAtFrame(2), 3);
  EXPECT_EQ(s.tickPosAtFrame(9), 6);
  EXPECT_TRUE(s.isFirstFrame(s.frameAt(0)));
  EXPECT_TRUE(s.isLastFrame(s.frameAt(4)));
  EXPECT_FALSE(s.isLastFrame(nullptr));
  EXPECT_EQ(s.nextFrameWithSprite(2, 0), 2);
  // Frame 0 starts at tick 0, which is not after 0, and no later frame shows sprite A.
  EXPECT_EQ(s.nextFrameWithSprite(0, 0), -1);
  EXPECT_EQ(s.nextFrameWithSprite(-1, 0), -1);
  EXPECT_EQ(s.nextFrameWithSprite(2, 7), -1);
  EXPECT_TRUE(s.frameChanged(0, 1));
  EXPECT_FALSE(s.frameChanged(1, 2));
  // Both ticks lie past the end, so each finds no frame, and two null frames compare equal.
  EXPECT_FALSE(s.frameChanged(6, 7));
  EXPECT_EQ(s.lastFrameSprite(), 2);
  EXPECT_EQ(s.frame(3), nullptr);

  auto t = parseAnimation("s1s2A0-l9B-2-C4");  // frames of length 0 or less contain no tick
  // The starts are 0, 0 and -2. The first two frames cover no tick, so tick 0 lies in C, which
  // spans -2 up to 2.
  EXPECT_EQ(t.frameIndexAt(0), 2);
  EXPECT_EQ(t.totalTicks, 2);
  EXPECT_EQ(t.frames[0].get(S), 2);  // a later occurrence wins
  EXPECT_TRUE(t.frames[1].has(L));
  EXPECT_FALSE(t.frames[1].has(S));
  EXPECT_EQ(t.frames[1].get(S), 0);
  // Frame 1 starts at 0, and a search from 0 only looks at later starts.
  EXPECT_EQ(t.nextFrameWithTag(L, -5), 1);
  EXPECT_EQ(t.nextFrameWithTag(L, 0), -1);
  EXPECT_EQ(parseAnimation("").lastFrameSprite(), 0);
  EXPECT_EQ(parseAnimation("").totalTicks, 0);
}

TEST(FrameCursor, WrapAndChanges) {
  FrameCursor c;
  EXPECT_EQ(c.frame(), nullptr);
  EXPECT_FALSE(c.frameChanged());
  EXPECT_FALSE(c.isSet(S));
  EXPECT_EQ(c.get(S), 0);
  const AnimationScript s = parseAnimation("s3A2-B2-");
  c.load(&s);
  // load sets previousTick to 0xFFFFFFFF, which maps to no frame, so the first frame counts as a
  // change.
  EXPECT_TRUE(c.frameChanged());  // fresh: the first frame counts as entered
  EXPECT_TRUE(c.isSet(S));
  EXPECT_EQ(c.get(S), 3);
  c.markPrevious();
  EXPECT_FALSE(c.frameChanged());
  c.advance(1);
  EXPECT_FALSE(c.frameChanged());  // same frame
  c.advance(1);
  EXPECT_TRUE(c.frameChanged());
  // The tick is 2 here, so markEntered leaves 1, one tick before.
  c.markEntered();
  EXPECT_EQ(c.previousTick, 1u);

  c.seek(0);
  // The unsigned tick wraps to 0xFFFFFFFF. It is at or above 2^31, which the cursor treats as
  // below zero.
  c.advance(-1);  // reverse play below zero
  EXPECT_EQ(c.tick, 0xFFFFFFFFu);
  EXPECT_EQ(c.frame(), nullptr);
  c.seek(0x80000000LL);
  EXPECT_EQ(c.frame(), nullptr);
  // Tick 0x7FFFFFFF is non-negative but lies past the script's 4 ticks.
  c.seek(0x7FFFFFFFLL);
  EXPECT_EQ(c.frame(), nullptr);  // past the end
  // seek keeps only the low 32 bits, so 2^32 + 3 becomes tick 3, which is in B (ticks 2 and 3).
  c.seek((1LL << 32) + 3);
  EXPECT_EQ(c.tick, 3u);
  EXPECT_EQ(c.frame(), s.frame(1));
  c.previousTick = 0xFFFFFFF0u;  // a previous tick below zero counts as no frame
  EXPECT_TRUE(c.frameChanged());
  c.reset();
  EXPECT_EQ(c.previousTick, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace icx::formats
