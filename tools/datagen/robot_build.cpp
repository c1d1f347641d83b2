/*
 * Turns robot descriptions into fighter data. descriptions() parses every roster robot once
 * against the shared library(). buildRobot then takes each move in id order: it resolves the
 * move's template, substitutes {name} variables into the frames, draws each distinct picture on a
 * canvas and picks hit points from the outline of the striking parts. The frames become the
 * animation and reaction strings, and template numbers are range-checked into the move's byte
 * fields. A final pass over every move marks identical pictures for sharing, and errors are thrown
 * with the file and line they come from.
 */
#include "robot_build.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "content.h"

namespace icx::datagen::robot {

namespace {

// Canvas big enough for a robot with a long weapon or flame, feet at the origin.
constexpr int kCanvasW = 360, kCanvasH = 300, kOriginX = 180, kOriginY = 228;
// This caps the hit points taken from any one picture. buildRobot also divides formats::kMaxCoords
// among the move's hit pictures.
constexpr int kMaxHitPointsPerSprite = 16;
// Only move kJumpMove is shifted, and every picture and hit point in it is moved down by kJumpDrop
// in y.
constexpr int kJumpMove = 1, kJumpDrop = 60;

// Replaces each {name} by the move's own value first, then the robot's, then the library default.
// Text that has been substituted in is not scanned again, so values are never expanded twice.
std::string substitute(const std::string& text, const std::map<std::string, std::string>& moveVars,
                       const std::map<std::string, std::string>& robotVars, const std::string& where) {
  const auto& defaults = library().vars;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out += text[i];
      continue;
    }
    // The search starts at the brace itself, and the text between the braces becomes the name.
    size_t close = text.find('}', i);
    if (close == std::string::npos) throw std::runtime_error(where + ": unclosed { in '" + text + "'");
    std::string name = text.substr(i + 1, close - i - 1);
    if (auto it = moveVars.find(name); it != moveVars.end()) out += it->second;
    else if (auto jt = robotVars.find(name); jt != robotVars.end()) out += jt->second;
    else if (auto kt = defaults.find(name); kt != defaults.end()) out += kt->second;
    else throw std::runtime_error(where + ": no value for {" + name + "}");
    // The loop's ++i then resumes just past the closing brace.
    i = close;
  }
  return out;
}

// A part name adds its dependent parts too. For example, "arm_f" adds the arm and the fist, and
// "body" adds the head. "all" adds every tag from TAG_FIST_F through TAG_THIGH_B in enum order,
// and repeated names merge in the set.
std::set<int> tagsOf(const std::vector<std::string>& names, const std::string& where) {
  std::set<int> t;
  for (const auto& n : names) {
    if (n == "fist_f") t.insert(TAG_FIST_F);
    else if (n == "fist_b") t.insert(TAG_FIST_B);
    else if (n == "arm_f") t.insert({TAG_ARM_F, TAG_FIST_F});
    else if (n == "arm_b") t.insert({TAG_ARM_B, TAG_FIST_B});
    else if (n == "foot_f") t.insert(TAG_FOOT_F);
    else if (n == "foot_b") t.insert(TAG_FOOT_B);
    else if (n == "leg_f") t.insert({TAG_SHIN_F, TAG_FOOT_F});
    else if (n == "leg_b") t.insert({TAG_SHIN_B, TAG_FOOT_B});
    else if (n == "knee_f") t.insert({TAG_THIGH_F, TAG_SHIN_F});
    else if (n == "head") t.insert(TAG_HEAD);
    else if (n == "body") t.insert({TAG_BODY, TAG_HEAD});
    else if (n == "weapon") t.insert(TAG_WEAPON);
    else if (n == "fx") t.insert(TAG_FX);
    else if (n == "all")
      for (int k = TAG_FIST_F; k <= TAG_THIGH_B; ++k) t.insert(k);
    else throw std::runtime_error(where + ": unknown hit part '" + n + "'");
  }
  return t;
}

// An angle-like key that orders points around a centre without trigonometry.
double diamondAngle(double dx, double dy) {
  // The key runs from 0 to 4 and rises as the point turns from +x towards +y. For example, (1,0)
  // gives 0, (1,1) gives 0.5, (0,1) gives 1, (-1,1) gives 1.5, (-1,0) gives 2, (0,-1) gives 3 and
  // (1,-1) gives 3.5.
  if (dx == 0 && dy == 0) return 0;
  if (dy >= 0) return dx >= 0 ? dy / (dx + dy) : 1 - dx / (-dx + dy);
  return dx < 0 ? 2 - dy / (-dx - dy) : 3 + dx / (dx - dy);
}

// A trimmed picture, with its position relative to the feet origin and its hit points.
struct Drawn {
  std::vector<uint8_t> pixels;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<formats::CollisionCoord> hits;
};

// A drawing is either "fx:KIND" or "fx:KIND:FRAME", where the frame defaults to 0, or else a pose
// name looked up in the robot first and then in the library.
Drawn drawSprite(const RobotDesc& r, const Library& lib, const std::string& drawing, const std::set<int>& hitTags,
                 int frameId, int maxHits, int yShift, const std::string& where) {
  Canvas c(kCanvasW, kCanvasH, kOriginX, kOriginY);
  if (drawing.rfind("fx:", 0) == 0) {
    size_t colon = drawing.find(':', 3);
    std::string kind = drawing.substr(3, colon == std::string::npos ? std::string::npos : colon - 3);
    int frame = colon == std::string::npos ? 0 : std::atoi(drawing.c_str() + colon + 1);
    try {
      drawEffect(r.body, kind, frame, c);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(where + ": " + e.what());
    }
  } else {
    const Pose* pose = nullptr;
    if (auto it = r.poses.find(drawing); it != r.poses.end()) pose = &it->second;
    else if (auto jt = lib.poses.find(drawing); jt != lib.poses.end()) pose = &jt->second;
    if (!pose) throw std::runtime_error(where + ": unknown pose '" + drawing + "'");
    try {
      drawPose(r.body, *pose, c);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(where + ": " + e.what());
    }
  }
  // An empty bounding box means nothing was drawn. A box touching any canvas edge is rejected
  // because the drawing may have been cut off there.
  auto box = c.bounds();
  if (box.x1 <= box.x0) throw std::runtime_error(where + ": '" + drawing + "' draws nothing");
  if (box.x0 == 0 || box.y0 == 0 || box.x1 == c.width() || box.y1 == c.height())
    throw std::runtime_error(where + ": '" + drawing + "' does not fit the canvas");
  Drawn d;
  // The position is relative to the feet origin plus yShift, and the pixels are copied out of the
  // resolved canvas row by row.
  d.x = box.x0 - c.originX(), d.y = box.y0 - c.originY() + yShift;
  d.w = box.x1 - box.x0, d.h = box.y1 - box.y0;
  auto all = c.resolve();
  d.pixels.resize(size_t(d.w) * size_t(d.h));
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x)
      d.pixels[size_t(y) * size_t(d.w) + size_t(x)] = all[size_t(y + box.y0) * size_t(c.width()) + size_t(x + box.x0)];
  // Pictures without striking parts carry no hit points.
  if (hitTags.empty()) return d;
  // Hit points: the outline of the striking parts, evenly spaced around it.
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < c.width() && y < c.height() && c.opaque(x, y) && hitTags.count(c.tagAt(x, y)) > 0;
  };
  struct P {
    int x, y;
    double a;
  };
  std::vector<P> edge;
  double cx = 0, cy = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      if (in(x, y) && !(in(x + 1, y) && in(x - 1, y) && in(x, y + 1) && in(x, y - 1))) {
        edge.push_back({x, y, 0});
        cx += x, cy += y;
      }
  if (edge.empty()) throw std::runtime_error(where + ": '" + drawing + "' has none of the striking parts");
  cx /= double(edge.size()), cy /= double(edge.size());
  // Angles are measured around the centroid of the outline pixels. Ties are sorted by y and then
  // x, so the order, and with it the chosen points, is the same on every run.
  for (auto& p : edge) p.a = diamondAngle(p.x - cx, p.y - cy);
  std::sort(edge.begin(), edge.end(), [](const P& a, const P& b) {
    if (a.a != b.a) return a.a < b.a;
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  // Takes n points spread evenly along the sorted outline. For example, 40 outline pixels and 16
  // hits pick indices 0, 2, 5, 7, 10 and so on. If the outline is shorter than the limit, every
  // pixel is used.
  size_t n = std::min(edge.size(), size_t(std::max(1, maxHits)));
  for (size_t i = 0; i < n; ++i) {
    const P& p = edge[i * edge.size() / n];
    formats::CollisionCoord cc;
    cc.x = int16_t(p.x - c.originX());
    cc.y = int16_t(p.y - c.originY() + yShift);
    cc.frameId = uint8_t(frameId);
    d.hits.push_back(cc);
  }
  return d;
}

// Returns false for keys outside the set, and the caller keeps those keys as substitution
// variables. num() rejects an empty value or trailing characters such as "12x".
bool overrideKey(Template& t, const std::string& key, const std::string& value, const std::string& where) {
  static const std::set<std::string> keys = {"cat", "dmg", "stun", "pts", "block", "throw", "succ", "sel", "pos", "next", "footer"};
  if (!keys.count(key)) return false;
  auto num = [&]() {
    char* end = nullptr;
    long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || end != value.c_str() + value.size())
      throw std::runtime_error(where + ": '" + key + "=" + value + "' needs a whole number");
    return int(v);
  };
  if (key == "footer") t.footer = value;
  else if (key == "cat") {
    static const std::map<std::string, int> names = {{"basic", 0}, {"throw", 2}, {"low", 4}, {"mid", 5}, {"high", 6},
                                                     {"air", 7}, {"projectile", 8}, {"anim", 9}, {"victory", 11},
                                                     {"scrap", 12}, {"destruction", 13}};
    // A category may be given as a name from the table or as a number.
    auto it = names.find(value);
    t.category = it != names.end() ? it->second : num();
  } else if (key == "dmg") t.damage = num();
  else if (key == "stun") t.stun = num();
  else if (key == "pts") t.points = num();
  else if (key == "block") t.blockDamage = num();
  else if (key == "throw") t.throwDuration = num();
  else if (key == "succ") t.successor = num();
  else if (key == "sel") t.selector = num();
  else if (key == "pos") t.posConstraint = num();
  else if (key == "next") t.next = num();
  return true;
}

// Accepts only 0 to 255 and throws otherwise instead of letting the value wrap.
uint8_t byteField(int v, const char* name, const std::string& where) {
  if (v < 0 || v > 255) throw std::runtime_error(where + ": " + name + " " + std::to_string(v) + " does not fit a byte");
  return uint8_t(v);
}

}  // namespace

// Parses poses.txt and then moves.txt into one Library, once, on first use.
const Library& library() {
  static const Library lib = [] {
    Library l;
    for (const char* f : {"robots/poses.txt", "robots/moves.txt"}) parseLibrary(contentFile(f), f, l);
    return l;
  }();
  return lib;
}

const std::vector<RobotDesc>& descriptions() {
  static const std::vector<RobotDesc> all = [] {
    std::vector<RobotDesc> v;
    for (int id = 0; id < kRobotCount; ++id) {
      std::string path = robotContentPath(id);
      v.push_back(parseRobot(contentFile(path), path, &library()));
      // Each file must describe the id and name the roster gives for its slot.
      if (v.back().id != id || v.back().name != kRobotNames[id])
        throw std::runtime_error(path + ": describes robot " + std::to_string(id) + ", " + kRobotNames[id]);
    }
    // A description the roster does not list would never be built.
    for (auto path : contentPaths())
      if (path.starts_with("robots/fightr") && std::none_of(v.begin(), v.end(), [&](const RobotDesc& d) { return d.file == path; }))
        throw std::runtime_error(std::string(path) + ": not a robot of the roster");
    return v;
  }();
  return all;
}

// Content may set only entries 10 to 24. The library's sounds are applied first, so the robot's
// own entry replaces the library's for the same entry. A slot is stored as one more than its
// number.
formats::SoundTable soundTable(const RobotDesc& desc, const Library& lib) {
  formats::SoundTable t{};
  // Entries 1 … 6 and 9 are the reactions every robot's strings share (hits, fall, swing, block, servo).
  const int fixed[10] = {0, 1, 2, 3, 6, 5, 4, 0, 0, 19};
  for (int i = 0; i < 10; ++i) t[size_t(i)] = uint8_t(fixed[i]);
  const int tail[5] = {70, 71, 72, 69, 68};
  for (int i = 0; i < 5; ++i) t[size_t(25 + i)] = uint8_t(tail[i]);
  for (const auto* m : {&lib.sounds, &desc.sounds})
    for (auto [entry, slot] : *m) {
      if (entry < 10 || entry > 24) throw std::runtime_error(desc.file + ": sound entry " + std::to_string(entry) + " is not free (10 to 24)");
      if (slot < 0 || slot > 298) throw std::runtime_error(desc.file + ": sound slot " + std::to_string(slot) + " is out of range");
      t[size_t(entry)] = uint8_t(slot + 1);
    }
  return t;
}

BuiltRobot buildRobot(const RobotDesc& r, const Library& lib) {
  BuiltRobot out;
  formats::AfRaw& af = out.af;
  af.fighterId = uint16_t(r.id);
  af.execWindow = 10;
  af.endurance = r.endurance;
  af.upwardsJumpFrameLimit = 2;
  af.health = uint16_t(r.health);
  // The file keeps speeds in 1/256 pixels; hold the values it can store.
  auto fixed = [](double v) { return std::floor(v * 256 + 0.5) / 256; };
  af.forwardSpeed = fixed(r.forwardSpeed);
  af.reverseSpeed = fixed(r.reverseSpeed);
  af.jumpSpeed = fixed(r.jumpSpeed);
  af.fallSpeed = fixed(r.fallSpeed);
  af.version1 = 50;
  af.aiProjectileYThreshold = uint8_t(r.projectileY);
  af.soundTable = soundTable(r, lib);

  // The robot's own moves come first, then the moves of each set it uses whose ids it does not
  // define itself. Two sets sharing an id both get in and are caught as duplicates below.
  std::vector<const MoveDesc*> order;
  std::set<int> own;
  for (const auto& m : r.moves) order.push_back(&m), own.insert(m.id);
  for (const auto& name : r.uses) {
    auto it = lib.sets.find(name);
    if (it == lib.sets.end()) throw std::runtime_error(r.file + ": no move set '" + name + "'");
    for (const auto& m : it->second)
      if (!own.count(m.id)) order.push_back(&m);
  }
  // Sorting by id makes the build order, and so the sharing indices later, independent of file
  // order.
  std::sort(order.begin(), order.end(), [](const MoveDesc* a, const MoveDesc* b) { return a->id < b->id; });

  for (const MoveDesc* md : order) {
    // Only used to point the error location at the robot file or at moves.txt.
    bool mine = std::any_of(r.moves.begin(), r.moves.end(), [&](const MoveDesc& m) { return &m == md; });
    std::string where = (mine ? r.file : std::string("robots/moves.txt")) + ":" + std::to_string(md->line);
    if (md->id < 0 || md->id >= formats::kAfMoveSlots) throw std::runtime_error(where + ": move id " + std::to_string(md->id) + " is out of range");
    if (af.moves[size_t(md->id)]) throw std::runtime_error(where + ": move " + std::to_string(md->id) + " is defined twice");
    Template t;
    // The template is copied, so overrides from one move never change the shared template.
    if (auto it = r.templates.find(md->templ); it != r.templates.end()) t = it->second;
    else if (auto jt = lib.templates.find(md->templ); jt != lib.templates.end()) t = jt->second;
    else throw std::runtime_error(where + ": unknown template '" + md->templ + "'");
    std::map<std::string, std::string> vars;
    for (const auto& [k, v] : md->vars)
      if (!overrideKey(t, k, v, where)) vars[k] = v;
    // "id" is set after the move's variables, so it always replaces any id the move gives.
    vars["id"] = std::to_string(md->id);
    if (t.frames.empty()) throw std::runtime_error(where + ": template '" + t.name + "' has no frames");

    // Distinct (drawing, hit parts) pairs become the sprites, lettered in order of appearance.
    struct Key {
      std::string drawing, hit;
      bool operator<(const Key& o) const { return drawing != o.drawing ? drawing < o.drawing : hit < o.hit; }
    };
    // A sprite key is the substituted drawing plus its hit parts joined with commas. The same
    // drawing with different hit parts therefore becomes a separate picture.
    std::map<Key, int> letterOf;
    std::vector<std::pair<Key, std::vector<std::string>>> sprites;
    std::vector<std::string> frameTags, frameVictim;
    std::vector<int> frameLetter, frameTicks;
    for (const auto& f : t.frames) {
      std::string fw = where + " (template " + t.name + " line " + std::to_string(f.line) + ")";
      Key k{substitute(f.drawing, vars, r.vars, fw), ""};
      for (const auto& h : f.hit) k.hit += h + ",";
      auto [it, fresh] = letterOf.emplace(k, int(sprites.size()));
      if (fresh) sprites.push_back({k, f.hit});
      if (sprites.size() > 26) throw std::runtime_error(fw + ": more than 26 pictures in one move");
      frameLetter.push_back(it->second);
      frameTicks.push_back(f.ticks);
      frameTags.push_back(substitute(f.tags, vars, r.vars, fw));
      frameVictim.push_back(substitute(f.victim, vars, r.vars, fw));
    }
    int hitSprites = 0;
    for (const auto& s : sprites) hitSprites += s.second.empty() ? 0 : 1;
    // Hit points are split among pictures that have striking parts. With three such pictures, each
    // gets at most kMaxCoords / 3, capped at 16.
    int perSprite = hitSprites ? std::min(kMaxHitPointsPerSprite, int(formats::kMaxCoords) / hitSprites) : 0;

    BuiltMove bm;
    bm.id = md->id;
    formats::AfMove& m = bm.move;
    int yShift = md->id == kJumpMove ? kJumpDrop : 0;
    for (size_t i = 0; i < sprites.size(); ++i) {
      // Picture i is lettered 'A' + i, and 26 pictures at most keep this within A to Z.
      std::string sw = where + " (" + md->templ + " picture " + char('A' + i) + ")";
      Drawn d = drawSprite(r, lib, sprites[i].first.drawing, tagsOf(sprites[i].second, sw), int(i), perSprite, yShift, sw);
      formats::Sprite s;
      s.posX = int16_t(d.x), s.posY = int16_t(d.y), s.width = uint16_t(d.w), s.height = uint16_t(d.h);
      s.data = std::make_shared<const std::vector<uint8_t>>(formats::encodeSpritePixels(d.pixels, d.w, d.h));
      m.animation.sprites.push_back(std::move(s));
      for (const auto& c : d.hits) m.animation.coords.push_back(c);
      bm.drawings.push_back(sprites[i].first.drawing);
    }
    // Each frame becomes its tags, picture letter and ticks, joined by '-', for example "A8-B4".
    // The fast form drops a quarter of each frame's ticks but never goes below 1: 8 becomes 6 and
    // 3 stays 3.
    auto script = [&](bool fast) {
      std::string s;
      for (size_t i = 0; i < frameLetter.size(); ++i) {
        int ticks = fast ? std::max(1, frameTicks[i] - frameTicks[i] / 4) : frameTicks[i];
        if (i) s += '-';
        s += frameTags[i] + char('A' + frameLetter[i]) + std::to_string(ticks);
      }
      return s;
    };
    m.animation.animString = script(false);
    if (t.hyper) m.animation.extraStrings = {script(false), script(true)};

    // The reaction string: a named or literal footer, or the victim's frames played in lockstep.
    bool lockstep = std::any_of(frameVictim.begin(), frameVictim.end(), [](const std::string& v) { return !v.empty(); });
    // Each frame repeats the most recent victim picture. For victims "", X, "", Y with ticks 3, 4,
    // 5, 6, the result is X3-X4-X5-Y6.
    if (lockstep) {
      // Frames before the first victim picture show that picture already.
      std::string last = *std::find_if(frameVictim.begin(), frameVictim.end(), [](const std::string& v) { return !v.empty(); });
      for (size_t i = 0; i < frameVictim.size(); ++i) {
        if (!frameVictim[i].empty()) last = frameVictim[i];
        if (i) m.footerString += '-';
        m.footerString += last + std::to_string(frameTicks[i]);
      }
    } else if (!t.footer.empty()) {
      // A footer that names a library footer uses that footer's text; otherwise the footer is
      // taken literally, and both are substituted.
      auto it = lib.footers.find(t.footer);
      m.footerString = substitute(it != lib.footers.end() ? it->second : t.footer, vars, r.vars, where);
    }
    m.aiFlags = 0;
    m.posConstraint = uint16_t(t.posConstraint);
    m.playIfHit = byteField(t.next, "next move", where);
    m.category = byteField(t.category, "category", where);
    m.blockDamage = byteField(t.blockDamage, "block damage", where);
    m.blockStun = byteField(t.stun, "stun", where);
    m.successorId = byteField(t.successor, "successor", where);
    m.damageAmount = byteField(t.damage, "damage", where);
    m.throwDuration = byteField(t.throwDuration, "throw duration", where);
    m.extraStringSelector = byteField(t.selector, "selector", where);
    m.points = byteField(t.points, "points", where);
    m.moveString = md->input;
    // Inputs longer than 20 characters are rejected.
    if (m.moveString.size() > 20) throw std::runtime_error(where + ": the input '" + m.moveString + "' is longer than 20");
    af.moves[size_t(md->id)] = m;
    out.moves.push_back(std::move(bm));
  }

  // Pictures drawn more than once are stored once: the first keeps the pixels under a sharing
  // index, later ones are marked missing and take them when the file is read.
  std::map<std::vector<uint8_t>, int> uses;
  // The key is the encoded bytes plus width and height, low byte first, so equal bytes at
  // different sizes stay distinct.
  auto keyOf = [](const formats::Sprite& s) {
    std::vector<uint8_t> k(s.bytes().begin(), s.bytes().end());
    for (int v : {int(s.width), int(s.height)}) k.push_back(uint8_t(v)), k.push_back(uint8_t(v >> 8));
    return k;
  };
  // The first pass counts how often each picture occurs across all moves.
  for (auto& slot : af.moves)
    if (slot)
      for (auto& s : slot->animation.sprites) ++uses[keyOf(s)];
  std::map<std::vector<uint8_t>, int> indexOf;
  int next = 1;
  for (auto& slot : af.moves) {
    if (!slot) continue;
    for (auto& s : slot->animation.sprites) {
      auto k = keyOf(s);
      if (auto it = indexOf.find(k); it != indexOf.end()) {
        // The first copy of a repeated picture gets the next index from 1 to 255, and later copies
        // take that index and are marked missing. Once 255 indices are used, further repeats keep
        // their own pixels.
        s.index = uint8_t(it->second), s.missing = 1;
      } else if (uses[k] > 1 && next < 256) {
        indexOf[k] = next;
        s.index = uint8_t(next++);
      }
    }
  }
  // The sharing pass changed af.moves in place, so each BuiltMove's copy is refreshed from it.
  for (auto& bm : out.moves) bm.move = *af.moves[size_t(bm.id)];
  return out;
}

}  // namespace icx::datagen::robot
