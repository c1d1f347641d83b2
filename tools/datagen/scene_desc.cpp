/*
 * Parses two line-based content formats into data. For scene descriptions, ContentReader supplies
 * lines, tokenize splits each into words and quoted texts, indented lines are appended to the
 * statement above, and parseStatement applies each statement to a shared SceneDesc, recursing
 * through include. The current palette number is state carried from statement to statement and
 * across included files; every ramp or role takes the palette current at its line. Records are
 * simpler: one line each, with kind, id, name and key=value words. All errors go through
 * contentError with the source and line at fault.
 */
#include "scene_desc.h"

#include <algorithm>
#include <stdexcept>

#include "content.h"

namespace icx::datagen {

namespace {

// quoted lets word() and quoted() each reject the other form.
struct Token {
  std::string text;
  bool quoted = false;
};

// A cursor over one statement's tokens; every failure reports that statement's source and first
// line, and fail never returns.
class LineParser {
 public:
  LineParser(const std::string& source, int line, std::vector<Token> tokens) : source_(source), line_(line), t_(std::move(tokens)) {}
  bool done() const { return pos_ >= t_.size(); }
  [[noreturn]] void fail(const std::string& what) const { contentError(source_, line_, what); }
  const Token& next(const char* what) {
    if (done()) fail(std::string("expected ") + what);
    return t_[pos_++];
  }
  std::string word(const char* what) {
    const Token& t = next(what);
    if (t.quoted) fail(std::string("expected ") + what + ", not a quoted text");
    return t.text;
  }
  std::string quoted(const char* what) {
    const Token& t = next(what);
    if (!t.quoted) fail(std::string("expected ") + what + " in double quotes");
    return t.text;
  }
  // Bounds are inclusive; e.g. an animation id of 50 against 0 … 49 fails with "an animation id 50
  // is outside 0 … 49".
  long number(const char* what, long lo, long hi) {
    std::string w = word(what);
    auto v = wholeNumber(w);
    if (!v) fail(std::string("expected ") + what + ", got '" + w + "'");
    if (*v < lo || *v > hi) fail(std::string(what) + " " + w + " is outside " + std::to_string(lo) + " … " + std::to_string(hi));
    return long(*v);
  }
  paint::Rgb colour() {
    std::string w = word("a colour RRGGBB");
    // Exactly six hexadecimal digits, e.g. ff8000; a leading '#' never reaches here, since
    // tokenize treats it as a remark.
    if (w.size() != 6 || w.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      fail("bad colour '" + w + "' (RRGGBB in hexadecimal)");
    return paint::hex(uint32_t(std::stoul(w, nullptr, 16)));
  }

 private:
  std::string source_;
  int line_;
  std::vector<Token> t_;
  size_t pos_ = 0;
};

// Spaces, tabs and CR separate tokens. A token that begins with a double quote runs to the next
// quote, without escapes, and is marked quoted. Quoted pieces inside a word are joined in without
// their quotes, so key="a b" becomes the single unquoted token key=a b.
std::vector<Token> tokenize(const std::string& source, int line, std::string_view s) {
  auto fail = [&](const char* what) { contentError(source, line, what); };
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      size_t e = s.find('"', i + 1);
      if (e == std::string_view::npos) fail("a text in double quotes does not end");
      t.text = std::string(s.substr(i + 1, e - i - 1));
      t.quoted = true;
      i = e + 1;
    } else if (c == '#') {
      break;  // the rest of the line is a remark
    } else {
      size_t e = i;
      while (e < s.size() && s[e] != ' ' && s[e] != '\t' && s[e] != '\r') {
        if (s[e] == '"') {  // key="quoted value"
          size_t q = s.find('"', e + 1);
          if (q == std::string_view::npos) fail("a text in double quotes does not end");
          t.text += std::string(s.substr(e + 1, q - e - 1));
          e = q + 1;
          continue;
        }
        t.text += s[e++];
      }
      i = e;
    }
    out.push_back(std::move(t));
  }
  return out;
}

void parseAnim(SceneDesc& d, LineParser& p, const std::string& source, int line) {
  AnimDesc a;
  a.source = source;
  a.line = line;
  // Ids are unique within the whole description, included files counted, since all statements fill
  // the same SceneDesc.
  a.id = int(p.number("an animation id", 0, 49));
  for (const auto& other : d.anims)
    if (other.id == a.id) p.fail("animation " + std::to_string(a.id) + " is described twice");
  while (!p.done()) {
    // Settings come in any order; a repeated one overwrites the earlier value, except variant,
    // which adds one each time.
    std::string key = p.word("an animation setting");
    if (key == "at") {
      a.x = int(p.number("x", -32768, 32767));
      a.y = int(p.number("y", -32768, 32767));
    } else if (key == "chance") {
      a.chance = uint16_t(p.number("a chance", 0, 65535));
    } else if (key == "damage") {
      a.damage = uint8_t(p.number("a damage", 0, 255));
    } else if (key == "chain-hit") {
      a.chainHit = uint8_t(p.number("an animation id", 0, 49));
    } else if (key == "chain-nohit") {
      a.chainNoHit = uint8_t(p.number("an animation id", 0, 49));
    } else if (key == "repeat") {
      a.repeat = uint8_t(p.number("a repeat count", 0, 255));
    } else if (key == "reaction") {
      a.reaction = p.quoted("a reaction string");
    } else if (key == "play") {
      a.play = p.quoted("an animation string");
    } else if (key == "variant") {
      a.variants.push_back(p.quoted("a variant string"));
    } else if (key == "draw") {
      a.painter = p.word("a painter name");
    } else if (auto eq = key.find('='); eq != std::string::npos && eq > 0) {
      a.params[key.substr(0, eq)] = key.substr(eq + 1);
    } else {
      p.fail("unknown animation setting '" + key + "'");
    }
  }
  if (a.play.empty()) p.fail("animation " + std::to_string(a.id) + " has no play string");
  if (a.painter.empty()) p.fail("animation " + std::to_string(a.id) + " names no painter (draw NAME)");
  d.anims.push_back(std::move(a));
}

// Declared ahead because include makes parseStatement and parseInto call each other.
void parseInto(SceneDesc& d, int& palette, std::string_view text, const std::string& source, int depth);

void parseStatement(SceneDesc& d, int& palette, const std::string& source, int line, std::vector<Token> tokens, int depth) {
  LineParser p(source, line, std::move(tokens));
  std::string kw = p.word("a statement");
  // Checked before the keyword is handled, so even include cannot come first.
  if (d.bk.empty() && kw != "bk") p.fail("the description starts with 'bk NAME'");
  if (kw == "include") {
    std::string path = p.word("a content path");
    // The top file parses at depth 0, so nested includes reach at most depth 5 before the next
    // include fails.
    if (depth > 4) p.fail("includes nest too deep");
    std::string_view included;
    // A missing file becomes a content error naming the path; the included text keeps path as its
    // source, so its errors point into it.
    try {
      included = contentFile(path);
    } catch (const std::exception&) {
      p.fail("no content file " + path);
    }
    if (!p.done()) p.fail("more than 'include' takes");
    parseInto(d, palette, included, path, depth + 1);
    return;
  }
  if (kw == "bk") {
    if (!d.bk.empty()) p.fail("a second 'bk' statement");
    d.bk = p.word("a file name");
  } else if (kw == "id") {
    d.fileId = uint32_t(p.number("a file id", 0, 65535));
  } else if (kw == "palette") {
    // Palettes are numbered in order: a statement may reopen an earlier palette or start the next
    // one, so with two palettes known, palette 2 is accepted and palette 3 fails.
    palette = int(p.number("a palette number", 0, 15));
    if (palette > d.paletteCount) p.fail("palette " + std::to_string(palette) + " follows palette " + std::to_string(d.paletteCount - 1));
    d.paletteCount = std::max(d.paletteCount, palette + 1);
  } else if (kw == "ramp" || kw == "colour") {
    RampDesc r;
    r.palette = palette;
    r.line = line;
    // Entries start at 1, so entry 0 never gets a ramp, and a range may end at 255 but not pass
    // it; e.g. start 250 with count 10 fails as 250 … 259.
    r.start = int(p.number("a palette entry", 1, 255));
    r.count = kw == "ramp" ? int(p.number("an entry count", 1, 255)) : 1;
    if (r.start + r.count > 256) p.fail("entries " + std::to_string(r.start) + " … " + std::to_string(r.start + r.count - 1) + " pass 255");
    r.name = p.word("a name");
    while (!p.done()) r.stops.push_back(p.colour());
    // Every token after the name is a colour stop; their number is not compared with count here.
    if (r.stops.empty()) p.fail("no colour given");
    if (kw == "colour" && r.stops.size() != 1) p.fail("one colour per entry");
    d.ramps.push_back(std::move(r));
  } else if (kw == "role") {
    // A name for entries whose colours another statement gives (a ramp or part of one).
    RampDesc r;
    r.palette = palette;
    r.line = line;
    r.start = int(p.number("a palette entry", 1, 255));
    r.count = int(p.number("an entry count", 1, 255));
    if (r.start + r.count > 256) p.fail("entries " + std::to_string(r.start) + " … " + std::to_string(r.start + r.count - 1) + " pass 255");
    r.name = p.word("a name");
    d.ramps.push_back(std::move(r));
  } else if (kw == "sound") {
    int entry = int(p.number("a sound table entry", 0, 29));
    // Entries 0 … 29; a later sound statement for the same entry overwrites it.
    d.sounds[size_t(entry)] = int(p.number("a sound value", 0, 255));
  } else if (kw == "text") {
    std::string key = p.word("a text name");
    // Texts are kept in order, duplicates included; textOf returns the first.
    d.texts.emplace_back(key, p.quoted("the text"));
  } else if (kw == "anim") {
    parseAnim(d, p, source, line);
    // parseAnim consumes every token itself, so the trailing-token check below is skipped.
    return;
  } else {
    p.fail("unknown statement '" + kw + "'");
  }
  // Words left after a statement's arguments are an error rather than ignored.
  if (!p.done()) p.fail("more than '" + kw + "' takes");
}

}  // namespace

// Returns fallback when the key was not given.
std::string AnimDesc::text(const std::string& key, const std::string& fallback) const {
  auto it = params.find(key);
  return it == params.end() ? fallback : it->second;
}

int AnimDesc::number(const std::string& key, int fallback) const {
  auto it = params.find(key);
  if (it == params.end()) return fallback;
  const std::string& v = it->second;
  auto n = wholeNumber(v);
  // The range keeps the value inside int; the message names the animation and the setting.
  if (!n || *n < -999999999 || *n > 999999999)
    contentError(source, line, "animation " + std::to_string(id) + ": " + key + "=" + v + " is not a number");
  return int(*n);
}

// The first text with that key; a missing one throws runtime_error naming only the source, with no
// line.
const std::string& SceneDesc::textOf(const std::string& key) const {
  for (const auto& [k, v] : texts)
    if (k == key) return v;
  throw std::runtime_error(source + ": no text '" + key + "'");
}

const AnimDesc* SceneDesc::anim(int id) const {
  for (const auto& a : anims)
    if (a.id == id) return &a;
  // nullptr when no animation has that id.
  return nullptr;
}

void SceneDesc::fail(int line, const std::string& what) const { contentError(source, line, what); }

namespace {

void parseInto(SceneDesc& d, int& palette, std::string_view text, const std::string& source, int depth) {
  // A statement is held until the next unindented line or the end of the text, so continuation
  // lines join it; pendingLine stays the number of its first line for error reports.
  std::vector<Token> pending;
  int pendingLine = 0;
  auto flush = [&] {
    if (!pending.empty()) parseStatement(d, palette, source, pendingLine, std::move(pending), depth);
    pending.clear();
  };
  ContentReader in(source, text);
  while (in.next()) {
    const ContentLine& l = in.line();
    auto tokens = tokenize(source, l.number, l.body);
    if (l.indent > 0) {  // continues the statement above
      // A line with no tokens flushes the statement above and starts none, so an indented line
      // right after it continues nothing and fails.
      if (pending.empty()) in.fail("an indented line continues nothing");
      for (auto& t : tokens) pending.push_back(std::move(t));
      continue;
    }
    flush();
    pending = std::move(tokens);
    pendingLine = l.number;
  }
  flush();
}

}  // namespace

SceneDesc parseSceneDesc(std::string_view text, std::string_view source) {
  SceneDesc d;
  d.source = std::string(source);
  // Each parse starts in palette 0.
  int palette = 0;
  parseInto(d, palette, text, d.source, 0);
  if (d.bk.empty()) d.fail(1, "the description starts with 'bk NAME'");
  return d;
}

namespace {
[[noreturn]] void recordFail(const Record& r, const std::string& what) { contentError(r.source, r.line, what); }
}  // namespace

// A missing key is an error here, unlike AnimDesc's lookups, which have a fallback.
const std::string& Record::get(const std::string& key) const {
  auto it = params.find(key);
  if (it == params.end()) recordFail(*this, "no setting '" + key + "'");
  return it->second;
}

int Record::number(const std::string& key) const {
  const std::string& v = get(key);
  auto n = wholeNumber(v);
  // Only 0 … 999999999 is accepted; negative values are rejected.
  if (!n || *n < 0 || *n > 999999999) recordFail(*this, key + "=" + v + " is not a number");
  return int(*n);
}

paint::Rgb Record::colour(const std::string& key) const {
  const std::string& v = get(key);
  if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    recordFail(*this, "bad colour '" + v + "' (RRGGBB in hexadecimal)");
  return paint::hex(uint32_t(std::stoul(v, nullptr, 16)));
}

// Each line with tokens becomes one record: a kind word, an id 0 … 255, a name word, then
// key=value words, where a repeated key overwrites. Indentation is ignored, so no line continues
// another.
std::vector<Record> parseRecords(std::string_view text, std::string_view source) {
  std::vector<Record> out;
  ContentReader in(source, text);
  while (in.next()) {
    int line = in.line().number;
    auto tokens = tokenize(in.file(), line, in.line().body);
    // A line with no tokens gives no record.
    if (tokens.empty()) continue;
    Record r;
    r.line = line;
    r.source = in.file();
    LineParser lp(in.file(), line, std::move(tokens));
    r.kind = lp.word("a kind");
    r.id = int(lp.number("an id", 0, 255));
    r.name = lp.word("a name");
    while (!lp.done()) {
      std::string kv = lp.word("key=value");
      size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) lp.fail("expected key=value, got '" + kv + "'");
      r.params[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace icx::datagen
