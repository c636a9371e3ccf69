// QrEncoding with the automatic mask choice at versions 1, 10 and 40.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/encoder.h"

namespace {

// Byte payload that lands on the version at level M.
std::vector<std::uint8_t> PayloadFor(int version) {
  std::vector<std::uint8_t> data(QrDataCodewords(version, 1) - 4);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return data;
}

void BM_QrEncodingAutoMask(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> data = PayloadFor(version);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  for (auto _ : state) {
    QrSymbolInfo info{};
    info.ecLevel = 1;
    info.mask = kQrMaskAuto;
    info.codingType = 4;
    int size = 0;
    if (QrEncoding(info, data, matrix, size) != QR_OK || info.version != version) {
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::DoNotOptimize(matrix.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(BM_QrEncodingAutoMask)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);
