// SPDX-License-Identifier: Apache-2.0
// Timing a reader over a set of pictures: one pass over the set per
// iteration, each picture's own time kept, so that a set reports its median
// picture beside the sum that Google Benchmark times.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

using SetClock = std::chrono::steady_clock;

// Of one pass: pictures with a symbol read, and symbols read.
struct SetReads {
  std::size_t pictures = 0;
  std::size_t symbols = 0;
};

// One pass of read(picture index) over the set, each picture's time added to
// spent; met(index, what read gave) counts the symbols read there, after the
// clock has stopped. A picture's time is taken around its read alone, which
// costs two clock readings, a few tens of nanoseconds.
template <typename Read, typename Met>
SetReads Pass(std::size_t count, Read&& read, Met&& met, std::vector<SetClock::duration>& spent) {
  SetReads reads;
  for (std::size_t i = 0; i < count; ++i) {
    const SetClock::time_point start = SetClock::now();
    const auto result = read(i);
    spent[i] += SetClock::now() - start;
    const std::size_t symbols = met(i, result);
    reads.pictures += symbols > 0 ? 1 : 0;
    reads.symbols += symbols;
  }
  benchmark::ClobberMemory();
  return reads;
}

// The same where read(index) says itself whether it read the picture.
template <typename Read>
SetReads Pass(std::size_t count, Read&& read, std::vector<SetClock::duration>& spent) {
  return Pass(count, read, [](std::size_t, bool wasRead) -> std::size_t { return wasRead ? 1 : 0; }, spent);
}

// The median over the pictures of each one's mean time, microseconds.
double MedianPerPicture(const benchmark::State& state, const std::vector<SetClock::duration>& spent);

// Runs read over the whole set each iteration, met counting as for Pass;
// "pictures" is the set's size, "read" the share of it that was read,
// "median" the median over the pictures of each one's mean time. Returns
// the last pass's reads.
template <typename Read, typename Met>
SetReads RunSet(benchmark::State& state, std::size_t count, Read&& read, Met&& met) {
  std::vector<SetClock::duration> spent(count);
  SetReads reads;
  for (auto _ : state) reads = Pass(count, read, met, spent);
  state.counters["pictures"] = static_cast<double>(count);
  state.counters["read"] = count == 0 ? 0 : static_cast<double>(reads.pictures) / static_cast<double>(count);
  state.counters["median"] = MedianPerPicture(state, spent);
  return reads;
}

// The same where read(index) says itself whether it read the picture.
template <typename Read>
SetReads RunSet(benchmark::State& state, std::size_t count, Read&& read) {
  return RunSet(state, count, read, [](std::size_t, bool wasRead) -> std::size_t { return wasRead ? 1 : 0; });
}

// Ours and a peer in turn, a pass over the set each per iteration: on a
// shared machine the speed changes from one second to the next, and two
// benchmarks run one after the other can meet different machines; these
// passes meet the same one. "median" is ours, "peerMedian" the peer's.
template <typename Ours, typename Peer>
void RunInTurn(benchmark::State& state, std::size_t count, Ours&& ours, Peer&& peer) {
  std::vector<SetClock::duration> spent(count), peerSpent(count);
  SetReads reads;
  for (auto _ : state) {
    reads = Pass(count, ours, spent);
    Pass(count, peer, peerSpent);
  }
  state.counters["pictures"] = static_cast<double>(count);
  state.counters["read"] = count == 0 ? 0 : static_cast<double>(reads.pictures) / static_cast<double>(count);
  state.counters["median"] = MedianPerPicture(state, spent);
  state.counters["peerMedian"] = MedianPerPicture(state, peerSpent);
}
