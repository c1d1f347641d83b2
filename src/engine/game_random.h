#pragma once
// The game's 32-bit linear congruential generator (× 1664525 + 1013904223). Passed explicitly: the
// match generator changes fights, a presentation generator serves menus and cosmetics.
#include <cstdint>

namespace icx::engine {

class GameRandom {
 public:
  explicit GameRandom(uint32_t seed = 0) : seed_(seed) {}
  uint32_t intmax() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_;
  }
  // 0 when n is 0, else intmax() mod n.
  uint32_t integer(uint32_t n) { return n == 0 ? 0 : intmax() % n; }
  // intmax() / 4294967295: 0 … 1 inclusive. Callers scaling it to an index use `index`.
  double real() { return double(intmax()) / 4294967295.0; }
  // trunc(real() × n) kept below n (real() can be exactly 1): 0 … n − 1, 0 when n ≤ 0.
  int index(int n);
  GameRandom clone() const { return *this; }
  void setSeed(uint32_t s) { seed_ = s; }
  uint32_t seed() const { return seed_; }

 private:
  uint32_t seed_;
};

}  // namespace icx::engine
