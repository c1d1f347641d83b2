/*
 * Parses animation strings into frames of tags and a sprite letter, and answers tick lookups on
 * the result. Tag names are matched against a fixed table whose position is the tag's key, and a
 * hash index built once maps names to keys. parseAnimation drives the Tokenizer frame by frame,
 * keeping completed frames and dropping unreadable or cut-off ones. It then fills each frame's
 * start tick from the running sum of lengths, and the lookups scan frames linearly against these
 * starts.
 */
#include "formats/anim_script.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "formats/errors.h"

namespace icx::formats {
namespace {

// The order must match the AnimTag enum, since a tag's key is its index here. The second field
// says whether the tag reads a number.
constexpr TagInfo kTags[kTagCount] = {
    {"aa", false}, {"ab", false}, {"ac", false}, {"ad", false}, {"ae", false}, {"af", false},
    {"ag", false}, {"ai", false}, {"am", false}, {"ao", false}, {"as", false}, {"at", false},
    {"aw", false}, {"ax", false}, {"ar", false}, {"al", false}, {"b", false}, {"b1", false},
    {"b2", false}, {"bb", true}, {"be", false}, {"bf", true}, {"bh", false}, {"bl", true},
    {"bm", true}, {"bj", true}, {"bs", true}, {"bu", false}, {"bw", false}, {"bx", false},
    {"bpd", true}, {"bps", true}, {"bpn", true}, {"bpf", false}, {"bpp", true}, {"bpb", true},
    {"bpo", false}, {"bz", false}, {"ba", true}, {"bc", true}, {"bd", false}, {"bg", false},
    {"bi", true}, {"bk", true}, {"bn", false}, {"bo", true}, {"br", false}, {"bt", false},
    {"by", false}, {"cf", false}, {"cg", false}, {"cl", false}, {"cp", false}, {"cw", false},
    {"cx", true}, {"cy", true}, {"d", true}, {"e", false}, {"f", false}, {"g", false},
    {"h", false}, {"i", false}, {"jf2", false}, {"jf", false}, {"jg", false}, {"jh", false},
    {"jj", false}, {"jl", false}, {"jm", false}, {"jp", false}, {"jz", false}, {"jn", true},
    {"k", true}, {"l", true}, {"ma", true}, {"mc", false}, {"md", true}, {"mg", true},
    {"mi", true}, {"mm", true}, {"mn", true}, {"mo", false}, {"mp", true}, {"mrx", true},
    {"mry", true}, {"ms", false}, {"mu", true}, {"mx", true}, {"my", true}, {"m", true},
    {"n", false}, {"ox", true}, {"oy", true}, {"pa", false}, {"pb", true}, {"pc", true},
    {"pd", true}, {"pe", false}, {"ph", false}, {"pp", true}, {"ps", false}, {"ptd", true},
    {"ptp", true}, {"ptr", true}, {"q", true}, {"r", false}, {"s", true}, {"sa", false},
    {"sb", true}, {"sc", true}, {"sd", false}, {"se", true}, {"sf", true}, {"sl", true},
    {"smf", true}, {"smo", true}, {"sp", true}, {"sw", true}, {"t", false}, {"u", false},
    {"ua", false}, {"ub", false}, {"uc", false}, {"ud", false}, {"ue", false}, {"uf", false},
    {"ug", false}, {"uh", false}, {"uj", false}, {"ul", false}, {"un", false}, {"ur", false},
    {"us", false}, {"uz", false}, {"v", false}, {"vsx", false}, {"vsy", false}, {"w", false},
    {"x-", true}, {"x+", true}, {"x=", true}, {"x", true}, {"y-", true}, {"y+", true},
    {"y=", true}, {"y", true}, {"zg", false}, {"zh", false}, {"zj", false}, {"zl", false},
    {"zm", false}, {"zp", false}, {"zz", false}};

// Built on first use. The keys view the table's string literals, which last for the whole program.
const std::unordered_map<std::string_view, uint8_t>& tagIndex() {
  static const auto index = [] {
    std::unordered_map<std::string_view, uint8_t> m;
    for (int i = 0; i < kTagCount; ++i) m.emplace(kTags[i].name, uint8_t(i));
    return m;
  }();
  return index;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view t) : text(t) {}
  std::string_view text;
  size_t pos = 0;

  char peek(size_t k = 0) const { return pos + k < text.size() ? text[pos + k] : '\0'; }
  size_t left() const { return text.size() - pos; }
  void advance(size_t n) { pos = std::min(text.size(), pos + n); }

  // An optional sign and decimal digits (0 without digits), clamped to the 16-bit range.
  int32_t number() {
    bool neg = false;
    if (peek() == '-' || peek() == '+') neg = peek() == '-', advance(1);
    int64_t v = 0;
    while (isDigit(peek())) {
      // Capping at 1<<20 keeps the value far from overflow for any run of digits. The clamp below
      // then maps it into 16 bits, so "A99999999999999999999999-" still gives 32767.
      v = std::min<int64_t>(v * 10 + (peek() - '0'), 1 << 20);  // saturates long before overflow
      advance(1);
    }
    // A sign with no digits yields 0, so "sf-A1-" gives sf 0.
    if (neg) v = -v;
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
  }

  // Reads tags and the sprite letter; true when the frame completed.
  bool readFrame(ScriptFrame& f) {
    while (pos < text.size()) {
      char c = peek();
      if (c >= 'A' && c <= 'Z') {
        advance(1);
        f.sprite = c - 'A';
        f.tickLen = number();
        // advance stops at the end of the text, so a final frame without a separator, as in
        // "A1-B", still completes.
        advance(1);  // the separator, whatever it is
        return true;
      }
      if (c >= 'a' && c <= 'z') {
        bool matched = false;
        // Longer names are tried first, so "bpd" wins over "b". A tag that takes no number is
        // rejected when a digit or sign follows, and a shorter name is tried. In "jf5" neither
        // "jf" nor "j" fits, so the frame becomes unreadable.
        for (size_t len = std::min<size_t>(3, left()); len >= 1; --len) {
          auto it = tagIndex().find(text.substr(pos, len));
          if (it == tagIndex().end()) continue;
          bool takes = kTags[it->second].takesNumber;
          char next = peek(len);
          if (!takes && (isDigit(next) || next == '-' || next == '+')) continue;
          advance(len);
          f.add({it->second, takes, takes ? number() : 0});
          matched = true;
          break;
        }
        if (matched) continue;
        // Only these four letters are kept as INVALID tags holding the letter's code: "cA1-" gives
        // one with value 99, while "zp" still matches its table entry. Other unmatched lower-case
        // letters fall through as unreadable.
        if (c == 'c' || c == 'o' || c == 'p' || c == 'z') {
          f.add({INVALID, false, int32_t(uint8_t(c))});
          advance(1);
          continue;
        }
      }
      // Unreadable: skip past the next '-' and drop the frame.
      size_t dash = text.find('-', pos);
      pos = dash == std::string_view::npos ? text.size() : dash + 1;
      return false;
    }
    // Tags with no sprite letter after them, as in "A1-s5l20", make a frame that is never stored.
    return false;  // cut off by the end of the text
  }
};

}  // namespace

// Keys outside 0 to 152 are clamped, so INVALID (255) returns the last entry.
const TagInfo& tagInfo(int key) { return kTags[std::clamp(key, 0, kTagCount - 1)]; }

std::optional<uint8_t> tagKey(std::string_view name) {
  auto it = tagIndex().find(name);
  if (it == tagIndex().end()) return std::nullopt;
  return it->second;
}

int32_t ScriptFrame::get(uint8_t key) const {
  // The bitset answers absence without a scan. The reverse scan makes the last occurrence win, so
  // "s1s2" gives 2.
  if (!has(key)) return 0;
  for (auto it = tags.rbegin(); it != tags.rend(); ++it)
    if (it->key == key) return it->value;
  return 0;
}

int64_t AnimationScript::tickPosAtFrame(int i) const {
  if (i <= 0) return 0;
  // Indices past the end give totalTicks, for example 6 for "A1-B2-C3" at index 9.
  if (i >= frameCount()) return totalTicks;
  return starts[size_t(i)];
}

int AnimationScript::frameIndexAt(int64_t t) const {
  if (t < 0) return -1;
  // A frame of length 0 or less covers no tick. In "s1s2A0-l9B-2-C4" the starts are 0, 0 and -2,
  // so tick 0 falls in the third frame, which spans -2 up to 2.
  for (size_t i = 0; i < frames.size(); ++i)
    if (starts[i] <= t && t < starts[i] + frames[i].tickLen) return int(i);
  return -1;
}

int AnimationScript::nextFrameWithSprite(int sprite, int64_t t) const {
  if (sprite < 0 || t > totalTicks) return -1;
  // Only frames starting strictly after t count, so a frame starting at t itself is skipped.
  for (size_t i = 0; i < frames.size(); ++i)
    if (starts[i] > t && frames[i].sprite == sprite) return int(i);
  return -1;
}

int AnimationScript::nextFrameWithTag(uint8_t key, int64_t t) const {
  if (t > totalTicks) return -1;
  for (size_t i = 0; i < frames.size(); ++i)
    if (starts[i] > t && frames[i].has(key)) return int(i);
  return -1;
}

int AnimationScript::lastFrameSprite() const {
  // An empty script has totalTicks 0, so tick -1 finds no frame and 0 is returned.
  const ScriptFrame* f = frameAt(totalTicks - 1);
  return f ? f->sprite : 0;
}

AnimationScript parseAnimation(std::string_view text) {
  AnimationScript s;
  s.source = std::string(text);
  Tokenizer tk(text);
  while (tk.pos < text.size()) {
    size_t before = tk.pos;
    ScriptFrame f;
    if (tk.readFrame(f)) s.frames.push_back(std::move(f));
    // Guards against an endless loop should a call consume nothing.
    if (tk.pos == before)
      throw FormatError("Failed to decode animation string '" + std::string(text) + "' at " + std::to_string(before));
  }
  // Negative lengths lower the running total, so the starts need not rise and totalTicks can fall
  // below the sum of the positive lengths.
  s.starts.reserve(s.frames.size());
  for (const auto& f : s.frames) {
    s.starts.push_back(s.totalTicks);
    s.totalTicks += f.tickLen;
  }
  return s;
}

}  // namespace icx::formats
