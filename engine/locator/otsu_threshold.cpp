// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/otsu_threshold.h"

namespace qr2d::engine {

int QrOtsuThreshold(const std::array<std::int64_t, 256>& histogram) {
  double total = 0, sum = 0;
  for (int i = 0; i < 256; ++i) total += static_cast<double>(histogram[i]), sum += i * static_cast<double>(histogram[i]);
  // Between two levels with nothing in between every split is as good: the
  // middle of the best splits keeps the threshold halfway, where blurred
  // pixels divide fairly.
  double below = 0, sumBelow = 0, best = 0;
  int first = -1, last = -1;
  for (int k = 0; k < 255; ++k) {
    below += static_cast<double>(histogram[k]);
    sumBelow += k * static_cast<double>(histogram[k]);
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double meanBelow = sumBelow / below, meanAbove = (sum - sumBelow) / above;
    const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    if (between > best * (1 + 1e-12)) {
      best = between, first = last = k;
    } else if (between >= best * (1 - 1e-12)) {
      last = k;
    }
  }
  return first < 0 ? 128 : (first + last) / 2 + 1;
}

}  // namespace qr2d::engine
