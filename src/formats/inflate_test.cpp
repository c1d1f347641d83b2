/*
 * Tests inflateRaw and inflateZlib against streams from the real zlib across data kinds, levels
 * and sizes, plus output limits, truncation and the zlib header. Bits writes hand-made streams bit
 * by bit so that single invalid features can be tested one at a time. Each case checks the
 * returned status and, where it matters, inputUsed and the exact output.
 */
#include "formats/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "formats/testing/fixtures.h"

namespace icx::formats {
namespace {

using testing::Bytes;

// A little bit writer for hand-made streams.
struct Bits {
  Bytes out;
  unsigned acc = 0, n = 0;
  // Writes values LSB-first, the order in which deflate packs header fields and extra bits.
  void put(unsigned v, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      acc |= ((v >> i) & 1) << n;
      if (++n == 8) flush();
    }
  }
  void putCode(unsigned code, unsigned len) {  // Huffman codes go most significant bit first
    for (unsigned i = len; i-- > 0;) put((code >> i) & 1, 1);
  }
  // Pads a partial byte with zero bits.
  void flush() {
    if (n) out.push_back(uint8_t(acc));
    acc = n = 0;
  }
};

TEST(Inflate, RoundTripsZlibOutputOfEveryKindAndLevel) {
  for (int kind = 0; kind < 4; ++kind) {
    for (int level : {0, 1, 6, 9}) {
      for (size_t size : {size_t(0), size_t(1), size_t(100), size_t(70000), size_t(300000)}) {
        Bytes data = testing::sampleData(size, kind, uint32_t(size + 7));
        Bytes packed = testing::deflateRaw(data, level);
        Bytes out;
        auto r = inflateRaw(packed, out, data.size());
        ASSERT_EQ(r.status, InflateStatus::kDone) << kind << " " << level << " " << size;
        // inputUsed must cover the whole packed stream exactly, not just enough to decode.
        EXPECT_EQ(r.inputUsed, packed.size());
        EXPECT_EQ(out, data);
      }
    }
  }
}

TEST(Inflate, OutputLimitStopsAnOverlongStream) {
  Bytes data = testing::sampleData(50000, 0);
  Bytes packed = testing::deflateRaw(data);
  Bytes out;
  // One byte under the data size overflows, and the output stays within the limit.
  EXPECT_EQ(inflateRaw(packed, out, 49999).status, InflateStatus::kOverflow);
  EXPECT_LE(out.size(), 49999u);
  EXPECT_EQ(inflateRaw(packed, out, 50000).status, InflateStatus::kDone);
  // stopAtLimit returns exactly the first 1000 decoded bytes as kFull.
  auto r = inflateRaw(packed, out, 1000, /*stopAtLimit=*/true);
  EXPECT_EQ(r.status, InflateStatus::kFull);
  EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 1000));
  EXPECT_EQ(inflateRaw(packed, out, 0).status, InflateStatus::kOverflow);
}

TEST(Inflate, ZerosBombNeverGrowsPastTheLimit) {
  Bytes zeros(20 << 20, 0);
  Bytes packed = testing::deflateRaw(zeros, 9);
  ASSERT_LT(packed.size(), 30000u);
  Bytes out;
  EXPECT_EQ(inflateRaw(packed, out, 1 << 20).status, InflateStatus::kOverflow);
  // Capacity, not only size, must stay under the limit; this relies on grow() reserving exactly.
  EXPECT_LE(out.capacity(), size_t(1) << 20);
}

TEST(Inflate, TruncatedStreamsFail) {
  Bytes data = testing::sampleData(20000, 2);
  Bytes packed = testing::deflateRaw(data);
  // Even an empty input is truncated rather than corrupt, because the header bits come from
  // phantom bytes.
  for (size_t cut : {size_t(0), size_t(1), packed.size() / 2, packed.size() - 1}) {
    Bytes out;
    auto r = inflateRaw(std::span(packed).first(cut), out, 1 << 20);
    EXPECT_EQ(r.status, InflateStatus::kTruncated) << cut;
  }
}

TEST(Inflate, HandMadeStoredAndFixedBlocks) {
  // A stored block "hi", then a fixed block with 'a' and a copy of length 3, distance 1.
  Bits b;
  // Stored block: BFINAL 0, BTYPE 0, then byte alignment before LEN=2 and NLEN=0xFFFD.
  b.put(0, 1);
  b.put(0, 2);
  b.flush();
  for (int v : std::initializer_list<int>{2, 0, 0xFD, 0xFF, 'h', 'i'}) b.out.push_back(uint8_t(v));
  b.put(1, 1);
  b.put(1, 2);
  // Fixed literals 0-143 use the 8-bit codes 0x30 onward.
  b.putCode(0x30 + 'a', 8);  // literal 'a'
  b.putCode(1, 7);           // length symbol 257 = 3
  b.putCode(0, 5);           // distance code 0 = 1
  b.putCode(0, 7);           // end of block
  b.flush();
  Bytes out;
  auto r = inflateRaw(b.out, out, 100);
  EXPECT_EQ(r.status, InflateStatus::kDone);
  // "hi" from the stored block, then 'a' and a 3-byte copy at distance 1.
  EXPECT_EQ(std::string(out.begin(), out.end()), "hiaaaa");
  EXPECT_EQ(r.inputUsed, b.out.size());
}

TEST(Inflate, InvalidStreamsAreCorrupt) {
  struct Case {
    const char* what;
    std::function<void(Bits&)> write;
  };
  std::vector<Case> cases = {
      {"block type 3", [](Bits& b) { b.put(1, 1); b.put(3, 2); }},
      {"stored length check", [](Bits& b) {
         b.put(1, 1); b.put(0, 2); b.flush();
         for (int v : std::initializer_list<int>{2, 0, 0xFD, 0xFE, 'h', 'i'}) b.out.push_back(uint8_t(v));
       }},
      {"distance too far back", [](Bits& b) {
         b.put(1, 1); b.put(1, 2);
         // Distance code 1 means distance 2, but only one byte has been produced.
         b.putCode(0x30 + 'a', 8); b.putCode(1, 7); b.putCode(1, 5); b.putCode(0, 7);
       }},
      {"distance with no output", [](Bits& b) { b.put(1, 1); b.put(1, 2); b.putCode(1, 7); b.putCode(0, 5); }},
      {"fixed distance code 30", [](Bits& b) {
         b.put(1, 1); b.put(1, 2);
         b.putCode(0x30 + 'a', 8); b.putCode(1, 7); b.putCode(30, 5); b.putCode(0, 7);
       }},
      {"fixed literal/length code 286", [](Bits& b) { b.put(1, 1); b.put(1, 2); b.putCode(0xC0 + 6, 8); }},
      {"too many length codes", [](Bits& b) { b.put(1, 1); b.put(2, 2); b.put(30, 5); b.put(0, 5); b.put(0, 4); }},
      {"repeat without a previous length", [](Bits& b) {
         b.put(1, 1); b.put(2, 2); b.put(0, 5); b.put(0, 5); b.put(0, 4);
         // code-length code: only 16 and 17 with length 1 (order 16, 17, 18, 0)
         b.put(1, 3); b.put(1, 3); b.put(0, 3); b.put(0, 3);
         // The first length symbol is 16 (code 0), which has no previous length to repeat.
         b.putCode(0, 1); b.put(0, 2);
       }},
  };
  for (auto& c : cases) {
    Bits b;
    c.write(b);
    // 32 trailing zero bits make each case fail as kCorrupt rather than kTruncated.
    b.put(0, 32);
    b.flush();
    Bytes out;
    EXPECT_EQ(inflateRaw(b.out, out, 1000).status, InflateStatus::kCorrupt) << c.what;
  }
}

TEST(Inflate, ZlibWrapper) {
  Bytes data = testing::sampleData(10000, 0);
  Bytes z = testing::zlibCompress(data);
  Bytes out;
  auto r = inflateZlib(z, out, data.size());
  EXPECT_EQ(r.status, InflateStatus::kDone);
  EXPECT_EQ(out, data);
  Bytes bad = z;
  // 0x79 keeps a valid window field but names compression method 9.
  bad[0] = 0x79;  // compression method 9
  EXPECT_EQ(inflateZlib(bad, out, data.size()).status, InflateStatus::kCorrupt);
  bad = z;
  // Flipping a bit of FLG breaks the multiple-of-31 header check.
  bad[1] ^= 1;  // header check
  EXPECT_EQ(inflateZlib(bad, out, data.size()).status, InflateStatus::kCorrupt);
  EXPECT_EQ(inflateZlib(std::span(z).first(1), out, 10).status, InflateStatus::kTruncated);
}

}  // namespace
}  // namespace icx::formats
