// SPDX-License-Identifier: Apache-2.0
// The batch's pixel budget: what the threads hold at once stays within it,
// a picture larger than all of it runs alone, nothing deadlocks, and the
// ordered pool's results keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/ordered_parallel.h"
#include "cli/pixel_budget.h"

namespace {

struct Observed {
  std::vector<std::int64_t> emitted;
  std::int64_t mostHeld = 0;    // the most pixels held at once
  int mostHolders = 0;          // the most threads holding some at once
  bool oversizeShared = false;  // a picture above the budget ran beside another
};

// Items of the given sizes through the pool on `threads` threads, each
// holding its reservation while it "decodes" (yields a few times, so that
// the threads interleave).
Observed RunItems(const std::vector<std::int64_t>& sizes, std::int64_t total, int threads) {
  PixelBudget budget(total);
  std::mutex mutex;
  std::int64_t held = 0;
  int holders = 0;
  Observed seen;
  std::size_t next = 0;
  OrderedParallel<std::int64_t, std::int64_t>(
      [&]() -> std::optional<std::int64_t> {
        if (next == sizes.size()) return std::nullopt;
        return sizes[next++];
      },
      [&](const std::int64_t& pixels, int) {
        const PixelBudget::Hold hold = budget.Reserve(pixels);
        {
          std::lock_guard<std::mutex> lock(mutex);
          held += pixels;
          ++holders;
          seen.mostHeld = std::max(seen.mostHeld, held);
          seen.mostHolders = std::max(seen.mostHolders, holders);
          if (pixels > total && holders > 1) seen.oversizeShared = true;
        }
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        {
          std::lock_guard<std::mutex> lock(mutex);
          held -= pixels;
          --holders;
          if (pixels > total && holders > 0) seen.oversizeShared = true;
        }
        return pixels;
      },
      [&](std::int64_t&& r) { seen.emitted.push_back(r); }, threads, 4 * static_cast<std::size_t>(threads));
  return seen;
}

TEST(PixelBudget, WhatIsHeldAtOnceStaysWithinTheBudget) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> sizes;
    std::int64_t total;
    int threads;
    int mostHolders;  // the bound on threads holding pixels at once
  };
  std::vector<std::int64_t> mixed;
  for (int i = 0; i < 300; ++i) mixed.push_back(i % 7 == 0 ? 400 : 10 + i % 50);
  const std::vector<Case> cases = {
      {"equal pictures, three fit", std::vector<std::int64_t>(200, 100), 300, 8, 3},
      {"every picture above the budget", std::vector<std::int64_t>(60, 1000), 300, 8, 1},
      {"small and oversize mixed", mixed, 300, 8, 8},
      {"a budget of one pixel", std::vector<std::int64_t>(40, 5), 1, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed seen = RunItems(c.sizes, c.total, c.threads);
    EXPECT_EQ(seen.emitted, c.sizes) << "results in input order";
    EXPECT_LE(seen.mostHolders, c.mostHolders);
    EXPECT_FALSE(seen.oversizeShared) << "a picture above the budget runs alone";
    const std::int64_t largest = *std::max_element(c.sizes.begin(), c.sizes.end());
    EXPECT_LE(seen.mostHeld, std::max(c.total, largest));
  }
}

TEST(PixelBudget, NothingToHoldNeverWaits) {
  PixelBudget budget(10);
  const PixelBudget::Hold all = budget.Reserve(10);
  const PixelBudget::Hold none = budget.Reserve(0);  // would wait for ever if it queued behind the full budget
  EXPECT_EQ(budget.Held(), 10);
}

TEST(PixelBudget, AHoldIsGivenBackOnceByWhicheverHoldsIt) {
  PixelBudget budget(10);
  PixelBudget::Hold first = budget.Reserve(8);
  std::thread other([&budget] { const PixelBudget::Hold second = budget.Reserve(5); });  // waits for the 8
  {
    PixelBudget::Hold moved = std::move(first);
    EXPECT_EQ(budget.Held(), 8);
    PixelBudget::Hold assigned;
    assigned = std::move(moved);
    EXPECT_EQ(budget.Held(), 8);
  }
  other.join();
  EXPECT_EQ(budget.Held(), 0);
}

}  // namespace
