// SPDX-License-Identifier: Apache-2.0
// micro/camera/decode: our qr2d::Decoder::decode (default options, one
// Decoder for the run) on a Grey8 view of each picture; micro/camera/ReadBarcode:
// zxing-cpp's ReadBarcode asked for Micro QR only, on an ImageFormat::Lum
// view of the same pixels. One iteration a pass over the set; "read" the
// share of pictures with a symbol read, "symbols" those read of "present"
// (the bytes as drawn).
#include "bench/micro_bench.h"

#include <benchmark/benchmark.h>
#include <qr2d/qr2d.h>

// zxing-cpp 1.4 gives the text as UTF-8 only when asked to.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/api_inputs.h"
#include "bench/expected_read.h"
#include "bench/peers.h"
#include "bench/set_timing.h"
#include "support/micro_shots.h"

namespace {

constexpr std::uint32_t kSeed = 20270104;  // the tests' seed: the same pictures
constexpr int kPerKind = 10;

std::vector<ApiPicture> MicroPictures() {
  std::vector<ApiPicture> pictures;
  for (const microtest::CameraKind kind : microtest::kCameraKinds)
    for (const microtest::MicroShot& shot : microtest::MicroShots(kind, kPerKind, kSeed)) {
      ApiPicture p{GreyFromBgr(corpus::Render(shot.scene)), {}, {}};
      for (const std::string& b : shot.expected) p.bytes.emplace_back(b.begin(), b.end());
      pictures.push_back(std::move(p));
    }
  return pictures;
}

// Made when a benchmark first needs them.
const std::vector<ApiPicture>& Pictures() {
  static const std::vector<ApiPicture> pictures = MicroPictures();
  return pictures;
}

void Report(benchmark::State& state, const std::vector<ApiPicture>& pictures, const SetReads& reads) {
  std::size_t present = 0;
  for (const ApiPicture& p : pictures) present += SymbolsPresent(p);
  state.counters["symbols"] = static_cast<double>(reads.symbols);
  state.counters["present"] = static_cast<double>(present);
}

void Configure(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.1); }

}  // namespace

void RegisterMicroBenchmarks() {
  Configure(benchmark::RegisterBenchmark("micro/camera/decode", [decoder = std::make_shared<qr2d::Decoder>()](
                                                                    benchmark::State& state) {
    const std::vector<ApiPicture>& pictures = Pictures();
    const SetReads reads = RunSet(
        state, pictures.size(),
        [&](std::size_t i) {
          const GreyPicture& g = pictures[i].grey;
          return decoder->decode({g.pixels.data(), g.pixels.size(), g.width, g.height, qr2d::PixelFormat::Grey8});
        },
        [&](std::size_t i, const qr2d::Result<std::vector<qr2d::Symbol>>& symbols) -> std::size_t {
          if (!symbols) return 0;
          return CountMet(
              Expectations(pictures[i]), *symbols,
              [](const qr2d::Symbol& s) { return std::span<const std::uint8_t>(s.bytes); },
              [](const qr2d::Symbol& s) { return s.text; });
        });
    Report(state, pictures, reads);
  }));
  Configure(benchmark::RegisterBenchmark("micro/camera/ReadBarcode", [](benchmark::State& state) {
    const std::vector<ApiPicture>& pictures = Pictures();
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::MicroQRCode);
    const SetReads reads = RunSet(
        state, pictures.size(),
        [&](std::size_t i) {
          const GreyPicture& g = pictures[i].grey;
          return ZXing::ReadBarcode({g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum}, hints);
        },
        [&](std::size_t i, const ZXing::Result& r) -> std::size_t {
          if (!r.isValid()) return 0;
          const std::vector<const ZXing::Result*> read = {&r};
          return CountMet(
              Expectations(pictures[i]), read,
              [](const ZXing::Result* s) { return std::span<const std::uint8_t>(s->bytes()); },
              [](const ZXing::Result* s) { return s->text(); });
        });
    Report(state, pictures, reads);
  }));
}
