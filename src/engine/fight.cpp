/*
 * Runs one match between two robots on top of a World. The constructor loads the arena and robot
 * files, creates and places both robots, installs event hooks and builds the round markers. Each
 * tick takes a position snapshot and spends any hit pause. It then pushes the robots apart and
 * steps the round state machine (start, fighting, over) before the robots act and the world ticks.
 * Robot events reach onEvent, which updates statistics and scores and calls roundEnd on a defeat.
 * roundOverTick then shows the win or lose banner and, after the end delay, calls nextRound or
 * matchEnd. Free play skips the state machine, the scoring and the markers.
 */
#include "engine/fight.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/numeric.h"
#include "engine/hits.h"
#include "engine/spawn.h"

namespace icx::engine {

namespace {

// Builds the arena's file name from its number: arena 2 gives "ARENA2.BK".
std::string arenaFile(int arena) { return "ARENA" + std::to_string(arena) + ".BK"; }

constexpr int kFightBannerDelay = 10;  // after the round banner ends
constexpr int kHeldStateTicks = 50;    // the round end waits here while a finisher or a text runs
constexpr int kFinisherFlag = 64;      // posConstraints: a fire-and-ice move
// nextRound removes these groups. The robots and the round markers belong to none of them, so they
// stay across rounds.
constexpr int kGroupsClearedEachRound = kGroupScrap | kGroupProjectile | kGroupHazard | kGroupBanner;
// Banners and markers of the arena's file.
constexpr int kBannerRound = 6, kBannerRoundNumber = 7, kBannerLose = 8, kBannerWin = 9, kBannerFight = 10,
              kBannerReady = 11, kRoundMarker = 27;
// Sprite indices inside the round marker animation.
constexpr int kMarkerLit = 0, kMarkerUnlit = 1;
// The hazard of the fire-pit arena that the arena itself steers.
constexpr const char* kFirePitGlobe = "Z3-mx+160my+100m15mp10Z1-Z300";

// A robot knocked out and lying still: in its defeat animation, on the ground, not moving.
bool liesStill(const GameObject& r) {
  // The har check comes first because only robots have a state to test.
  return r.har && r.har->state == STATE_DEFEAT && !r.isAirborne() && r.velX == 0 && r.velY == 0;
}

bool onGround(const GameObject& r) { return !r.isAirborne(); }

}  // namespace

// core::shiftLeft takes the count modulo 32 and drops bits that leave the top. Pilot 0 gives 2,
// pilot 3 gives 16, and pilot 31 gives 0. When the result is 0, the bit falls back to 1 if the
// winner is player 2, and to 0 otherwise.
int beatenOpponentBit(int loserPilotId, int winner) {
  const int bit = core::shiftLeft(2, loserPilotId);
  return bit != 0 ? bit : winner == 1 ? 1 : 0;
}

// Average damage is the health the opponent lost divided by this player's landed hits, rounded
// through float. For example, 250 max, 100 left and 4 hits give 37.5. The hit ratio is truncated,
// so 3 hits of 7 attacks give 42. A zero counter leaves the matching field unchanged instead of
// dividing by zero.
void finishFightStats(FightStats& stats, const std::array<int, 2>& healthMax, const std::array<int, 2>& health) {
  for (size_t p = 0; p < 2; ++p) {
    const size_t o = 1 - p;
    if (stats.hitsLanded[p] > 0)
      stats.averageDamage[p] = double(float(double(healthMax[o] - health[o]) / stats.hitsLanded[p]));
    if (stats.totalAttacks[p] > 0)
      stats.hitMissRatio[p] = core::jsTrunc(100.0 * stats.hitsLanded[p] / stats.totalAttacks[p]);
  }
}

Fight::Fight(assets::AssetStore& assets, const FightSetup& setup) : world_(assets, setup.seed), setup_(setup) {
  // The range is checked before any file is loaded. Load errors are rethrown with the file name in
  // front.
  if (setup.arena < 0 || setup.arena >= kArenaCount)
    throw std::runtime_error("arena " + std::to_string(setup.arena) + " does not exist (0 to 4)");
  const std::string bkName = arenaFile(setup.arena);
  try {
    bk_ = std::make_unique<formats::BkFile>(assets.loadBkFile(bkName));
  } catch (const std::exception& e) {
    throw std::runtime_error(bkName + ": " + e.what());
  }
  world_.bk = bk_.get();
  world_.matchSettings = setup.rules;
  world_.arenaBase = setup.arena;
  world_.sceneId = kFirstArenaScene + setup.arena;
  stats.arena = setup.arena;
  for (size_t p = 0; p < 2; ++p) {
    // Uses the caller's Score objects when they are given, so points carry between fights.
    // Otherwise the Fight's own copies are used.
    scores_[p] = setup.scores[p] ? setup.scores[p] : &ownScores_[p];
    scores_[p]->human = setup.human[p];
  }
  // A tournament match has one round.
  rounds_ = setup.tournament ? 1 : 1 + 2 * std::clamp(setup.rules.rounds, 0, 3);

  for (int p = 0; p < 2; ++p) {
    const int robotId = setup.robots[size_t(p)];
    const std::string afName = formats::robotFileName(robotId);
    formats::AfFile af;
    try {
      af = assets.loadAfFile(robotId);
    } catch (const std::exception& e) {
      throw std::runtime_error(afName + ": " + e.what());
    }
    // Same start positions as placeRobots: x 110 facing right, x 210 facing left.
    auto obj = std::make_unique<GameObject>(world_, p == 0 ? 110 : 210, kGroundY);
    HarSetup hs;
    hs.direction = p == 0 ? 1 : -1;
    hs.robotId = robotId;
    hs.pilot = setup.pilots[size_t(p)];
    hs.playerId = p;
    hs.tournament = setup.tournament;
    hs.wayDown = setup.wayDown[size_t(p)];
    harCreate(*obj, af, hs);
    GameObject* raw = obj.get();
    world_.addObject(std::move(obj), 1);
    // The ids are recorded so the next loop can point each robot at its enemy, and so
    // checksumParts can tell the robots apart.
    world_.robotIds[size_t(p)] = raw->id();
  }
  for (int p = 0; p < 2; ++p) {
    GameObject& r = robot(p);
    r.animationState.enemyObjId = world_.robotIds[size_t(1 - p)];
    // The fight scene's wall slam, here so that the simulator and the scene share it.
    r.har->hooks.push_back([&r](const HarEvent& e) {
      if (e.type == HarEventType::HIT_WALL) wallSlam(r, e.wall);
    });
  }
  placeRobots();
  // Free play stops here: no scoring hooks, no world hooks, no score resets and no markers.
  if (setup.freePlay) return;

  // These hooks capture this and forward every robot event to onEvent.
  for (int p = 0; p < 2; ++p) robot(p).har->hooks.push_back([this](const HarEvent& e) { onEvent(e); });
  world_.hooks.roundStarted = [this] { return state_ != kRoundStart; };
  world_.hooks.matchWinner = [this] { return winner(); };
  world_.hooks.matchFinish = [this] { return stats.finish; };
  // A new match: player 2's points start from 0, player 1's only in a tournament (a one-player
  // game carries them from fight to fight).
  for (int p = 0; p < 2; ++p) {
    // reset is passed true for player 2, and for player 1 only in a tournament.
    score(p).reset(p == 1 || setup.tournament);
    score(p).setTournamentMode(setup.tournament);
  }
  // One marker per round needed to win (at most four) beside each health bar; a tournament shows
  // the pilots' photos instead.
  for (int p = 0; p < 2 && !setup.tournament; ++p)
    for (int n = 0; n < std::min(4, roundsToWin()); ++n) {
      // Player 1's markers run right from x 113 in steps of 10. Player 2's run left from x 207.
      auto m = makeSceneObject(world_, *bk_, kRoundMarker, p == 0 ? 113 + 10 * n : 207 - 10 * n, 9);
      // When the arena file has no marker animation, that row stays empty.
      if (!m) break;
      m->hudLayer = true;
      m->setRepeat(true);
      m->playbackTick();
      m->selectSprite(kMarkerUnlit);
      m->spriteOverride = true;
      GameObject* raw = m.get();
      world_.addObject(std::move(m), 2, false, true);
      markers_[size_t(p)][size_t(n)] = raw->id();
    }
}

void Fight::placeRobots() {
  for (int p = 0; p < 2; ++p) {
    GameObject& r = robot(p);
    harReset(r);
    r.setPos(p == 0 ? 110 : 210, kGroundY);
    r.direction = p == 0 ? 1 : -1;
    r.setVel(0, 0);
  }
}

void Fight::announce(const std::string& name) {
  if (hooks.announce) hooks.announce(name);
}

GameObject* Fight::addBanner(int animId) {
  auto b = makeSceneObject(world_, *bk_, animId);
  if (!b) return nullptr;
  b->group = kGroupBanner;
  b->hudLayer = true;
  b->hasSoundTable = false;  // the announcer speaks, not the arena's samples
  b->setRepeat(false);
  GameObject* raw = b.get();
  world_.addObject(std::move(b), 2);
  return raw;
}

void Fight::abandon() {
  if (!over_) stats.winner = -1;
}

// ------------------------------------------------------------------------------------------ ticks

void Fight::tick(const std::array<int, 2>& actions) {
  // An ended match ignores ticks entirely, including the position snapshot.
  if (ended_) return;
  world_.snapshotPositions();
  // Hit pause freezes the whole frame. The snapshot is still taken first, so drawing sees the
  // frozen positions.
  if (world_.hitPauseTicks > 0) {
    --world_.hitPauseTicks;
    return;
  }
  pushPlayers(world_);
  if (!setup_.freePlay) {
    stateTicks_ += 1;
    // roundEnd sets runsToScore_. The winner's round score is settled once, on the next tick, and
    // the field is then cleared to -1.
    if (runsToScore_ >= 0) {
      score(runsToScore_).endRound(robot(runsToScore_).px());
      runsToScore_ = -1;
    }
    for (int p = 0; p < 2; ++p) {
      GameObject& r = robot(p);
      score(p).setPos(r.px(), r.py(), r.direction);
      score(p).tick();
    }
    // Countdown set to kFightBannerDelay once the round banner finishes. It reaches 0 ten ticks
    // later, spawns the FIGHT banner, and is set to -1 so it fires only once.
    if (fightBannerIn_ > 0 && --fightBannerIn_ == 0) {
      fightBannerIn_ = -1;
      addBanner(kBannerFight);
      announce("fight");
    }
    if (state_ == kRoundStart) roundStartTick();
    else if (state_ == kRoundFighting && world_.matchSettings.hazards) spawnHazards();
    else if (state_ == kRoundOver) roundOverTick();
    // roundOverTick may call matchEnd. When it does, the robots must not act on the same tick.
    if (ended_) return;
  }
  for (int p = 0; p < 2; ++p)
    if (GameObject* r = world_.robot(p)) harAct(*r, actions[size_t(p)]);
  world_.tickObjects();
  world_.collectGarbage();
}

void Fight::roundStartTick() {
  // The banner appears at kReadyDelay. Fighting starts 60 ticks later whether or not the banner
  // has finished.
  if (stateTicks_ == kReadyDelay) {
    // The round banner: READY for a one-round match, else ROUND and the round's number.
    GameObject* first = nullptr;
    if (rounds_ == 1) {
      first = addBanner(kBannerReady);
      announce("ready");
    } else {
      first = addBanner(kBannerRound);
      if (GameObject* n = addBanner(kBannerRoundNumber)) {
        // round_ counts from 0 and selects the number sprite directly.
        n->selectSprite(round_);
        n->spriteOverride = true;
      }
      // The last round is announced as "final". Other rounds count from 1, so round_ 0 gives
      // "round1".
      announce(round_ == rounds_ - 1 ? "final" : "round" + std::to_string(round_ + 1));
    }
    // Without a round banner in the file, the FIGHT countdown starts immediately.
    if (first) first->onFinish = [this](GameObject&) { fightBannerIn_ = kFightBannerDelay; };
    else fightBannerIn_ = kFightBannerDelay;
  }
  if (stateTicks_ == kReadyDelay + 60) {
    state_ = kRoundFighting;
    stateTicks_ = 0;
  }
}

void Fight::roundOverTick() {
  GameObject* lying = nullptr;
  GameObject* standing = nullptr;
  // If both robots lie still, robot 2 is taken as the one lying and robot 1 as the one standing.
  for (int p = 0; p < 2; ++p)
    if (liesStill(robot(p))) {
      lying = &robot(p);
      standing = &robot(1 - p);
    }
  // The winner turns to the loser and strikes its victory pose.
  if (lying && standing->har && onGround(*standing) &&
      (standing->har->state == STATE_DONE || standing->har->state == STATE_VICTORY) &&
      standing->animationId() != kMoveVictory) {
    harFaceEnemy(*standing, *lying);
    harSetMove(*standing, kMoveVictory, false);
  }
  // Recomputed every tick: a finisher frame, a score text still on screen, or a walk in progress
  // holds the round end.
  finishing_ = false;
  for (int p = 0; p < 2; ++p) {
    const GameObject& r = robot(p);
    if (r.frameIsSet(formats::BE) || score(p).onscreen() || r.har->walkDestination >= 0) finishing_ = true;
  }
  // winState_ is 1 for a loss shown to the human, 2 for a win, and becomes 3 once the banner ends
  // or is missing. Setting it to 0 here makes this block run once per round.
  if ((winState_ == 1 || winState_ == 2) && lying) {
    const bool win = winState_ == 2;
    winState_ = 0;
    bannerStarted_ = true;
    if (GameObject* b = addBanner(win ? kBannerWin : kBannerLose)) {
      b->onFinish = [this](GameObject&) { winState_ = 3; };
    } else {
      winState_ = 3;  // no banner in the file: nothing to wait for
    }
    if (setup_.onePlayer) announce(win ? "youwin" : "youlose");
    else announce("win-" + std::to_string(robot(roundWinner_).har->id));
  }
  // Once the loser lies still, a finisher or a score text on its way holds the end, also while the
  // win banner still runs: a banner longer than the end delay must not cut a bonus short.
  if (bannerStarted_ && finishing_) stateTicks_ = std::min(stateTicks_, kHeldStateTicks);
  // The screenshot hook fires exactly once, at kEndDelay. The round then closes 30 ticks later.
  if (stateTicks_ == kEndDelay && world_.hooks.koScreenshot) world_.hooks.koScreenshot();
  if (stateTicks_ >= kEndDelay + 30) {
    if (over_) matchEnd();
    else nextRound();
  }
}

// Called every fighting tick. Each arena entry with a probability above 1 rolls, and spawns when
// the roll comes out as exactly 1. Every draw advances world_.rand, which the checksum covers, so
// the order of draws must stay fixed.
void Fight::spawnHazards() {
  for (const auto& [id, info] : bk_->infos) {
    // Id 0 is the entry that noGlobes turns off.
    if (info.probability <= 1 || (id == 0 && setup_.noGlobes)) continue;
    const uint32_t roll = setup_.modArena ? (world_.rand.intmax() >> 8) % info.probability
                                          : world_.rand.integer(info.probability);
    if (roll != 1) continue;
    auto h = makeSceneObject(world_, *bk_, id);
    if (!h) continue;
    // orbVal is drawn from rand.integer(255) minus 127.
    h->orbVal = int(world_.rand.integer(255)) - 127;
    if (setup_.arena == 3 && id == 0) h->setCustomString(kFirePitGlobe);
    h->hazardBk = bk_.get();
    installHazardSpawners(*h);
    h->playerInitSpawned();
    GameObject* raw = h.get();
    // If the world refuses the object, raw is not touched again.
    if (!world_.addObject(std::move(h), 0, true)) continue;  // one at a time per animation
    raw->layers = kLayerHazard | kLayerRobot;
    raw->group = kGroupHazard;
    if (const auto& variants = info.ani.extraStrings; !variants.empty()) {
      const uint32_t v = world_.rand.integer(uint32_t(variants.size()));
      // Variant 0, or an empty variant, keeps the animation's own script.
      if (v > 0 && !variants[v].empty()) raw->setCustomString(variants[v]);
    }
  }
}

// Resets all per-round state, removes per-round objects and puts both robots back at their start
// positions. The round scores and texts are cleared, but the match totals are kept.
void Fight::nextRound() {
  round_ += 1;
  state_ = kRoundStart;
  stateTicks_ = 0;
  winState_ = 0;
  bannerStarted_ = false;
  finishing_ = false;
  roundWinner_ = -1;
  fightBannerIn_ = -1;
  runsToScore_ = -1;
  world_.clearObjects(kGroupsClearedEachRound);
  placeRobots();
  for (int p = 0; p < 2; ++p) {
    score(p).clearDone();
    score(p).clearRuns();
  }
}

void Fight::matchEnd() {
  ended_ = true;
  // The match counts as a win, except in a simulated tournament fight.
  if (!setup_.rules.sim) score(winner_).wins += 1;
  const GameObject& w = robot(winner_);
  stats.hp = w.har->health;
  stats.maxHp = w.har->healthMax;
  finishFightStats(stats, {robot(0).har->healthMax, robot(1).har->healthMax},
                   {robot(0).har->health, robot(1).har->health});
}

// ----------------------------------------------------------------------------------------- events

void Fight::onEvent(const HarEvent& e) {
  // Masking with 1 maps any player id to robot 0 or 1.
  const int p = e.playerId & 1;
  GameObject& me = robot(p);
  switch (e.type) {
    case HarEventType::TAKE_HIT:
    case HarEventType::TAKE_HIT_PROJECTILE: hitAccounting(p, e.move); break;
    case HarEventType::ATTACK:
      stats.totalAttacks[size_t(p)] += 1;
      if (me.isAirborne()) me.har->airAttacked = 1;
      // A move carrying the fire-and-ice flag counts as a finisher for the score.
      if (e.move && (e.move->posConstraints & kFinisherFlag)) score(p).setDone();
      break;
    case HarEventType::RECOVER: score(1 - p).endCombo(robot(1 - p).px()); break;
    case HarEventType::DEFEAT:
      // Only the first defeat of a round ends it. Later defeats during kRoundOver are ignored.
      if (state_ != kRoundOver) roundEnd(p);
      break;
    case HarEventType::SCRAP:
      stats.finish = 1;
      score(p).setScrap();
      announce("scrap");
      break;
    case HarEventType::DESTRUCTION:
      stats.finish = 2;
      score(p).setDestruction();
      announce("destruction");
      break;
    case HarEventType::DONE: score(p).setDone(); break;
    default: break;
  }
  if (hooks.event) hooks.event(e);
  // roundEnd only raises this flag. The roundOver hook runs after the event hook, so listeners see
  // the defeat event before the round result.
  if (roundOverPending_) {
    roundOverPending_ = false;
    if (hooks.roundOver) hooks.roundOver(round_, roundWinner_, over_);
  }
}

void Fight::hitAccounting(int victim, const formats::MoveRecord* move) {
  const int attacker = 1 - victim;
  const size_t a = size_t(attacker);
  stats.hitsLanded[a] += 1;
  // totalAttacks is raised to at least hitsLanded, which keeps the hit ratio at or below 100.
  if (stats.hitsLanded[a] > stats.totalAttacks[a]) stats.totalAttacks[a] = stats.hitsLanded[a];
  // Only a human attacker earns points. A computer attacker still calls hit, with 0 points.
  if (move && move->points != 0) score(attacker).hit(setup_.human[a] ? move->points * formats::kMovePointsUnit : 0);
  score(victim).interrupt(robot(victim).px());
}

void Fight::roundEnd(int loser) {
  const int w = 1 - loser;
  GameObject& wr = robot(w);
  GameObject& lr = robot(loser);
  Har& wh = *wr.har;
  state_ = kRoundOver;
  stateTicks_ = 0;
  // winState_ 1 means a one-player match in which the human (player 1) lost, so the LOSE banner is
  // shown. Every other case gets WIN.
  winState_ = setup_.onePlayer && loser == 0 ? 1 : 2;
  stats.winner = w;
  roundWinner_ = w;
  // "perfect" when the winner ends the round at full health.
  announce(wh.health >= wh.healthMax ? "perfect" : "ko");

  Score& ws = score(w);
  // Read before the increment, so the first round won lights marker 0. Only four markers exist.
  if (ws.rounds < 4) {
    if (GameObject* m = world_.findObject(markers_[size_t(w)][size_t(ws.rounds)])) {
      m->spriteOverride = false;
      m->selectSprite(kMarkerLit);
      m->spriteOverride = true;
    }
  }
  runsToScore_ = w;
  ws.rounds += 1;
  if (setup_.human[size_t(w)] && !setup_.human[size_t(loser)])
    ws.victory(core::jsTrunc(100.0 * wh.health / wh.healthMax));

  const bool decided = ws.rounds >= roundsToWin();
  roundOverPending_ = true;
  if (!decided) {
    wh.state = STATE_DONE;
    return;
  }
  over_ = true;
  winner_ = w;
  if (setup_.onePlayer) beaten[size_t(w)] |= beatenOpponentBit(lr.har->pilotId, w);
  // Beating the final pilot in this robot switches the loser to a special defeat animation, and
  // the winner gets no victory pose.
  if (lr.har->pilotId == kFinalPilot && lr.har->id == kRobotDezu) {
    wh.state = STATE_DONE;
    lr.har->customDefeatAnimation = kMoveFinalDefeat;
    // Already fallen (a robot that sank into its defeat): it plays the final one instead.
    if (lr.har->state == STATE_DEFEAT) harSetMove(lr, kMoveFinalDefeat, false);
    return;
  }
  wh.state = STATE_VICTORY;
  // The victory pose starts now only if the winner is idle and the loser already lies still.
  // Otherwise roundOverTick starts it later.
  if (wh.executingMove == 0 && liesStill(lr)) {
    harFaceEnemy(wr, lr);
    harSetMove(wr, kMoveVictory, false);
  }
}

}  // namespace icx::engine
