// qr_bench: every benchmark, then the side-by-side table of medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/decode_bench.h"
#include "bench/encode_bench.h"
#include "bench/summary_table.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::vector<CorpusPicture> corpus = LoadCorpus(std::string(QR_CORPUS_DIR) + "/zxing-blackbox");
  const CorpusCheck check = CheckCorpus(corpus);
  std::vector<DecodeSet> sets;
  sets.push_back(CorpusReadByAll(corpus));
  std::vector<std::string> names = {"corpus"};
  for (const int version : {2, 7, 20}) {
    names.push_back("frame-v" + std::to_string(version));
    sets.push_back(MakeDecodeSet(names.back(), {CameraFrame(version)}));
  }
  names.push_back("frame-empty");
  sets.push_back(MakeDecodeSet(names.back(), {EmptyFrame()}));
  RegisterDecodeBenchmarks(std::move(sets));
  RegisterEncodeBenchmarks();
  RegisterStageBenchmarks(CameraFrame(7));

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummaryTable(reporter, names, {1, 10, 40});
  std::printf("\nCorpus: %d pictures, %d located, %d read by us; digest of located matrices %016llx\n",
              check.pictures, check.located, check.decoded, static_cast<unsigned long long>(check.digest));
  return 0;
}
