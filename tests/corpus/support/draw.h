// SPDX-License-Identifier: Apache-2.0
// Random draws from a fixed seed, the same on every standard library (the
// std distributions are not): the corpus is the same everywhere.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace corpus {

struct Draw {
  std::mt19937 rng;
  explicit Draw(std::uint32_t seed) : rng(seed) {}
  int Below(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // Uniform in [lo, hi).
  double Real(double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); }
  double Sign() { return Chance(50) ? -1.0 : 1.0; }
  // Two independent standard normals, by Box-Muller.
  std::array<double, 2> NormalPair() {
    const double u = (rng() + 1.0) / 4294967297.0, v = rng() / 4294967296.0;
    const double r = std::sqrt(-2 * std::log(u)), t = 2 * 3.14159265358979323846 * v;
    return {r * std::cos(t), r * std::sin(t)};
  }
  std::uint32_t Seed() { return static_cast<std::uint32_t>(rng()); }
};

}  // namespace corpus
