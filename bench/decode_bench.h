// The decode rows of the side-by-side table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/peers.h"

// A named set of pictures, with the grey copies the peers read.
struct DecodeSet {
  std::string name;
  std::vector<render::Picture> pictures;
  std::vector<GreyPicture> grey;
};

DecodeSet MakeDecodeSet(std::string name, std::vector<render::Picture> pictures);
// The corpus pictures that we, zxing-cpp and ZBar all read.
DecodeSet CorpusReadByAll(const std::vector<CorpusPicture>& corpus);

// What we make of the whole corpus: a digest of every located matrix and
// result code (to compare builds), and how many pictures were located and read.
struct CorpusCheck {
  std::uint64_t digest = 14695981039346656037ull;
  int pictures = 0;
  int located = 0;
  int decoded = 0;
};
CorpusCheck CheckCorpus(const std::vector<CorpusPicture>& corpus);

// decode/<set>/ours, decode/<set>/zxing and decode/<set>/zbar per set.
void RegisterDecodeBenchmarks(std::vector<DecodeSet> sets);
// Single locator stages on one frame, for profiling.
void RegisterStageBenchmarks(const render::Picture& frame);
