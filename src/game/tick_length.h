#pragma once
// Dynamic tick lengths: 10 ms outside arenas; in arenas trunc(68 − speed / 15 × 60) ms, 1 ms at warp
// speed. Shared by the main loop and the game state.
namespace icx {

// The game speed of the settings value gameplay.speed (0..10): value + 5.
constexpr int gameSpeedFromSetting(int gameplaySpeed) { return gameplaySpeed + 5; }

// The dynamic tick length of an arena at game speed `gameSpeed` (48, 28 and 8 ms at game speeds 5,
// 10 and 15). A negative speed counts as 0 (68 ms); a speed so high that the formula gives less than
// 1 ms gives 1 ms.
int arenaMsPerDyntick(int gameSpeed);

// Without the replay's scaling: 10 ms outside arenas; in an arena 1 ms at warp speed, else
// `arenaMsPerDyntick`.
int msPerDyntick(bool inArena, int gameSpeed, bool warpSpeed);

}  // namespace icx
