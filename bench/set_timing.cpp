// SPDX-License-Identifier: Apache-2.0
#include "bench/set_timing.h"

#include <algorithm>

namespace {

// The middle value; the mean of the two middle ones for an even count.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

double MedianPerPicture(const benchmark::State& state, const std::vector<SetClock::duration>& spent) {
  std::vector<double> microseconds;
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  for (const SetClock::duration d : spent)
    microseconds.push_back(std::chrono::duration<double, std::micro>(d).count() / iterations);
  return Median(std::move(microseconds));
}
