/*
 * Parses the robot description text into Library and RobotDesc values. `lines` first reduces the
 * text to numbered word lists, dropping remarks and blank lines. The two top-level loops then
 * dispatch on each line's first word, and `template` and `set` blocks take every line up to their
 * `end`. Each error passes through `fail` with a "file:line" prefix. A pose's `from=` only sees
 * poses defined above it, and a robot's poses fall back to the library's when a library is passed,
 * so the library must be parsed first.
 */
#include "robot_desc.h"

#include <stdexcept>

#include "content.h"

namespace icx::datagen::robot {

namespace {

// One non-empty source line: its line number for messages and its words. `tokens` is never empty,
// so every caller reads `tokens[0]` without a check.
struct Line {
  int number = 0;
  std::vector<std::string> tokens;
};

// The lines that hold something, as words ('#' starts a remark anywhere).
std::vector<Line> lines(std::string_view text, const std::string& file) {
  std::vector<Line> out;
  ContentReader in(file, text);
  while (in.next()) {
    Line line{in.line().number, {}};
    for (auto w : contentWords(beforeRemark(in.line().body))) line.tokens.emplace_back(w);
    // Lines with no words, including those that hold only a remark, are dropped here, which is
    // what makes `tokens[0]` always valid later.
    if (!line.tokens.empty()) out.push_back(std::move(line));
  }
  return out;
}

// `where` is normally built by `at`, so messages read "file:line: problem".
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw std::runtime_error(where + ": " + what); }

std::string at(const std::string& file, int line) { return contentPlace(file, line); }

double number(const std::string& s, const std::string& where) {
  // The empty case is caught before parsing, so a bare `key` where a number is needed gives "a
  // number is missing" rather than a parse error.
  if (s.empty()) fail(where, "a number is missing");
  auto v = decimalNumber(s);
  if (!v) fail(where, "'" + s + "' is not a number");
  return *v;
}

int integer(const std::string& s, const std::string& where) {
  // Both "2.5" (2.5 != 2) and "3e9" (outside int's range) fail. A NaN would also fail, because
  // every comparison in the negated range test is false.
  double v = number(s, where);
  // Checked against int's range first: converting a larger value is undefined.
  if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != double(int(v))) fail(where, "'" + s + "' is not a whole number");
  return int(v);
}

// key=value; a bare word gives (word, "").
std::pair<std::string, std::string> split(const std::string& token) {
  size_t eq = token.find('=');
  // Only the first '=' splits, so "fx=a=b" gives ("fx", "a=b"). "key=" gives ("key", ""), which
  // callers cannot tell apart from a bare word.
  if (eq == std::string::npos) return {token, ""};
  return {token.substr(0, eq), token.substr(eq + 1)};
}

std::vector<std::string> list(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  // Empty items are skipped: "a,,b," gives {"a","b"} and "" gives {}. The `<=` lets a final item
  // without a trailing comma be taken.
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    if (comma == std::string::npos) comma = s.size();
    if (comma > pos) out.push_back(s.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return out;
}

int category(const std::string& s, const std::string& where) {
  // Known names map to fixed numbers. Any other text must be a whole number, and its value is not
  // range-checked here.
  static const std::pair<const char*, int> names[] = {{"basic", 0},  {"throw", 2},      {"low", 4},    {"mid", 5},
                                                      {"high", 6},   {"air", 7},        {"projectile", 8}, {"anim", 9},
                                                      {"victory", 11}, {"scrap", 12}, {"destruction", 13}};
  for (auto [n, v] : names)
    if (s == n) return v;
  return integer(s, where);
}

void need(const Line& l, size_t count, const std::string& where, const char* form) {
  // Checks only a minimum count. Callers loop over any extra tokens as key=value settings or
  // ignore them.
  if (l.tokens.size() < count) fail(where, std::string("expected ") + form);
}

void templateKey(Template& t, const std::string& key, const std::string& value, const std::string& where) {
  if (key == "cat") t.category = category(value, where);
  else if (key == "dmg") t.damage = integer(value, where);
  else if (key == "stun") t.stun = integer(value, where);
  else if (key == "pts") t.points = integer(value, where);
  else if (key == "block") t.blockDamage = integer(value, where);
  else if (key == "throw") t.throwDuration = integer(value, where);
  else if (key == "succ") t.successor = integer(value, where);
  else if (key == "sel") t.selector = integer(value, where);
  else if (key == "pos") t.posConstraint = integer(value, where);
  else if (key == "next") t.next = integer(value, where);
  else if (key == "footer") t.footer = value;
  else if (key == "hyper" && value.empty()) t.hyper = true;
  else fail(where, "unknown template key '" + key + "'");
}

// Reads a template from its header line up to "end"; returns the index of the line after "end".
size_t readTemplate(const std::vector<Line>& ls, size_t i, const std::string& file, Template& t) {
  const Line& head = ls[i];
  std::string where = at(file, head.number);
  // Header keys start at the third word. A key given twice keeps its last value.
  need(head, 2, where, "template NAME key=value ...");
  t.name = head.tokens[1];
  t.line = head.number;
  for (size_t k = 2; k < head.tokens.size(); ++k) {
    auto [key, value] = split(head.tokens[k]);
    templateKey(t, key, value, where);
  }
  // Lines are read from the one after the header. Only `frame` and `end` are allowed inside, and a
  // `frame` needs at least a drawing and a tick count.
  for (++i; i < ls.size(); ++i) {
    const Line& l = ls[i];
    std::string w = at(file, l.number);
    const std::string& kw = l.tokens[0];
    if (kw == "end") return i + 1;
    if (kw != "frame") fail(w, "expected frame or end in template " + t.name + ", found '" + kw + "'");
    need(l, 3, w, "frame DRAWING TICKS [tags=...] [hit=...] [vic=...]");
    FrameDesc f;
    f.drawing = l.tokens[1];
    f.ticks = integer(l.tokens[2], w);
    f.line = l.number;
    for (size_t k = 3; k < l.tokens.size(); ++k) {
      auto [key, value] = split(l.tokens[k]);
      // `tags=` with nothing after it leaves empty tags. `hit` becomes the comma list with empty
      // items dropped.
      if (key == "tags") f.tags = value;
      else if (key == "hit") f.hit = list(value);
      else if (key == "vic") f.victim = value;
      else fail(w, "unknown frame key '" + key + "'");
    }
    t.frames.push_back(std::move(f));
  }
  // Reached only when the file runs out before `end`, so the error points at the header line.
  fail(where, "template " + t.name + " has no end");
}

Pose poseLine(const Line& l, const std::map<std::string, Pose>& known, const std::map<std::string, Pose>* shared,
              const std::string& where) {
  need(l, 2, where, "pose NAME [from=OTHER] key=value ...");
  Pose base;
  size_t first = 2;
  if (l.tokens.size() > 2) {
    auto [key, value] = split(l.tokens[2]);
    // `from=` is recognised only as the third word. Written later on the line it reaches
    // `parsePose` and fails as an unknown pose key.
    if (key == "from") {
      auto it = known.find(value);
      // The same file's poses are searched before the shared ones, so a robot pose with the same
      // name hides the library's. The base is copied, then overridden by the remaining keys.
      if (it != known.end()) base = it->second;
      else if (shared && shared->count(value)) base = shared->at(value);
      else fail(where, "unknown pose '" + value + "'");
      first = 3;
    }
  }
  return parsePose(l.tokens, first, base, where);
}

void bodyLine(Body& b, const Line& l, const std::string& where) {
  const std::string& kw = l.tokens[0];
  auto num = [&](const std::string& v) { return number(v, where); };
  // Every word after the keyword must belong to that keyword's vocabulary; otherwise `ok` is
  // cleared and the error quotes the whole word. A numeric key given bare fails inside `number`
  // with "a number is missing".
  for (size_t k = 1; k < l.tokens.size(); ++k) {
    auto [key, value] = split(l.tokens[k]);
    bool bare = value.empty();
    bool ok = true;
    if (kw == "legs") {
      if (key == "thigh") b.thigh = num(value);
      else if (key == "shin") b.shin = num(value);
      else if (key == "ankle") b.ankle = num(value);
      else if (key == "thighR") b.thighR = num(value);
      else if (key == "shinR") b.shinR = num(value);
      else if (key == "knee") b.kneeR = num(value);
      else if (key == "foot") b.footL = num(value);
      else if (key == "footH") b.footH = num(value);
      else if (bare && (key == "plain" || key == "armored" || key == "piston")) b.shinKind = key;
      else ok = false;
    } else if (kw == "torso") {
      if (bare && (key == "block" || key == "wedge" || key == "keg" || key == "barrel")) b.torso = key;
      else if (key == "w") b.torsoW = num(value);
      else if (key == "h") b.torsoH = num(value);
      else if (key == "core") b.core = bare ? 1 : integer(value, where);
      else if (key == "vents") b.vents = integer(value, where);
      else if (key == "rivets") b.rivets = integer(value, where);
      else ok = false;
    } else if (kw == "pelvis") {
      if (key == "w") b.pelvisW = num(value);
      else if (key == "h") b.pelvisH = num(value);
      else ok = false;
    } else if (kw == "head") {
      if (bare && (key == "dome" || key == "box" || key == "skull" || key == "wedge")) b.head = key;
      else if (key == "w") b.headW = num(value);
      else if (key == "h") b.headH = num(value);
      else if (key == "neck") b.neck = num(value);
      else if (key == "eye" && (value == "visor" || value == "slit" || value == "mono" || value == "twin")) b.eye = value;
      else if (bare && key == "horns") b.horns = 1;
      else if (bare && key == "crest") b.crest = 1;
      else if (bare && key == "antenna") b.antenna = 1;
      else ok = false;
    } else if (kw == "arms") {
      if (key == "upper") b.upperArm = num(value);
      else if (key == "fore") b.foreArm = num(value);
      else if (key == "upperR") b.upperR = num(value);
      else if (key == "foreR") b.foreR = num(value);
      else if (key == "fist") b.fistR = num(value);
      else if (bare && (key == "piston" || key == "gauntlet" || key == "cannon" || key == "coil")) b.forearm = key;
      else if (bare && key == "spikes") b.knuckleSpikes = 1;
      else ok = false;
    } else if (kw == "shoulders") {
      if (bare && (key == "none" || key == "round" || key == "block" || key == "spiked")) b.shoulders = key;
      else if (key == "size") b.shoulderSize = num(value);
      else ok = false;
    } else if (kw == "weapon") {
      if (bare && (key == "none" || key == "blade" || key == "saw" || key == "flail" || key == "claw" || key == "drill"))
        b.weapon = key;
      else ok = false;
    } else if (kw == "back") {
      if (bare && (key == "none" || key == "pack" || key == "tanks" || key == "fins")) b.back = key;
      else if (bare && key == "spikes") b.spikes = 1;
      else ok = false;
    } else if (kw == "glow") {
      int f, c;
      // The name is valid only if it is one of the effect ramps; the first index and count it
      // returns are not needed here.
      if (bare && effectRamp(key, f, c)) b.glow = key;
      else ok = false;
    } else if (kw == "ramps") {
      // A bare word becomes -1 so that it falls into the 0 to 2 range failure together with
      // out-of-range values.
      int v = bare ? -1 : integer(value, where);
      if (v < 0 || v > 2) ok = false;
      else if (key == "armour") b.armourRamp = v;
      else if (key == "frame") b.frameRamp = v;
      else if (key == "trim") b.trimRamp = v;
      else ok = false;
    } else if (kw == "scale") {
      // `scale` and `seed` take their value as the single bare word after the keyword ("scale
      // 1.5"). A second word fails.
      if (k == 1 && bare) b.scale = num(key);
      else ok = false;
    } else if (kw == "seed") {
      // A negative seed converts to uint32_t modulo 2^32, so -1 becomes 4294967295.
      if (k == 1 && bare) b.seed = uint32_t(integer(key, where));
      else ok = false;
    }
    if (!ok) fail(where, "'" + l.tokens[k] + "' is not a " + kw + " setting");
  }
}

MoveDesc moveLine(const Line& l, const std::string& where) {
  need(l, 4, where, "move ID TEMPLATE INPUT [key=value ...]");
  MoveDesc m;
  m.id = integer(l.tokens[1], where);
  m.templ = l.tokens[2];
  m.input = l.tokens[3];
  m.line = l.number;
  for (size_t k = 4; k < l.tokens.size(); ++k) {
    auto [key, value] = split(l.tokens[k]);
    // Every override must have a value. A key given twice keeps the last value, because the map is
    // assigned in order.
    if (value.empty()) fail(where, "'" + key + "' needs a value (key=value)");
    m.vars[key] = value;
  }
  return m;
}

bool isBodyKeyword(const std::string& kw) {
  // Must name exactly the keywords `bodyLine` has branches for; a keyword listed here with no
  // branch would leave `ok` true and accept any word silently.
  for (const char* k : {"legs", "torso", "pelvis", "head", "arms", "shoulders", "weapon", "back", "glow", "ramps", "scale", "seed"})
    if (kw == k) return true;
  return false;
}

}  // namespace

Pose parsePose(const std::vector<std::string>& tokens, size_t first, Pose p, const std::string& where) {
  for (size_t k = first; k < tokens.size(); ++k) {
    auto [key, value] = split(tokens[k]);
    // Bare words are flags. `fx` takes a comma list and replaces any list inherited through
    // `from=`, rather than adding to it. Every other key must be a number.
    if (value.empty()) {
      if (key == "air") p.grounded = false;
      else if (key == "swing") p.swing = true;
      else fail(where, "unknown pose flag '" + key + "'");
      continue;
    }
    if (key == "fx") {
      p.fx = list(value);
      continue;
    }
    double v = number(value, where);
    if (key == "lean") p.lean = v;
    else if (key == "head") p.head = v;
    else if (key == "fa") p.fa = v;
    else if (key == "fe") p.fe = v;
    else if (key == "ba") p.ba = v;
    else if (key == "be") p.be = v;
    else if (key == "fh") p.fh = v;
    else if (key == "fk") p.fk = v;
    else if (key == "bh") p.bh = v;
    else if (key == "bk") p.bk = v;
    else if (key == "ff") p.ff = v;
    else if (key == "bf") p.bf = v;
    else if (key == "x") p.x = v;
    else if (key == "y") p.y = v;
    else if (key == "rot") p.rot = v;
    else if (key == "pivot") p.pivot = v;
    else fail(where, "unknown pose key '" + key + "'");
  }
  return p;
}

void parseLibrary(std::string_view text, const std::string& file, Library& lib) {
  auto ls = lines(text, file);
  // `i` is advanced by hand. The `template` branch jumps past its `end` and skips the shared
  // `++i`, while the `set` branch stops on its `end` line and lets the `++i` step over it.
  for (size_t i = 0; i < ls.size();) {
    const Line& l = ls[i];
    std::string where = at(file, l.number);
    const std::string& kw = l.tokens[0];
    if (kw == "pose") {
      // Library poses get no shared map, so `from=` can name only earlier library poses. Under
      // C++17 the right side of the assignment runs first, so a missing name fails in `poseLine`
      // before the map is touched; the size check only keeps the index in range.
      lib.poses[l.tokens.size() > 1 ? l.tokens[1] : ""] = poseLine(l, lib.poses, nullptr, where);
    } else if (kw == "footer") {
      need(l, 3, where, "footer NAME STRING");
      lib.footers[l.tokens[1]] = l.tokens[2];
    } else if (kw == "sound") {
      need(l, 3, where, "sound ENTRY SLOT");
      // A repeated entry replaces the earlier slot.
      lib.sounds[integer(l.tokens[1], where)] = integer(l.tokens[2], where);
    } else if (kw == "var") {
      need(l, 3, where, "var NAME VALUE");
      lib.vars[l.tokens[1]] = l.tokens[2];
    } else if (kw == "template") {
      Template t;
      i = readTemplate(ls, i, file, t);
      lib.templates[t.name] = std::move(t);
      continue;
    } else if (kw == "set") {
      need(l, 2, where, "set NAME");
      auto& moves = lib.sets[l.tokens[1]];
      // Each line inside a set must be a `move`. A set named twice appends to the same list.
      for (++i; i < ls.size() && ls[i].tokens[0] != "end"; ++i) {
        std::string w = at(file, ls[i].number);
        if (ls[i].tokens[0] != "move") fail(w, "expected move or end in set " + l.tokens[1]);
        moves.push_back(moveLine(ls[i], w));
      }
      // Running off the end means the `end` line was never seen.
      if (i == ls.size()) fail(where, "set " + l.tokens[1] + " has no end");
    } else {
      fail(where, "unknown keyword '" + kw + "'");
    }
    ++i;
  }
}

// Scalar keywords may repeat, and the last one wins, while `move` and `use` lines build up in file
// order. Fields that never appear keep their defaults from RobotDesc.
RobotDesc parseRobot(std::string_view text, const std::string& file, const Library* lib) {
  RobotDesc r;
  r.file = file;
  auto ls = lines(text, file);
  for (size_t i = 0; i < ls.size();) {
    const Line& l = ls[i];
    std::string where = at(file, l.number);
    const std::string& kw = l.tokens[0];
    // Requires at least one value word and returns the first. Extra words are ignored.
    auto one = [&]() -> const std::string& {
      need(l, 2, where, (kw + " VALUE").c_str());
      return l.tokens[1];
    };
    if (kw == "robot") r.name = one();
    else if (kw == "id") r.id = integer(one(), where);
    else if (kw == "health") r.health = integer(one(), where);
    else if (kw == "endurance") r.endurance = uint32_t(integer(one(), where));
    else if (kw == "speed") {
      need(l, 3, where, "speed FORWARD REVERSE");
      // The comma operator runs both assignments in order within one statement.
      r.forwardSpeed = number(l.tokens[1], where), r.reverseSpeed = number(l.tokens[2], where);
    } else if (kw == "jump") {
      need(l, 3, where, "jump SPEED GRAVITY");
      r.jumpSpeed = number(l.tokens[1], where), r.fallSpeed = number(l.tokens[2], where);
    } else if (kw == "projectile_y") r.projectileY = integer(one(), where);
    else if (kw == "colors") {
      need(l, 4, where, "colors C1 C2 C3");
      for (int k = 0; k < 3; ++k) {
        // Each of the three choices is checked against 0 to 15 as it is read, so the first bad one
        // is reported.
        r.colors[size_t(k)] = integer(l.tokens[size_t(k) + 1], where);
        if (r.colors[size_t(k)] < 0 || r.colors[size_t(k)] > 15) fail(where, "colour choices are 0 to 15");
      }
    } else if (kw == "sound") {
      need(l, 3, where, "sound ENTRY SLOT");
      r.sounds[integer(l.tokens[1], where)] = integer(l.tokens[2], where);
    } else if (kw == "var") {
      need(l, 3, where, "var NAME VALUE");
      r.vars[l.tokens[1]] = l.tokens[2];
    } else if (isBodyKeyword(kw)) {
      bodyLine(r.body, l, where);
    } else if (kw == "pose") {
      // With `lib` null, only the robot's own earlier poses can be named in `from=`.
      r.poses[l.tokens.size() > 1 ? l.tokens[1] : ""] = poseLine(l, r.poses, lib ? &lib->poses : nullptr, where);
    } else if (kw == "template") {
      Template t;
      i = readTemplate(ls, i, file, t);
      r.templates[t.name] = std::move(t);
      continue;
    } else if (kw == "move") {
      // Ids are not checked for duplicates or order here.
      r.moves.push_back(moveLine(l, where));
    } else if (kw == "use") {
      r.uses.push_back(one());
    } else {
      fail(where, "unknown keyword '" + kw + "'");
    }
    ++i;
  }
  // The name is checked only after the whole file is read, so this error carries the file without
  // a line.
  if (r.name.empty()) fail(file, "no robot name");
  return r;
}

}  // namespace icx::datagen::robot
