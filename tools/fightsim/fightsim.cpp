/*
 * Runs headless fights for the command-line tool. parseArguments turns the command line into
 * Options, and run then either tries every built-in move through tryMoves or parses the script and
 * plays matches through playMatch. loadData registers the data files in an AssetStore before any
 * Fight is built on that store. During a match, ScriptPlayer turns the script's held keys into one
 * pair of actions per tick, and the match writes trace lines, event lines and a final JSON summary
 * to one stream. tryOne stages one fight per move and watches the robot's events to see which move
 * starts.
 */
#include "fightsim.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "assets/asset_store.h"
#include "datagen.h"
#include "engine/fight.h"
#include "engine/har.h"
#include "engine/pilot_table.h"
#include "formats/af.h"
#include "platform/log.h"

namespace icx::fightsim {

namespace {

// Highest robot number that tryMoves loads and walks: robots 0 through 10, eleven in all.
constexpr int kLastBuiltInRobot = 10;

// Action bits of the letters (the controller's bits).
int letterBit(char c) {
  // Each letter maps to its own bit, so parseAction can OR them together and catch a repeated
  // letter. Any other character, including lower case and '-', yields 0, which parseAction
  // rejects. P and K are bits 4 and 2, the two that ScriptPlayer treats as buttons.
  switch (c) {
    case 'U': return 8;
    case 'D': return 16;
    case 'L': return 32;
    case 'R': return 64;
    case 'P': return 4;
    case 'K': return 2;
    default: return 0;
  }
}

// Accepts only a whole decimal integer. An empty string, trailing characters such as "1x" or an
// out-of-range value give nullopt, and each caller reports the bad field in its own words.
std::optional<int64_t> parseInt(std::string_view s) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Splits on runs of spaces and tabs and never yields an empty field, so "  12<tab>UR  DLK" gives
// 12, UR and DLK. Other whitespace, such as a carriage return, stays inside a field.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// A lone '-' means no keys (0). Otherwise every character must be one of UDLRPK and may appear
// only once, so "-R" fails on its '-' and "PP" fails as naming P twice. `where` puts the script
// line in front of the message. Example: "DLK" gives 16|32|2 = 50.
int parseAction(std::string_view s, const std::string& where) {
  if (s == "-") return 0;
  int bits = 0;
  for (char c : s) {
    const int b = letterBit(c);
    if (!b) throw ScriptError(where + "'" + std::string(s) + "' is not an action (- or letters of UDLRPK)");
    if (bits & b) throw ScriptError(where + "'" + std::string(s) + "' names " + c + " twice");
    bits |= b;
  }
  return bits;
}

std::string readFile(const std::string& path) {
  // Binary mode reads the bytes unchanged, for data files and for scripts whose lines end in CR
  // LF.
  std::ifstream in(path, std::ios::binary);
  // run prints this "cannot read" message on err and returns status 1, which the missing-folder
  // test checks.
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string hex64(uint64_t v) {
  // Sixteen hex digits plus the terminating NUL. Zero padding gives every value the same width, so
  // the trace's substr(8) always keeps the low 32 bits.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The files a fight reads (all of them to try moves), from the folder or from the generated set.
void loadData(assets::AssetStore& store, const Options& o) {
  // A normal run needs only the chosen arena and the two chosen robots. tryMoves clears that list
  // and asks for every arena and every built-in robot, because each move may choose its own arena.
  std::vector<std::string> names = {"ARENA" + std::to_string(o.arena) + ".BK"};
  for (int r : o.robots) names.push_back(formats::robotFileName(r));
  if (o.tryMoves) {
    names.clear();
    for (int a = 0; a < engine::kArenaCount; ++a) names.push_back("ARENA" + std::to_string(a) + ".BK");
    for (int r = 0; r <= kLastBuiltInRobot; ++r) names.push_back(formats::robotFileName(r));
  }
  // With a folder, each named file is read from it under its bare name as the store key. The first
  // missing file throws, and the files after it are never registered.
  if (o.dataDir) {
    for (const std::string& n : names) {
      const std::string path = *o.dataDir + "/" + n;
      std::string bytes = readFile(path);
      store.registerFile(assets::Layer::BUILT_IN, n, formats::Bytes(bytes.begin(), bytes.end()));
    }
    return;
  }
  // Without a folder, every generated scene, arena and robot file is registered, whatever `names`
  // asked for.
  std::vector<datagen::DataFile> files = datagen::scenesAndArenas();
  for (auto& f : datagen::robots()) files.push_back(std::move(f));
  for (auto& f : files) store.registerFile(assets::Layer::BUILT_IN, f.name, std::move(f.bytes));
}

// Value of an action with no key held (ScriptPlayer substitutes the same 1 for 0), and the up bit,
// which equals the letter U.
constexpr int kActNeutral = 1, kActUp = 8;

const char* eventName(engine::HarEventType t) {
  // By the events' numbers: JUMP 0 … DONE 23.
  static constexpr const char* kNames[] = {
      "JUMP", "AIR_TURN", "WALK", "AIR_ATTACK_DONE", "ATTACK", "ENEMY_BLOCK", "ENEMY_BLOCK_PROJECTILE",
      "BLOCK", "BLOCK_PROJECTILE", "LAND_HIT", "LAND_HIT_PROJECTILE", "TAKE_HIT", "TAKE_HIT_PROJECTILE",
      "HAZARD_HIT", "ENEMY_HAZARD_HIT", "STUN", "ENEMY_STUN", "RECOVER", "HIT_WALL", "LAND", "DEFEAT",
      "SCRAP", "DESTRUCTION", "DONE"};
  // Indexes the table by the enum's number. Any value outside the table prints as EVENT.
  const int i = int(t);
  return i >= 0 && i < int(std::size(kNames)) ? kNames[i] : "EVENT";
}

// For the listed attack categories, a move counts as chaining-only when bit 2 of posConstraints is
// set. Every other category always counts as chaining-only, so tryMoves skips it.
bool onlyThroughChaining(const formats::MoveRecord& m) {
  switch (m.category) {
    case engine::kCatThrow:
    case engine::kCatLow:
    case engine::kCatMiddle:
    case engine::kCatHigh:
    case engine::kCatAir:
    case engine::kCatScrap:
    case engine::kCatDestruction: return (m.posConstraints & 2) != 0;
    default: return true;
  }
}

// The first move the robot starts (its ATTACK, SCRAP or DESTRUCTION event), or 0.
struct StartWatch {
  // `first` keeps the first move id recorded and is never overwritten after that. `armed` limits
  // recording to the span in which the move's input is entered.
  int first = 0;
  bool armed = false;
};

// Ticks the fight until `ready` holds (at most `limit` ticks); false when it never does.
template <class Pred>
bool tickUntil(engine::Fight& fight, Pred ready, int limit) {
  // Checks before each tick, so a condition that already holds costs no ticks. Both players send
  // neutral while waiting, and one last check after `limit` ticks decides the result.
  for (int i = 0; i < limit; ++i) {
    if (ready()) return true;
    fight.tick({kActNeutral, kActNeutral});
  }
  return ready();
}

// One move of one robot: builds the situation, enters the move's actions one per tick, and says what
// started ("" when the move itself did).
std::string tryOne(assets::AssetStore& store, int robot, const formats::MoveRecord& move, std::string& situation) {
  engine::FightSetup setup;
  // Bits 3 to 7 of posConstraintsFull each allow one arena, and the loop takes the lowest bit set.
  // For example, 48 (32|16) first matches 8<<1 and picks arena 1. With no bit set, the setup keeps
  // its default arena.
  const int arenaBits = move.posConstraintsFull & 248;
  for (int a = 0; a < engine::kArenaCount; ++a)
    if (arenaBits & (8 << a)) {
      setup.arena = a;
      break;
    }
  // Both sides use the same robot, with classic pilots 0 and 1.
  setup.robots = {robot, robot};
  setup.pilots = {engine::classicPilot(0), engine::classicPilot(1)};
  // Either flag sets wayDown for player 1 only, which the situation label reports as the lower
  // level being open.
  const bool lower = (move.posConstraintsFull & 8192) || (move.posConstraints & 64);
  setup.wayDown = {lower, false};
  setup.freePlay = true;
  engine::Fight fight(store, setup);
  engine::World& world = fight.world();
  engine::GameObject& me = fight.robot(0);
  engine::GameObject& enemy = fight.robot(1);
  // Finishing moves need a decided match. The hooks make player 1 (index 0) the winner and choose
  // finish 2 when the destruction flag is set and 1 otherwise, so the staged fight reads as won
  // with the matching kind of finish.
  const bool finisher = move.category == engine::kCatScrap || move.category == engine::kCatDestruction ||
                        (move.posConstraintsFull & 16384);
  if (finisher) {
    world.hooks.matchWinner = [] { return 0; };
    const bool destruction = move.posConstraintsFull & 16384;
    world.hooks.matchFinish = [destruction] { return destruction ? 2 : 1; };
  }

  situation = "standing";
  // Defaults: the robot stands at x 110 and the enemy 100 further right, both on the ground.
  double meX = 110;
  double gap = 100;
  if (move.category == engine::kCatThrow) {
    // The throw's range comes from successorId, or from the next move's successorId when that move
    // is also a throw. The range is scaled by the throwRange percentage and capped at 30. Example:
    // range 50 with throwRange 40 gives min(30, 20) = 20, and range 0 uses 30.
    int range = move.successorId;
    const formats::MoveRecord* next = move.nextMove ? me.har->afData->move(move.nextMove) : nullptr;
    if (next && next->category == engine::kCatThrow) range = next->successorId;
    gap = range ? std::min(30.0, range * world.matchSettings.throwRange / 100.0) : 30;
    situation = "enemy in throw range";
  }
  // Bit 0 of posConstraints asks for wall contact: the robot starts at x 20, and the label grows
  // to say so.
  if (move.posConstraints & 1) {
    meX = 20;
    situation = situation == "standing" ? "at a wall" : situation + " at a wall";
  }
  me.setPos(meX, engine::kGroundY);
  enemy.setPos(meX + gap, engine::kGroundY);
  if (arenaBits) situation += " in arena " + std::to_string(setup.arena);
  if (lower) situation += " with the lower level open";
  fight.tick({kActNeutral, kActNeutral});  // settle: facing, wall contact

  bool ready = true;
  // Air moves get one tick of up, then six neutral ticks, after which the robot must be both in
  // its jump and off the ground. Otherwise the move is reported as unreachable.
  if (move.category == engine::kCatAir) {
    situation = "in a jump";
    fight.tick({kActUp, kActNeutral});
    for (int i = 0; i < 6; ++i) fight.tick({kActNeutral, kActNeutral});
    ready = engine::harInJump(me) && me.isAirborne();
  } else if (move.category == engine::kCatScrap || move.category == engine::kCatDestruction) {
    // Scrap and destruction moves start from a victory pose set directly on the robot. A scrap
    // then waits up to 400 ticks for a frame flagged JF.
    me.har->state = engine::STATE_VICTORY;
    engine::harSetMove(me, engine::kMoveVictory, false);
    situation = "decided match, victory pose";
    if (move.category == engine::kCatScrap) {
      ready = tickUntil(fight, [&] { return me.frameIsSet(formats::JF); }, 400);
    } else {
      // The destruction follows a scrap: the robot's first scrap move starts it.
      const formats::MoveRecord* scrap = nullptr;
      // Searches ids kMoveFirstAttack through 69, the same span tryMoves walks, for the first
      // scrap move. If there is none, `ready` stays false.
      for (int id = engine::kMoveFirstAttack; id <= 69 && !scrap; ++id) {
        const auto* m = me.har->afData->move(id);
        if (m && m->category == engine::kCatScrap) scrap = m;
      }
      situation = "decided match, scrap";
      if (scrap) {
        // Puts the robot straight into that scrap, marked as executing, and then waits up to 400
        // ticks for a frame flagged JF2.
        me.har->state = engine::STATE_SCRAP;
        engine::harSetMove(me, scrap->id, false);
        me.har->executingMove = 1;
      }
      ready = scrap && tickUntil(fight, [&] { return me.frameIsSet(formats::JF2); }, 400);
    }
  }
  // Returns before any input is entered, with the situation label already filled in.
  if (!ready) return "its situation could not be reached";

  StartWatch watch;
  // The hook is added only after staging, so events from the setup ticks are not recorded. It
  // captures `watch` by reference and is popped at the end, while `watch` is still alive.
  me.har->hooks.push_back([&watch](const engine::HarEvent& e) {
    if (watch.armed && !watch.first && e.move) watch.first = e.move->id;
  });
  watch.armed = true;
  // sequenceFor turns the move string into one action per tick for the robot's current facing. The
  // loop stops on the first tick in which any move starts, so the later actions cannot start a
  // second move.
  for (int action : engine::sequenceFor(move.moveString, me.direction)) {
    fight.tick({action, kActNeutral});
    if (watch.first) break;
  }
  watch.armed = false;
  me.har->hooks.pop_back();
  // An empty string means the move started. Any other started id, or none at all, becomes the
  // failure text that tryMoves appends.
  if (watch.first == move.id) return "";
  return watch.first ? "move " + std::to_string(watch.first) + " started instead" : "nothing started";
}

// One match from the script; `out` gets its trace, events and summary (null: played silently).
void playMatch(assets::AssetStore& store, const Options& o, std::vector<ScriptLine> script, std::ostream* sink) {
  // A null sink still plays the whole match, writing into a throwaway stream. Trace and event
  // lines are built only when a real sink is given.
  std::ostringstream discard;
  std::ostream& out = sink ? *sink : discard;
  const bool trace = sink && o.trace, events = sink && o.events;
  engine::FightSetup setup;
  setup.arena = o.arena;
  setup.robots = o.robots;
  setup.pilots = {engine::classicPilot(o.pilots[0]), engine::classicPilot(o.pilots[1])};
  setup.seed = o.seed;
  setup.rules = o.rules;
  setup.tournament = o.tournament;
  setup.human = {!o.computer[0], !o.computer[1]};
  setup.onePlayer = setup.human[0] && !setup.human[1];
  // The setup holds only pointers to these scores, so they are declared before the Fight that uses
  // them and outlive it.
  std::array<engine::Score, 2> scores;
  for (engine::Score& sc : scores) {
    sc.setTournamentMode(o.tournament);
    sc.setDifficulty(o.difficulty);
  }
  setup.scores = {&scores[0], &scores[1]};
  engine::Fight fight(store, setup);
  // The hooks capture `now` and `line` by reference, so events print the tick being played and
  // reuse one buffer.
  int64_t now = 0;
  std::string line;
  if (events) {
    fight.hooks.event = [&](const engine::HarEvent& e) {
      // Format: the tick, the event name and the player counted from 1, then the optional move id,
      // hazard info, direction and wall side, as in "<tick> TAKE_HIT p2 move <id>".
      line.assign(std::to_string(now)).append(" ").append(eventName(e.type)).append(" p");
      line.append(std::to_string(e.playerId + 1));
      if (e.move) line.append(" move ").append(std::to_string(e.move->id));
      if (e.type == engine::HarEventType::HAZARD_HIT || e.type == engine::HarEventType::ENEMY_HAZARD_HIT)
        line.append(" hazard ").append(std::to_string(e.info));
      if (e.direction) line.append(" direction ").append(std::to_string(e.direction));
      if (e.type == engine::HarEventType::HIT_WALL) line.append(e.wall ? " right" : " left");
      out << line << "\n";
    };
    // Round and winner are printed counted from 1.
    fight.hooks.roundOver = [&](int round, int winner, bool decided) {
      out << now << " ROUND_END round " << round + 1 << " winner p" << winner + 1
          << (decided ? " match decided" : "") << "\n";
    };
  }
  // Each tick gets exactly one at() call, in increasing order, which ScriptPlayer's press
  // detection depends on.
  ScriptPlayer player(std::move(script));
  // Stops at the tick limit or as soon as the fight ends. Afterwards `now` holds the number of
  // ticks played.
  for (; now < o.ticks && !fight.ended(); ++now) {
    fight.tick(player.at(now));
    const bool last = now + 1 == o.ticks || fight.ended();
    // Prints a line every traceEvery ticks counted from 1, plus the last tick. With traceEvery 100
    // and 210 ticks, that is ticks 99, 199 and 209.
    if (trace && ((now + 1) % o.traceEvery == 0 || last)) {
      line.assign(std::to_string(now)).append(" ").append(hex64(fight.checksum()));
      // With --fields, each checksum part follows as name=value, keeping only its low 32 bits (the
      // last 8 of 16 hex digits).
      if (o.fields)
        for (const engine::ChecksumPart& part : fight.checksumParts())
          line.append(" ").append(part.name).append("=").append(hex64(part.value).substr(8));
      out << line << "\n";
    }
  }
  // The loop has already advanced `now` past the final tick, hence now - 1.
  if (events && fight.ended()) out << now - 1 << " MATCH_END winner p" << fight.winner() + 1 << "\n";
  fight.abandon();  // undecided when the ticks ran out first
  // Records each robot's end state: position, state, animation, health and endurance.
  nlohmann::ordered_json robots = nlohmann::ordered_json::array();
  for (int p = 0; p < 2; ++p) {
    const engine::GameObject& r = fight.robot(p);
    robots.push_back({{"x", r.posX},
                      {"y", r.posY},
                      {"state", r.har->state},
                      {"anim", r.animationId()},
                      {"health", r.har->health},
                      {"endurance", r.har->endurance}});
  }
  const engine::FightStats& fs = fight.stats;
  nlohmann::ordered_json stats = {{"winner", fs.winner},
                                  {"finish", fs.finish},
                                  {"hitsLanded", fs.hitsLanded},
                                  {"totalAttacks", fs.totalAttacks},
                                  {"averageDamage", fs.averageDamage},
                                  {"hitMissRatio", fs.hitMissRatio},
                                  {"arena", fs.arena},
                                  {"plugText", fs.plugText},
                                  {"sold", fs.sold},
                                  {"winnings", fs.winnings},
                                  {"bonuses", fs.bonuses},
                                  {"repairCost", fs.repairCost},
                                  {"profit", fs.profit},
                                  {"hp", fs.hp},
                                  {"maxHp", fs.maxHp},
                                  {"challenger", fs.challenger ? nlohmann::ordered_json(*fs.challenger) : nullptr}};
  // `winner` is fight.winner() plus 1, so an undecided match reports 0 while fightStats keeps -1.
  // The whole summary is one JSON line, always the last line of output.
  nlohmann::ordered_json summary = {{"ticks", now},
                                    {"checksum", hex64(fight.checksum())},
                                    {"robots", std::move(robots)},
                                    {"winner", fight.winner() + 1},
                                    {"roundsWon", {scores[0].rounds, scores[1].rounds}},
                                    {"scores", {scores[0].score, scores[1].score}},
                                    {"fightStats", std::move(stats)}};
  out << summary.dump() << "\n";
}

}  // namespace

// Always loads every arena and every built-in robot, whatever `o` asks for. For each robot it
// tries move ids kMoveFirstAttack through 69 whose string starts with P or K, and each try builds
// its own Fight on the shared store.
TryMovesResult tryMoves(const Options& o) {
  platform::StderrLogger logger;
  assets::AssetStore store(logger);
  Options all = o;
  all.tryMoves = true;
  loadData(store, all);
  TryMovesResult result;
  for (int robot = 0; robot <= kLastBuiltInRobot; ++robot) {
    const formats::AfFile af = store.loadAfFile(robot);
    for (int id = engine::kMoveFirstAttack; id <= 69; ++id) {
      const formats::MoveRecord* m = af.move(id);
      // Ids with no move, moves with no string, and strings that start with anything but P or K
      // are not counted at all, not even as skipped.
      if (!m || m->moveString.empty() || (m->moveString[0] != 'P' && m->moveString[0] != 'K')) continue;
      const std::string name =
          "robot " + std::to_string(robot) + " move " + std::to_string(id) + " \"" + m->moveString + "\"";
      if (onlyThroughChaining(*m)) {
        result.skipped.push_back(name + ": skipped (only through chaining)");
        continue;
      }
      ++result.tried;
      std::string situation;
      // tryOne fills `situation` even when it fails, so the failure line says what was staged.
      const std::string outcome = tryOne(store, robot, *m, situation);
      if (outcome.empty()) ++result.started;
      else result.failures.push_back(name + " (" + situation + "): " + outcome);
    }
  }
  return result;
}

// Splits the text on LF, cuts everything from '#', then drops one trailing CR, so "0 - R   # walk"
// followed by CR reads as 0 - R. Blank and comment-only lines still count toward line numbers.
// Every other line needs exactly three fields, with a tick of 0 or more that is greater than the
// previous line's tick.
std::vector<ScriptLine> parseScript(std::string_view text) {
  std::vector<ScriptLine> out;
  int lineNo = 0;
  size_t pos = 0;
  // `<=` lets a last line without a newline be read. Reaching the end of the text breaks the loop,
  // so `pos` never runs past the size.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto f = fields(line);
    if (f.empty()) {
      // An empty final segment, from text that ends in a newline or from empty text, ends parsing
      // without adding a line.
      if (end == text.size()) break;
      continue;
    }
    const std::string where = "script line " + std::to_string(lineNo) + ": ";
    if (f.size() != 3)
      throw ScriptError(where + "expected TICK P1 P2, found " + std::to_string(f.size()) + " field" +
                        (f.size() == 1 ? "" : "s"));
    const auto tick = parseInt(f[0]);
    if (!tick || *tick < 0) throw ScriptError(where + "'" + std::string(f[0]) + "' is not a tick (0 or more)");
    if (!out.empty() && *tick <= out.back().tick)
      throw ScriptError(where + "tick " + std::to_string(*tick) + " does not come after tick " +
                        std::to_string(out.back().tick));
    out.push_back({*tick, {parseAction(f[1], where), parseAction(f[2], where)}});
    if (end == text.size()) break;
  }
  return out;
}

std::array<int, 2> ScriptPlayer::at(int64_t tick) {
  // P (4) and K (2) act as buttons, so only the tick they are pressed on passes them.
  constexpr int kButtons = 2 | 4;
  while (next_ < lines_.size() && lines_[next_].tick <= tick) held_ = lines_[next_++].actions;
  std::array<int, 2> out{};
  for (size_t p = 0; p < 2; ++p) {
    // A button passes only when it is held now and was not held at the previous call, while
    // direction bits pass for as long as they are held. Example: "5 DP" then "7 P" keeps P held,
    // so tick 7 yields no P and, with no direction left, becomes 1.
    const int pressed = held_[p] & kButtons & ~heldBefore_[p];
    out[p] = (held_[p] & ~kButtons) | pressed;
    if (out[p] == 0) out[p] = 1;
  }
  // Updated on every call, so skipping or repeating ticks would change which presses count.
  heldBefore_ = held_;
  return out;
}

Options parseArguments(const std::vector<std::string>& args) {
  Options o;
  // Consumes the flag's value by advancing `i`. A missing value, or one outside [lo, hi], throws
  // with the flag's name and its range.
  auto number = [&](size_t& i, int64_t lo, int64_t hi) {
    const std::string& name = args[i];
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
    const auto v = parseInt(args[++i]);
    if (!v || *v < lo || *v > hi)
      throw std::invalid_argument(name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return *v;
  };
  auto text = [&](size_t& i) {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  // One of `names`: its index.
  auto choice = [&](size_t& i, std::initializer_list<const char*> names) {
    const std::string& name = args[i];
    const std::string v = text(i);
    std::string list;
    int n = 0;
    for (const char* c : names) {
      if (v == c) return n;
      // Builds the list for the message with commas between names and "or" before the last, as in
      // "none, kicks, punches or both".
      if (n > 0) list += n + 1 == int(names.size()) ? " or " : ", ";
      list += c;
      ++n;
    }
    throw std::invalid_argument(name + " takes " + list);
  };
  // A later flag overwrites an earlier one, and any unknown argument throws.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--arena") o.arena = int(number(i, 0, engine::kArenaCount - 1));
    else if (a == "--h1") o.robots[0] = int(number(i, 0, 10));
    else if (a == "--h2") o.robots[1] = int(number(i, 0, 10));
    else if (a == "--p1") o.pilots[0] = int(number(i, 0, int(engine::kPilotTable.size()) - 1));
    else if (a == "--p2") o.pilots[1] = int(number(i, 0, int(engine::kPilotTable.size()) - 1));
    else if (a == "--seed") o.seed = uint32_t(number(i, 0, 4294967295LL));
    else if (a == "--ticks") o.ticks = number(i, 0, 100000000);
    else if (a == "--script") o.scriptFile = text(i);
    else if (a == "--data") o.dataDir = text(i);
    else if (a == "--trace") o.trace = true;
    else if (a == "--trace-every") o.traceEvery = number(i, 1, 100000000);
    else if (a == "--fields") o.fields = true;
    else if (a == "--matches") o.matches = number(i, 1, 1000000);
    else if (a == "--events") o.events = true;
    else if (a == "--rounds") {
      // Only odd counts are accepted, stored as n/2: 1, 3, 5 and 7 become 0, 1, 2 and 3, so
      // --rounds 5 gives rules.rounds 2.
      const int64_t n = number(i, 1, 7);
      if (n % 2 == 0) throw std::invalid_argument("--rounds takes 1, 3, 5 or 7");
      o.rules.rounds = int(n / 2);
    }
    else if (a == "--hazards") o.rules.hazards = choice(i, {"off", "on"}) == 1;
    else if (a == "--throw-range") o.rules.throwRange = int(number(i, 0, 1000));
    else if (a == "--jump-height") o.rules.jumpHeight = int(number(i, 0, 1000));
    else if (a == "--hit-pause") o.rules.hitPause = int(number(i, 0, 100));
    else if (a == "--block-damage") o.rules.blockDamage = int(number(i, 0, 100));
    else if (a == "--vitality") o.rules.vitality = int(number(i, 1, 1000));
    else if (a == "--knock-down")
      o.rules.knockDown = engine::KnockDown(choice(i, {"none", "kicks", "punches", "both"}));
    else if (a == "--rehit") o.rules.rehit = choice(i, {"off", "on"}) == 1;
    else if (a == "--defensive-throws") o.rules.defensiveThrows = choice(i, {"off", "on"}) == 1;
    else if (a == "--power1") o.rules.power1 = int(number(i, 0, 8));
    else if (a == "--power2") o.rules.power2 = int(number(i, 0, 8));
    else if (a == "--fight-mode") o.rules.fightMode = choice(i, {"normal", "hyper"});
    else if (a == "--tournament") o.tournament = true;
    else if (a == "--cpu") o.computer[size_t(number(i, 1, 2) - 1)] = true;
    else if (a == "--difficulty") o.difficulty = int(number(i, 0, 6));
    else if (a == "--try-moves") o.tryMoves = true;
    else throw std::invalid_argument("unknown argument " + a);
  }
  return o;
}

int run(const Options& o, std::ostream& out, std::ostream& err) {
  // Exits 0 only when every tried move started. The skipped lines and then the failure lines go to
  // out before the count.
  if (o.tryMoves) {
    try {
      const TryMovesResult r = tryMoves(o);
      for (const std::string& line : r.skipped) out << line << "\n";
      for (const std::string& line : r.failures) out << line << "\n";
      out << r.started << " of " << r.tried << " moves start from their own input\n";
      return r.started == r.tried ? 0 : 1;
    } catch (const std::exception& e) {
      // Flushes out first so that output already written is emitted before the error goes to err.
      out.flush();
      err << "fightsim: " << e.what() << "\n";
      return 1;
    }
  }
  std::vector<ScriptLine> script;
  try {
    // The script is checked before any data loads. A ScriptError prints alone on out with status
    // 2, and a file that cannot be read goes to err with status 1.
    if (o.scriptFile) script = parseScript(readFile(*o.scriptFile));
  } catch (const ScriptError& e) {
    out << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "fightsim: " << e.what() << "\n";
    return 1;
  }
  try {
    platform::StderrLogger logger;
    assets::AssetStore store(logger);
    loadData(store, o);
    // Repeated matches (a benchmark's) play silently; the last one reports.
    for (int64_t m = 1; m < o.matches; ++m) playMatch(store, o, script, nullptr);
    // The last match takes the script by move and is the only one that writes to `out`.
    playMatch(store, o, std::move(script), &out);
    return 0;
  } catch (const std::exception& e) {
    out.flush();
    err << "fightsim: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace icx::fightsim
