// SPDX-License-Identifier: Apache-2.0
// The ordered pool: results in input order whatever the threads' speed,
// never more than a window of items in flight, errors passed on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "cli/ordered_parallel.h"

namespace {

struct Outcome {
  std::vector<int> emitted;
  int maxInFlight = 0;
};

// Items 0 .. count-1; item i sleeps a little by a scrambled amount, so
// later items often finish first.
Outcome Square(int count, int threads, std::size_t window) {
  Outcome run;
  std::atomic<int> taken{0};
  int next = 0, emittedCount = 0;
  OrderedParallel<int, int>(
      [&]() -> std::optional<int> {
        if (next == count) return std::nullopt;
        run.maxInFlight = std::max(run.maxInFlight, next + 1 - emittedCount);
        ++taken;
        return next++;
      },
      [](const int& i, int) {
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 50));
        return i * i;
      },
      [&](int&& r) {
        run.emitted.push_back(r);
        ++emittedCount;
      },
      threads, window);
  return run;
}

TEST(OrderedParallel, ResultsComeInInputOrderWithinTheWindow) {
  struct Case {
    int count, threads;
    std::size_t window, expectedWindow;
  };
  for (const Case c : {Case{0, 4, 8, 8}, Case{1, 4, 8, 8}, Case{200, 1, 1, 1}, Case{200, 4, 16, 16}, Case{200, 8, 2, 8},
                       Case{37, 0, 0, 1}}) {
    const Outcome run = Square(c.count, c.threads, c.window);
    ASSERT_EQ(run.emitted.size(), static_cast<std::size_t>(c.count)) << c.threads << " threads";
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(run.emitted[i], i * i) << "item " << i;
    EXPECT_LE(run.maxInFlight, static_cast<int>(c.expectedWindow)) << c.threads << " threads, window " << c.window;
  }
}

TEST(OrderedParallel, EachWorkerHasItsOwnIndex) {
  std::vector<std::atomic<int>> busy(3);
  std::atomic<bool> shared{false};
  int next = 0;
  OrderedParallel<int, int>(
      [&]() -> std::optional<int> { return next < 300 ? std::optional<int>(next++) : std::nullopt; },
      [&](const int& i, int worker) {
        if (busy[worker]++ != 0) shared = true;  // two threads with one index at once
        std::this_thread::yield();
        --busy[worker];
        return i;
      },
      [](int&&) {}, 3, 6);
  EXPECT_FALSE(shared);
}

TEST(OrderedParallel, AnErrorOfTheWorkIsRethrownAfterTheThreadsStop) {
  int next = 0, emitted = 0;
  const auto run = [&] {
    OrderedParallel<int, int>(
        [&]() -> std::optional<int> { return next < 1000 ? std::optional<int>(next++) : std::nullopt; },
        [](const int& i, int) {
          if (i == 20) throw std::runtime_error("item 20");
          return i;
        },
        [&](int&&) { ++emitted; }, 4, 8);
  };
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_EQ(emitted, 20);  // the items before it, in order
  EXPECT_LT(next, 40);     // and the stream was not read on
}

}  // namespace
