// SPDX-License-Identifier: Apache-2.0
// qr_bench: every benchmark, then the side-by-side tables of medians and the
// corpus read counts per folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/api_bench.h"
#include "bench/bench_inputs.h"
#include "bench/corpus.h"
#include "bench/corpus_reads.h"
#include "bench/decode_bench.h"
#include "bench/encode_bench.h"
#include "bench/family_encode_bench.h"
#include "bench/hostile_bench.h"
#include "bench/micro_bench.h"
#include "bench/rmqr_read_bench.h"
#include "bench/summary_table.h"
#include "engine/tables.h"

using namespace qr2d::engine;

// Prepares the inputs, registers the benchmarks, runs them and prints tables from the collected
// results. The corpus is loaded and read before the sets are built, because one set is chosen by
// which pictures those reads missed. Set names link the stages: the same strings label the sets,
// the summary rows and the ladder rows. Leftover arguments or an incomplete group of clean symbols
// end the program with 1, while the corpus read counts are only printed.
int main(int argc, char** argv) {
  // Takes the flags it knows out of argv, so what the next call finds is unrecognised.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterHostileBenchmarks();

  const std::vector<CorpusPicture> corpus = LoadCorpus(std::string(QR_CORPUS_DIR) + "/zxing-blackbox");
  const CorpusCheck check = CheckCorpus(corpus);
  const std::vector<CorpusPictureReads> corpusReads = ReadCorpus(corpus);
  std::vector<DecodeSet> sets;
  sets.push_back(CorpusReadByAll(corpus));
  sets.push_back(CorpusEvery("corpus-all", corpus));
  sets.push_back(CorpusMissed("corpus-missed", corpus, corpusReads));
  std::vector<std::string> names = {"corpus", "corpus-all", "corpus-missed"};
  for (const int version : {2, 7, 20}) {
    names.push_back("frame-v" + std::to_string(version));
    // The name is pushed first so that the set and its table row use one string.
    sets.push_back(MakeDecodeSet(names.back(), {CameraFrame(version)}));
  }
  names.push_back("frame-empty");
  sets.push_back(MakeDecodeSet(names.back(), {EmptyFrame()}));
  // The reading ladder on every set above (a decode/<set>/ladder benchmark
  // each), and on clean symbols of every version.
  std::vector<LadderRow> ladderRows;
  for (const std::string& name : names)
    ladderRows.push_back({name, name == "frame-empty" ? "empty frame (ladder)" : name + " (ladder)"});
  const std::vector<CleanSymbol> clean = CleanSymbols();
  // CleanSymbols returns an empty list if a single version fails, which this count catches.
  if (clean.size() != static_cast<std::size_t>(kQrMaxVersion)) {
    std::fprintf(stderr, "qr_bench: the clean symbols of versions 1-40 could not be made\n");
    return 1;
  }
  sets.push_back(CleanSymbolSet("clean-v1-40", clean));
  // Added to ladderRows but not to names, so PrintSummaryTable receives this set only as a ladder
  // row.
  ladderRows.push_back({"clean-v1-40", "clean symbols v1-40"});
  // sets is moved from here and must not be used afterwards; the tables work from names and
  // ladderRows.
  RegisterDecodeBenchmarks(std::move(sets));
  RegisterEncodeBenchmarks();
  const std::vector<FamilyEncodeRow> familyEncodeRows = RegisterFamilyEncodeBenchmarks();
  RegisterStageBenchmarks(CameraFrame(7));
  const std::vector<ApiRow> apiRows = RegisterApiBenchmarks(corpus);
  RegisterRmqrReadBenchmarks();
  RegisterMicroBenchmarks();

  // The reporter gathers the results during the run, so the tables can be printed only after it.
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummaryTable(reporter, names, {1, 10, 40}, ladderRows);
  PrintFamilyEncodeTable(reporter, familyEncodeRows);
  PrintMedianTable(reporter, {{"corpus", "corpus (ladder)"},
                              {"corpus-all", "corpus-all (ladder)"},
                              {"corpus-missed", "corpus-missed (ladder)"},
                              {"frame-empty", "empty frame (ladder)"}});
  PrintApiTable(reporter, apiRows);
  std::printf("\nCorpus: %d pictures, %d located, %d read by us; digest of located matrices %016llx\n",
              check.pictures, check.located, check.decoded, static_cast<unsigned long long>(check.digest));
  std::printf("Corpus through the reading ladder: %d read\n", check.decodedByLadder);
  PrintFolderTable(corpus, corpusReads);
  PrintMissedPictures(corpus, corpusReads);
  return 0;
}
