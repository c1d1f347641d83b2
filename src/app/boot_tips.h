#pragma once
// The tips under the boot screen's bar. They are interface texts: the English text is the key that
// the language files translate (`Translation::t`), so a translator finds all of them here.
#include <array>

namespace icx {

inline constexpr std::array<const char*, 11> kBootTips = {
    "F2 switches between the classic and the remastered look, even in the middle of a fight.",
    "F11 or Alt+Enter switches fullscreen on and off.",
    "Print Screen saves a screenshot; in the desktop app F12 does too.",
    "F1 opens the help: the controls, the moves and the rules of each mode.",
    "F3 skips to the next song.",
    "Drop your own songs onto the window to fight to your music.",
    "Drop .icxmod files onto the window to install mods: new robots, arenas and pilots.",
    "Two players can share one keyboard, or each take a gamepad.",
    "Tournament pilots earn money in their fights and spend it on their robot in the mechlab.",
    "The training lab shows the frame data of every move and has combo trials.",
    "Two computers on the same network can fight each other: MULTIPLAYER, then LAN.",
};

// A new tip every kBootTipMs; the page fades from one to the next.
inline constexpr int kBootTipMs = 5200;

}  // namespace icx
