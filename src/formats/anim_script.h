#pragma once
// Animation strings: the tag table, the parser, the parsed script with its tick arithmetic, and the
// cursor that plays through a script.
//
// A frame is any number of tags, one sprite letter A–Z, an optional signed duration and one
// separator; a tag is a lower-case name from the table, followed by a signed number if it takes one.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icx::formats {

// The 153 tags in table order (the number is the tag's key in a parsed frame); INVALID marks a stray letter.
enum AnimTag : uint8_t {
  AA, AB, AC, AD, AE, AF, AG, AI, AM, AO, AS, AT,
  AW, AX, AR, AL, B, B1, B2, BB, BE, BF, BH, BL,
  BM, BJ, BS, BU, BW, BX, BPD, BPS, BPN, BPF, BPP, BPB,
  BPO, BZ, BA, BC, BD, BG, BI, BK, BN, BO, BR, BT,
  BY, CF, CG, CL, CP, CW, CX, CY, D, E, F, G,
  H, I, JF2, JF, JG, JH, JJ, JL, JM, JP, JZ, JN,
  K, L, MA, MC, MD, MG, MI, MM, MN, MO, MP, MRX,
  MRY, MS, MU, MX, MY, M, N, OX, OY, PA, PB, PC,
  PD, PE, PH, PP, PS, PTD, PTP, PTR, Q, R, S, SA,
  SB, SC, SD, SE, SF, SL, SMF, SMO, SP, SW, T, U,
  UA, UB, UC, UD, UE, UF, UG, UH, UJ, UL, UN, UR,
  US, UZ, V, VSX, VSY, W, X_MINUS, X_PLUS, X_EQ, X, Y_MINUS, Y_PLUS,
  Y_EQ, Y, ZG, ZH, ZJ, ZL, ZM, ZP, ZZ,
  INVALID = 255
};

inline constexpr int kTagCount = 153;
inline constexpr int kNumberTagCount = 63;

struct TagInfo {
  const char* name;
  bool takesNumber;
};
// Table entry for key 0 … 152.
const TagInfo& tagInfo(int key);
// The key of a tag name, or nothing.
std::optional<uint8_t> tagKey(std::string_view name);

struct ScriptTag {
  uint8_t key = 0;
  bool hasNumber = false;
  int32_t value = 0;  // the number (0 for tags without one); for INVALID the stray letter's code
  bool operator==(const ScriptTag&) const = default;
};

struct ScriptFrame {
  int sprite = 0;   // 0 … 25
  int tickLen = 0;  // may be 0 or negative
  std::vector<ScriptTag> tags;  // in string order

  bool has(uint8_t key) const { return present.test(key); }
  // The value of the last occurrence of the tag, 0 if absent.
  int32_t get(uint8_t key) const;
  void add(ScriptTag t) {
    present.set(t.key);
    tags.push_back(t);
  }

 private:
  std::bitset<256> present;
};

struct AnimationScript {
  std::vector<ScriptFrame> frames;
  std::string source;
  std::vector<int64_t> starts;  // each frame's first tick
  int64_t totalTicks = 0;

  int frameCount() const { return int(frames.size()); }
  const ScriptFrame* frame(int i) const { return i >= 0 && i < frameCount() ? &frames[size_t(i)] : nullptr; }
  int64_t tickPosAtFrame(int i) const;
  int frameIndexAt(int64_t t) const;
  const ScriptFrame* frameAt(int64_t t) const { return frame(frameIndexAt(t)); }
  bool isFirstFrame(const ScriptFrame* f) const { return f && !frames.empty() && f == &frames.front(); }
  bool isLastFrame(const ScriptFrame* f) const { return f && !frames.empty() && f == &frames.back(); }
  int nextFrameWithSprite(int sprite, int64_t t) const;
  int nextFrameWithTag(uint8_t key, int64_t t) const;
  bool frameChanged(int64_t a, int64_t b) const { return a != b && frameAt(a) != frameAt(b); }
  int lastFrameSprite() const;
};

// Throws FormatError "Failed to decode animation string '{text}' at {pos}" if the parser cannot advance.
AnimationScript parseAnimation(std::string_view text);

class FrameCursor {
 public:
  const AnimationScript* script = nullptr;
  uint32_t tick = 0;
  uint32_t previousTick = 0xFFFFFFFFu;

  void load(const AnimationScript* s) {
    script = s;
    reset();
  }
  void reset() {
    tick = 0;
    previousTick = 0xFFFFFFFFu;
  }
  void seek(int64_t t) { tick = uint32_t(uint64_t(t)); }
  void advance(int64_t d) { tick = uint32_t(uint64_t(tick) + uint64_t(d)); }
  void markPrevious() { previousTick = tick; }
  void markEntered() { previousTick = tick - 1u; }

  // None without a script or once the tick has moved below zero (≥ 2^31).
  const ScriptFrame* frame() const { return frameOf(tick); }
  bool isSet(uint8_t key) const {
    const auto* f = frame();
    return f && f->has(key);
  }
  int32_t get(uint8_t key) const {
    const auto* f = frame();
    return f ? f->get(key) : 0;
  }
  bool frameChanged() const {
    if (!script || previousTick == tick) return false;
    return frameOf(previousTick) != frame();
  }

 private:
  const ScriptFrame* frameOf(uint32_t t) const {
    if (!script || t >= 0x80000000u) return nullptr;
    return script->frameAt(int64_t(t));
  }
};

}  // namespace icx::formats
