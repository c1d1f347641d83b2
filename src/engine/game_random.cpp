#include "engine/game_random.h"

namespace icx::engine {

int GameRandom::index(int n) {
  if (n <= 0) {
    intmax();  // the sequence advances as for any draw
    return 0;
  }
  const int i = int(real() * n);
  return i >= n ? n - 1 : i;
}

}  // namespace icx::engine
