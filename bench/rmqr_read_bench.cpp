// SPDX-License-Identifier: Apache-2.0
#include "bench/rmqr_read_bench.h"

#include <benchmark/benchmark.h>
#include <qr2d/qr2d.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/set_timing.h"
#include "support/rmqr_scenes.h"

namespace {

// With the seed fixed, each kind gets the same pictures on every run, so times from different runs
// can be compared.
constexpr int kPicturesPerKind = 10;
constexpr std::uint32_t kSeed = 20240131;

// A rendered picture with what was drawn in it, against which Met checks the decoder's answer.
struct RmqrPicture {
  render::Picture picture;
  std::vector<std::string> expected;  // every symbol's bytes
};

std::vector<RmqrPicture> MakeSet(rmqrscenes::Trouble kind) {
  // Adding the kind's number to the seed gives each kind a drawing sequence of its own, whichever
  // rows are run.
  corpus::Draw d(kSeed + static_cast<std::uint32_t>(kind));
  std::vector<RmqrPicture> set;
  for (int i = 0; i < kPicturesPerKind; ++i) {
    const rmqrscenes::Shot shot = rmqrscenes::MakeShot(kind, d);
    RmqrPicture p{corpus::Render(shot.scene), {}};
    for (const rmqrscenes::Drawn& s : shot.symbols) p.expected.push_back(s.bytes);
    set.push_back(std::move(p));
  }
  return set;
}

// The view only points into p's pixels, so p must outlive the decode. The rows are declared
// bottom-up and are not turned over first.
qr2d::ImageView ViewOf(const render::Picture& p) {
  return {p.pixels.data(), p.pixels.size(), p.width, p.height, qr2d::PixelFormat::BGR24, 0, qr2d::RowOrder::BottomUp};
}

// Symbols read whose bytes the picture holds, each counted once.
std::size_t Met(const RmqrPicture& p, const qr2d::Result<std::vector<qr2d::Symbol>>& symbols) {
  // A decode that failed counts as no symbols read, not as an error of the row.
  if (!symbols) return 0;
  std::vector<bool> met(p.expected.size(), false);
  for (const qr2d::Symbol& s : *symbols)
    for (std::size_t k = 0; k < p.expected.size(); ++k)
      if (!met[k] && std::string(s.bytes.begin(), s.bytes.end()) == p.expected[k]) {
        // Marking one entry and stopping pairs each read symbol with one drawn symbol: with A, A
        // and B drawn, reading A three times counts 2.
        met[k] = true;
        break;
      }
  return static_cast<std::size_t>(std::count(met.begin(), met.end(), true));
}

struct Kind {
  rmqrscenes::Trouble trouble;
  const char* name;
};

}  // namespace

void RegisterRmqrReadBenchmarks() {
  using rmqrscenes::Trouble;
  for (const Kind kind : {Kind{Trouble::Tilt, "tilt"}, Kind{Trouble::Perspective, "perspective"},
                          Kind{Trouble::Blur, "blur"}, Kind{Trouble::SmallModules, "small-modules"},
                          Kind{Trouble::Mirrored, "mirrored"}, Kind{Trouble::Several, "several"}}) {
    // Held by pointer so that the lambda can fill it on its first call and find it filled in later
    // repetitions; each kind has its own set and decoder.
    auto set = std::make_shared<std::vector<RmqrPicture>>();
    benchmark::RegisterBenchmark(("rmqr/" + std::string(kind.name) + "/decode").c_str(),
                                 [set, trouble = kind.trouble, decoder = std::make_shared<qr2d::Decoder>()](
                                     benchmark::State& state) {
                                   // Made before RunSet starts the timed loop, so drawing the
                                   // pictures costs the row no time.
                                   if (set->empty()) *set = MakeSet(trouble);
                                   const SetReads reads = RunSet(
                                       state, set->size(), [&](std::size_t i) { return decoder->decode(ViewOf((*set)[i].picture)); },
                                       [&](std::size_t i, const auto& symbols) { return Met((*set)[i], symbols); });
                                   // Counts the symbols drawn, which can exceed the number of
                                   // pictures, as one picture may hold several.
                                   std::size_t present = 0;
                                   for (const RmqrPicture& p : *set) present += p.expected.size();
                                   state.counters["symbols"] = static_cast<double>(reads.symbols);
                                   state.counters["present"] = static_cast<double>(present);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(3)
        ->MinTime(0.1);
  }
}
