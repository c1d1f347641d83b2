/*
 * Decodes raw deflate and zlib streams into a caller's vector with a hard output cap. inflateRaw
 * heap-allocates an Inflater, whose run() reads block headers and dispatches to stored(),
 * fixedTables() or dynamicTables() followed by codes(). Huffman decoding uses two-level tables
 * from buildTable, whose packed uint32 entries say what to do with the bits taken. A 64-bit buffer
 * feeds every read LSB-first; past the input it counts phantom zero bytes, so truncation is
 * detected from overran() after each step. Output grows through grow(), which never allocates past
 * the limit; codes() and stored() report kOverflow or kFull when the limit cuts decoding short.
 */
#include "formats/inflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace icx::formats {

// refill() copies 8 input bytes into a uint64 and relies on the first byte landing in the low
// bits.
static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

namespace {

// A decode-table entry (uint32): bits 0-3 the code length, bits 4-7 extra bits (or a sub-table's
// index bits), bits 8-15 the kind, bits 16-31 the value (literal, base, or sub-table offset).
enum Kind : uint32_t { kLit = 0, kLen = 1, kEob = 2, kSub = 3, kBad = 4, kSym = 5 };

// For example, entry(7, 0, kEob, 0) is 0x207: length 7 in the low nibble and kind 2 in bits 8-15.
constexpr uint32_t entry(uint32_t len, uint32_t extra, Kind kind, uint32_t value) {
  return len | (extra << 4) | (uint32_t(kind) << 8) | (value << 16);
}
constexpr uint32_t eLen(uint32_t e) { return e & 15; }
constexpr uint32_t eExtra(uint32_t e) { return (e >> 4) & 15; }
constexpr uint32_t eKind(uint32_t e) { return (e >> 8) & 255; }
constexpr uint32_t eValue(uint32_t e) { return e >> 16; }

// Length symbols 257..285 index these by sym-257: symbol 265 gives base 11 with 1 extra bit, that
// is lengths 11-12.
constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance code directly: code 4 gives distance 5 plus 1 extra bit, so 5-6.
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum class Table { kCodes, kLitLen, kDist };

constexpr int kLitRoot = 10;
constexpr int kDistRoot = 8;
constexpr int kCodesRoot = 7;
// Root table plus the largest possible sub-tables: at most one per long code, each ≤ 2^(15 − root).
constexpr size_t kLitTableSize = (1u << kLitRoot) + 288 * (1u << (15 - kLitRoot));
constexpr size_t kDistTableSize = (1u << kDistRoot) + 32 * (1u << (15 - kDistRoot));

// Turns a symbol into its decoded meaning for the table type; length and distance symbols both use
// kind kLen, with a base value and extra-bit count.
uint32_t symbolEntry(Table t, unsigned sym, unsigned len) {
  switch (t) {
    case Table::kCodes:
      return entry(len, 0, kSym, sym);
    case Table::kLitLen:
      if (sym < 256) return entry(len, 0, kLit, sym);
      if (sym == 256) return entry(len, 0, kEob, 0);
      if (sym <= 285) return entry(len, kLenExtra[sym - 257], kLen, kLenBase[sym - 257]);
      return entry(len, 0, kBad, 0);  // 286, 287: only reachable in fixed blocks, invalid
    case Table::kDist:
      if (sym < 30) return entry(len, kDistExtra[sym], kLen, kDistBase[sym]);
      return entry(len, 0, kBad, 0);  // 30, 31
  }
  return entry(len, 0, kBad, 0);
}

// Canonical codes are defined MSB-first but the bit buffer yields bits LSB-first, so tables are
// indexed by the reversed code; for example, 0b110 of length 3 becomes 0b011.
unsigned reverseBits(unsigned code, unsigned len) {
  unsigned r = 0;
  for (unsigned i = 0; i < len; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

// Builds a two-level decode table for canonical code lengths. Returns false where zlib refuses the
// set: over-subscribed, or incomplete unless it is a single code of length 1 (for the code-length
// code any incomplete set). Unused slots decode as kBad.
bool buildTable(const uint8_t* lengths, unsigned n, Table type, int root, uint32_t* table) {
  // count[l] is the number of symbols with code length l; length 0 means unused and is cleared
  // before the checks.
  unsigned count[16] = {};
  for (unsigned i = 0; i < n; ++i) count[lengths[i]]++;
  count[0] = 0;
  unsigned maxLen = 0;
  for (unsigned l = 1; l <= 15; ++l)
    if (count[l]) maxLen = l;
  const unsigned rootSize = 1u << root;
  const uint32_t bad = entry(1, 0, kBad, 0);
  if (maxLen == 0) {
    // No codes at all: zlib accepts the set and fails when a symbol is decoded.
    std::fill(table, table + rootSize, bad);
    return true;
  }
  // Kraft check: left is the number of unassigned codes at each length. A negative value means
  // over-subscription; a positive value at the end means an incomplete set. A lone length-1 code
  // leaves left positive with maxLen 1 and is accepted outside the code-length table.
  int left = 1;
  for (unsigned l = 1; l <= 15; ++l) {
    left <<= 1;
    left -= int(count[l]);
    if (left < 0) return false;
  }
  if (left > 0 && (type == Table::kCodes || maxLen != 1)) return false;

  unsigned next[16];
  unsigned code = 0;
  count[0] = 0;
  // next[l] is the first canonical code of length l, derived from the counts of all shorter
  // lengths.
  for (unsigned l = 1; l <= 15; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  unsigned codes[288];
  uint8_t subMax[1u << kLitRoot] = {};
  for (unsigned s = 0; s < n; ++s) {
    unsigned l = lengths[s];
    if (!l) continue;
    codes[s] = reverseBits(next[l]++, l);
    // A code longer than root shares its low root bits with others; subMax keeps the longest such
    // code per prefix to size that prefix's sub-table.
    if (int(l) > root) {
      unsigned prefix = codes[s] & (rootSize - 1);
      subMax[prefix] = uint8_t(std::max<unsigned>(subMax[prefix], l));
    }
  }
  std::fill(table, table + rootSize, bad);
  unsigned used = rootSize;
  // Sub-tables are laid out after the root table in prefix order. A root entry of kind kSub stores
  // the offset and index-bit count, with length root so that the sub-entry's full length is what
  // take() later consumes.
  if (int(maxLen) > root) {
    for (unsigned p = 0; p < rootSize; ++p) {
      if (!subMax[p]) continue;
      unsigned bits = subMax[p] - unsigned(root);
      table[p] = entry(unsigned(root), bits, kSub, used);
      std::fill(table + used, table + used + (1u << bits), bad);
      used += 1u << bits;
    }
  }
  for (unsigned s = 0; s < n; ++s) {
    unsigned l = lengths[s];
    if (!l) continue;
    uint32_t e = symbolEntry(type, s, l);
    if (int(l) <= root) {
      // A short code fills every root slot whose low l bits equal it: with root 10 and l 8 that is
      // 4 slots, at c, c+256, c+512 and c+768.
      for (unsigned i = codes[s]; i < rootSize; i += 1u << l) table[i] = e;
    } else {
      uint32_t sub = table[codes[s] & (rootSize - 1)];
      uint32_t* st = table + eValue(sub);
      unsigned size = 1u << eExtra(sub);
      // The sub-index is the code bits above root, repeated with stride 2^(l−root) to cover every
      // longer-code suffix.
      for (unsigned i = codes[s] >> root; i < size; i += 1u << (l - unsigned(root))) st[i] = e;
    }
  }
  return true;
}

class Inflater {
 public:
  Inflater(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit, bool stop)
      : in_(in.data()), ip_(in.data()), iend_(in.data() + in.size()), out_(out), limit_(limit), stop_(stop) {}

  InflateResult run();

 private:
  // Bit buffer: at least 56 valid bits after refill(). Past the input it adds zero bytes and counts
  // them, so that a read of them is detected as truncation.
  void refill() {
    // Fast path: OR in 8 bytes but advance only the whole bytes that fit under 64 bits, after
    // which bc_ is 56..63. For example, bc_ 20 advances 5 bytes and bc_ becomes 60. Bits above bc_
    // come from the same next bytes that the following load ORs in again, so they agree.
    if (iend_ - ip_ >= 8) {
      uint64_t v;
      std::memcpy(&v, ip_, 8);
      bb_ |= v << bc_;
      ip_ += (63 - bc_) >> 3;
      bc_ |= 56;
    } else {
      // Near the end, load byte by byte; past the input, add zero bits and count the phantom bytes
      // in overrun_.
      while (bc_ <= 56) {
        if (ip_ < iend_)
          bb_ |= uint64_t(*ip_++) << bc_;
        else
          ++overrun_;
        bc_ += 8;
      }
    }
  }
  // True once a phantom bit has been consumed: with 2 phantom bytes (16 bits) and 10 bits still
  // buffered, 6 phantom bits were taken.
  bool overran() const { return overrun_ && overrun_ * 8 > bc_; }
  uint32_t take(unsigned n) {
    uint32_t v = uint32_t(bb_ & ((uint64_t(1) << n) - 1));
    bb_ >>= n;
    bc_ -= n;
    return v;
  }
  // Resolves a symbol in up to two steps: root slot first, then the sub-table slot chosen by the
  // next eExtra bits.
  static uint32_t lookup(const uint32_t* t, int root, uint64_t bb) {
    uint32_t e = t[bb & ((1u << root) - 1)];
    if (eKind(e) == kSub) e = t[eValue(e) + ((bb >> root) & ((1u << eExtra(e)) - 1))];
    return e;
  }

  size_t produced() const { return size_t(op_ - ob_); }
  // Makes room for `want` more bytes where the limit allows.
  void grow(size_t want);

  InflateStatus stored();
  InflateStatus dynamicTables();
  void fixedTables();
  InflateStatus codes();

  const uint8_t* in_;
  const uint8_t* ip_;
  const uint8_t* iend_;
  uint64_t bb_ = 0;
  unsigned bc_ = 0;
  size_t overrun_ = 0;

  std::vector<uint8_t>& out_;
  uint8_t* ob_ = nullptr;
  uint8_t* op_ = nullptr;
  uint8_t* oend_ = nullptr;
  size_t limit_;
  bool stop_;

  uint32_t lit_[kLitTableSize];
  uint32_t dist_[kDistTableSize];
};

// Returns without change when room already suffices or the buffer is at the limit, so after a call
// the room may still be less than `want`. Otherwise it doubles the size or grows to used+want,
// whichever is larger, capped at limit_. ob_, op_ and oend_ are re-derived because the data may
// have moved.
void Inflater::grow(size_t want) {
  size_t used = produced();
  size_t cap = out_.size();
  if (cap - used >= want || cap >= limit_) return;
  size_t target = std::max(cap * 2, used + want);
  target = std::min(target, limit_);
  out_.reserve(target);  // exactly: resize alone may round the capacity up past the limit
  out_.resize(target);
  ob_ = out_.data();
  op_ = ob_ + used;
  oend_ = ob_ + target;
}

InflateResult Inflater::run() {
  // Initial size: 4 × input for inputs under 16 MiB, else 64 MiB, plus 4096, capped at the limit;
  // a 1000-byte input starts at 8096 bytes.
  size_t initial = std::min(limit_, (size_t(iend_ - in_) < (size_t(1) << 24) ? size_t(iend_ - in_) * 4 : size_t(1) << 26) + 4096);
  out_.assign(initial, 0);
  ob_ = op_ = out_.data();
  oend_ = ob_ + initial;
  InflateStatus st = InflateStatus::kCorrupt;
  for (;;) {
    refill();
    // Each block header is 1 final bit and 2 type bits, read LSB-first; type 3 is invalid.
    unsigned final = take(1);
    unsigned type = take(2);
    if (overran()) {
      st = InflateStatus::kTruncated;
      break;
    }
    if (type == 0) {
      st = stored();
    } else if (type == 1) {
      fixedTables();
      st = codes();
    } else if (type == 2) {
      st = dynamicTables();
      if (st == InflateStatus::kDone) st = codes();
    } else {
      st = InflateStatus::kCorrupt;
    }
    if (st != InflateStatus::kDone || final) break;
  }
  // Bits actually consumed are the bytes loaded, real plus phantom, minus the bits still buffered.
  // They are rounded up to whole bytes and clamped to the real input length.
  size_t consumedBits = size_t(ip_ - in_) * 8 + overrun_ * 8 - bc_;
  size_t inputUsed = std::min((consumedBits + 7) / 8, size_t(iend_ - in_));
  out_.resize(produced());
  return {st, inputUsed};
}

InflateStatus Inflater::stored() {
  // Stored blocks start at a byte boundary; the leftover bits of the current byte are dropped.
  take(bc_ & 7);
  // Bytes loaded so far minus the whole bytes still buffered give the position of the first unread
  // byte; the bit buffer is then abandoned and the block is read straight from in_.
  size_t pos = size_t(ip_ - in_) + overrun_ - bc_ / 8;  // the next whole byte of input
  size_t n = size_t(iend_ - in_);
  if (pos > n || n - pos < 4) return InflateStatus::kTruncated;
  unsigned len = in_[pos] | (in_[pos + 1] << 8);
  unsigned nlen = in_[pos + 2] | (in_[pos + 3] << 8);
  // NLEN must be the one's complement of LEN: LEN 2 needs NLEN 0xFFFD.
  if (len != (~nlen & 0xFFFF)) return InflateStatus::kCorrupt;
  pos += 4;
  bb_ = 0;
  bc_ = 0;
  overrun_ = 0;
  size_t avail = n - pos;
  grow(len);
  size_t room = size_t(oend_ - op_);
  size_t copy = std::min<size_t>({len, avail, room});
  if (copy) std::memcpy(op_, in_ + pos, copy);
  op_ += copy;
  ip_ = in_ + pos + copy;
  // A short copy is a limit stop (kFull or kOverflow) when the output room ran out, otherwise a
  // truncated input.
  if (copy < len) {
    if (copy == room) return stop_ ? InflateStatus::kFull : InflateStatus::kOverflow;
    return InflateStatus::kTruncated;
  }
  return InflateStatus::kDone;
}

void Inflater::fixedTables() {
  // Built once per process on first use; the fixed lengths are 8 for 0-143, 9 for 144-255, 7 for
  // 256-279, 8 for 280-287, and 5 for all 32 distances.
  static const auto tables = [] {
    struct T {
      uint32_t lit[kLitTableSize];
      uint32_t dist[kDistTableSize];
    };
    auto t = std::make_unique<T>();
    uint8_t l[288];
    std::fill(l, l + 144, 8);
    std::fill(l + 144, l + 256, 9);
    std::fill(l + 256, l + 280, 7);
    std::fill(l + 280, l + 288, 8);
    buildTable(l, 288, Table::kLitLen, kLitRoot, t->lit);
    uint8_t d[32];
    std::fill(d, d + 32, 5);
    buildTable(d, 32, Table::kDist, kDistRoot, t->dist);
    return t;
  }();
  // No fixed code is longer than its root (9 ≤ 10, 5 ≤ 8), so copying only the root parts is
  // complete; symbols 286/287 and distances 30/31 decode as kBad.
  std::memcpy(lit_, tables->lit, sizeof(uint32_t) << kLitRoot);  // fixed codes need no sub-tables
  std::memcpy(dist_, tables->dist, sizeof(uint32_t) << kDistRoot);
}

InflateStatus Inflater::dynamicTables() {
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  refill();
  // HLIT, HDIST and HCLEN: 5+5+4 = 14 bits, well within one refill.
  unsigned nlen = take(5) + 257;
  unsigned ndist = take(5) + 1;
  unsigned ncode = take(4) + 4;
  if (overran()) return InflateStatus::kTruncated;
  if (nlen > 286 || ndist > 30) return InflateStatus::kCorrupt;
  uint8_t codeLens[19] = {};
  for (unsigned i = 0; i < ncode; ++i) {
    if (bc_ < 3) refill();
    // Code-length code lengths arrive in kOrder; the ones not sent stay 0.
    codeLens[kOrder[i]] = uint8_t(take(3));
  }
  if (overran()) return InflateStatus::kTruncated;
  uint32_t codeTable[1u << kCodesRoot];
  if (!buildTable(codeLens, 19, Table::kCodes, kCodesRoot, codeTable)) return InflateStatus::kCorrupt;
  uint8_t lens[286 + 30];
  unsigned total = nlen + ndist;
  // Literal/length and distance lengths are one sequence, so a repeat may run across the boundary
  // between them. Symbol 16 repeats the previous length 3-6 times, 17 writes 3-10 zeros and 18
  // writes 11-138 zeros.
  for (unsigned i = 0; i < total;) {
    refill();
    // Code-length codes are at most 7 bits, the root size, so one lookup suffices.
    uint32_t e = codeTable[bb_ & ((1u << kCodesRoot) - 1)];
    if (eKind(e) == kBad) return overran() ? InflateStatus::kTruncated : InflateStatus::kCorrupt;
    take(eLen(e));
    unsigned sym = eValue(e);
    if (sym < 16) {
      lens[i++] = uint8_t(sym);
    } else {
      unsigned rep;
      uint8_t val = 0;
      if (sym == 16) {
        if (i == 0) return InflateStatus::kCorrupt;
        val = lens[i - 1];
        rep = 3 + take(2);
      } else if (sym == 17) {
        rep = 3 + take(3);
      } else {
        rep = 11 + take(7);
      }
      if (overran()) return InflateStatus::kTruncated;
      if (i + rep > total) return InflateStatus::kCorrupt;
      std::memset(lens + i, val, rep);
      i += rep;
    }
    if (overran()) return InflateStatus::kTruncated;
  }
  // A table without a code for end-of-block (symbol 256) could never finish the block.
  if (lens[256] == 0) return InflateStatus::kCorrupt;
  if (!buildTable(lens, nlen, Table::kLitLen, kLitRoot, lit_)) return InflateStatus::kCorrupt;
  if (!buildTable(lens + nlen, ndist, Table::kDist, kDistRoot, dist_)) return InflateStatus::kCorrupt;
  return InflateStatus::kDone;
}

InflateStatus Inflater::codes() {
  // Hot loop: the state lives in locals so that it stays in registers.
  const uint32_t* lit = lit_;
  const uint32_t* dist = dist_;
  uint8_t* op = op_;
  uint8_t* oend = oend_;
  InflateStatus result;
  for (;;) {
    // A match is at most 258 bytes, so a full match fits after the loop head unless the limit
    // stops growth. Only in that case do the later room checks matter.
    if (size_t(oend - op) < 258) {
      op_ = op;
      // In stopAtLimit mode, hitting exactly `limit` bytes ends the block as kFull.
      if (stop_ && produced() == limit_) {
        result = InflateStatus::kFull;
        break;
      }
      grow(258);
      op = op_;
      oend = oend_;
    }
    refill();
    uint32_t e = lookup(lit, kLitRoot, bb_);
    take(eLen(e));
    uint32_t kind = eKind(e);
    if (kind == kLit) {
      if (overran()) {
        result = InflateStatus::kTruncated;
        break;
      }
      if (op == oend) {
        result = InflateStatus::kOverflow;
        break;
      }
      *op++ = uint8_t(eValue(e));
      continue;
    }
    if (kind == kEob) {
      result = overran() ? InflateStatus::kTruncated : InflateStatus::kDone;
      break;
    }
    if (kind != kLen) {
      result = overran() ? InflateStatus::kTruncated : InflateStatus::kCorrupt;
      break;
    }
    size_t len = eValue(e) + take(eExtra(e));
    uint32_t d = lookup(dist, kDistRoot, bb_);
    take(eLen(d));
    if (eKind(d) != kLen) {
      result = overran() ? InflateStatus::kTruncated : InflateStatus::kCorrupt;
      break;
    }
    size_t distance = eValue(d) + take(eExtra(d));
    if (overran()) {
      result = InflateStatus::kTruncated;
      break;
    }
    // A distance may reach back only into output already produced in this call.
    if (distance > size_t(op - ob_)) {
      result = InflateStatus::kCorrupt;
      break;
    }
    size_t room = size_t(oend - op);
    if (len > room) {
      if (!stop_) {
        result = InflateStatus::kOverflow;
        break;
      }
      len = room;  // keep what fits; the loop head reports kFull
    }
    const uint8_t* src = op - distance;
    // With distance ≥ 8, each 8-byte chunk reads only bytes already written. The room ≥ len+8
    // check keeps the up-to-7-byte overshoot inside the buffer, and later output overwrites it.
    if (distance >= 8 && room >= len + 8) {
      // Copy in 8-byte steps, possibly past `len` (inside the buffer; overwritten later).
      uint8_t* end = op + len;
      do {
        std::memcpy(op, src, 8);
        op += 8;
        src += 8;
      } while (op < end);
      op = end;
    } else if (distance == 1) {
      std::memset(op, src[0], len);
      op += len;
    } else {
      // A forward byte copy lets overlapping matches repeat their own output: after "ab", distance
      // 2 and length 5 give "ababa".
      for (size_t i = 0; i < len; ++i) op[i] = src[i];
      op += len;
    }
  }
  op_ = op;
  return result;
}

}  // namespace

InflateResult inflateRaw(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit, bool stopAtLimit) {
  // The Inflater holds about 57 KiB of tables, so it lives on the heap rather than the stack.
  auto state = std::make_unique<Inflater>(in, out, limit, stopAtLimit);
  return state->run();
}

InflateResult inflateZlib(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit, bool stopAtLimit) {
  // Cleared first so that out is empty when the header is rejected.
  out.clear();
  if (in.size() < 2) return {InflateStatus::kTruncated, in.size()};
  unsigned cmf = in[0], flg = in[1];
  // CMF must name method 8 with a window field ≤ 7, the 16-bit CMF·256+FLG must be a multiple of
  // 31, and the preset-dictionary flag (0x20) must be clear.
  if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
    return {InflateStatus::kCorrupt, 0};
  InflateResult r = inflateRaw(in.subspan(2), out, limit, stopAtLimit);
  // inputUsed also counts the 2 header bytes.
  r.inputUsed += 2;
  return r;
}

}  // namespace icx::formats
