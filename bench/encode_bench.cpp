// SPDX-License-Identifier: Apache-2.0
// Encoding side by side: QrEncoding with the automatic mask choice against
// libqrencode's QRcode_encodeData on the same bytes at the same level.
#include "bench/encode_bench.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/peers.h"
#include "engine/encoder.h"

using namespace qr2d::engine;

namespace {

// Registers a pair of benchmarks, ours and libqrencode's, for each of three versions. Each body
// builds its payload before the timed loop and checks in every iteration which version came out,
// so a row cannot time a symbol other than the one in its name. A failed check turns the row into
// an error.
constexpr int kLevelM = 1;

void EncodeOurs(benchmark::State& state, int version) {
  const std::vector<std::uint8_t> data = PayloadFor(version);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  for (auto _ : state) {
    // Made anew for each call, because QrEncoding writes the version it chose into it.
    QrSymbolInfo info{};
    info.ecLevel = kLevelM;
    info.mask = kQrMaskAuto;
    info.codingType = kQrModeByte;
    int size = 0;
    if (QrEncoding(info, data, matrix, size) != QR_OK || info.version != version) {
      // SkipWithError does not leave the loop by itself, hence the break after it.
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::DoNotOptimize(matrix.data());
  }
}

void EncodeQrencode(benchmark::State& state, int version) {
  const std::vector<std::uint8_t> data = PayloadFor(version);
  for (auto _ : state) {
    if (QrencodeEncode(data, version, kLevelM) != version) {
      state.SkipWithError("libqrencode failed or chose another version");
      break;
    }
  }
}

}  // namespace

void RegisterEncodeBenchmarks() {
  for (const int version : {1, 10, 40}) {
    const std::string prefix = "encode/v" + std::to_string(version) + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), EncodeOurs, version)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "qrencode").c_str(), EncodeQrencode, version)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.1);
  }
}
