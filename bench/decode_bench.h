// SPDX-License-Identifier: Apache-2.0
// The decode rows of the side-by-side table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/corpus.h"
#include "bench/corpus_reads.h"
#include "bench/peers.h"

// A named set of pictures, with the grey copies the peers read and, when
// known, the bytes or the text each picture holds (a read then counts only
// when it gives exactly those bytes, or that text once normalised).
struct DecodeSet {
  std::string name;
  std::vector<render::Picture> pictures;
  std::vector<GreyPicture> grey;
  std::vector<std::vector<std::uint8_t>> expected;  // empty, or one per picture
  std::vector<std::string> text;                    // empty, or one per picture
};

DecodeSet MakeDecodeSet(std::string name, std::vector<render::Picture> pictures);
// The clean symbols of versions 1..40, with their payloads.
DecodeSet CleanSymbolSet(std::string name, const std::vector<CleanSymbol>& symbols);
// The corpus pictures that we (the first pass), zxing-cpp and ZBar all read.
DecodeSet CorpusReadByAll(const std::vector<CorpusPicture>& corpus);
// Every corpus picture that has its text, with that text.
DecodeSet CorpusEvery(std::string name, const std::vector<CorpusPicture>& corpus);
// Those of them the reading ladder does not read (the reads as ReadCorpus
// found them), with their texts: what a miss costs.
DecodeSet CorpusMissed(std::string name, const std::vector<CorpusPicture>& corpus,
                       const std::vector<CorpusPictureReads>& reads);

// What we make of the whole corpus: a digest of every located matrix and
// result code (to compare builds), and how many pictures were located and
// read, by the first pass (QrDecodeImage) and by the ladder (QrReadSymbol).
struct CorpusCheck {
  std::uint64_t digest = 14695981039346656037ull;
  int pictures = 0;
  int located = 0;
  int decoded = 0;
  int decodedByLadder = 0;
};
CorpusCheck CheckCorpus(const std::vector<CorpusPicture>& corpus);

// decode/<set>/ours (QrDecodeImage, the first pass), decode/<set>/ladder
// (QrReadSymbol), decode/<set>/zxing and decode/<set>/zbar per set. Besides
// the share read, each reports the median over the set's pictures of the
// time one picture takes ("median", microseconds).
// For the set kInTurnSet, decode/<set>/ladder+zxing as well: the ladder and
// zxing-cpp in turn, a pass each per iteration ("median" ours, "peerMedian"
// zxing-cpp's).
inline constexpr const char* kInTurnSet = "corpus-all";
void RegisterDecodeBenchmarks(std::vector<DecodeSet> sets);
// Single locator stages on one frame, for profiling.
void RegisterStageBenchmarks(const render::Picture& frame);
