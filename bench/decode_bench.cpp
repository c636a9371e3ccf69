// SPDX-License-Identifier: Apache-2.0
// Decoding side by side: our QrDecodeImage (the first pass) and QrReadSymbol
// (the reading ladder) with a reused workspace on the 24-bit picture against
// zxing-cpp and ZBar on the same picture in grey. One iteration reads every
// picture of a set once.
#include "bench/decode_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/our_reads.h"
#include "bench/peers.h"
#include "bench/set_timing.h"
#include "engine/locator/binarize.h"
#include "engine/locator/locate_symbol.h"

using namespace qr2d::engine;

namespace {

// Builds sets of pictures, times the readers on them and digests what the locator makes of the
// corpus. A set holds parallel vectors: entry i of the pictures, the grey copies and, where
// filled, the expected bytes or texts belong together. Our readers take the 24-bit picture and the
// peers the grey one, which is converted while the set is built and so stays out of the timings.
// Registration moves each set into shared ownership, because the benchmark bodies run after the
// registering function has returned.
constexpr int kRepetitions = 5;

// An empty vector gives a null pointer, which drops that condition; a filled one must have an
// entry i. The pointers lead into the set, so it has to outlive the read.
ExpectedRead Expected(const DecodeSet& set, std::size_t i) {
  return {set.expected.empty() ? nullptr : &set.expected[i], set.text.empty() ? nullptr : &set.text[i]};
}

// The corpus pictures with their texts that keep(index) keeps.
template <typename Keep>
DecodeSet CorpusSet(std::string name, const std::vector<CorpusPicture>& corpus, Keep&& keep) {
  DecodeSet set{std::move(name), {}, {}, {}, {}};
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    // keep gets the index in the corpus, not in the set. The two drift apart after a skip: if
    // picture 0 has no text, corpus picture 1 becomes entry 0 of the set.
    if (!corpus[i].text || !keep(i)) continue;
    set.pictures.push_back(corpus[i].picture);
    set.grey.push_back(GreyFromBgr(corpus[i].picture));
    set.text.push_back(*corpus[i].text);
  }
  return set;
}

}  // namespace

DecodeSet MakeDecodeSet(std::string name, std::vector<render::Picture> pictures) {
  DecodeSet set{std::move(name), std::move(pictures), {}, {}, {}};
  for (const auto& p : set.pictures) set.grey.push_back(GreyFromBgr(p));
  return set;
}

DecodeSet CleanSymbolSet(std::string name, const std::vector<CleanSymbol>& symbols) {
  DecodeSet set{std::move(name), {}, {}, {}, {}};
  for (const CleanSymbol& s : symbols) {
    set.pictures.push_back(s.picture);
    set.grey.push_back(GreyFromBgr(s.picture));
    set.expected.push_back(s.payload);
  }
  return set;
}

// The readers are given no expectation here, so a symbol with any content admits a picture. The
// set's expected bytes and texts stay empty, and its timed reads are therefore judged just as
// loosely.
DecodeSet CorpusReadByAll(const std::vector<CorpusPicture>& corpus) {
  DecodeSet set{"corpus", {}, {}, {}, {}};
  OurReader ours;
  const ZbarScanner scanner = MakeZbarQrScanner();
  for (const auto& c : corpus) {
    GreyPicture grey = GreyFromBgr(c.picture);
    // The readers are tried in turn and the first failure ends the test. The grey copy may be
    // moved into the set below only because both peers are done with it.
    if (!FirstPassReads(ours, c.picture) || !ZxingReadsQr(grey) || !ZbarReadsQr(scanner.get(), grey)) continue;
    set.pictures.push_back(c.picture);
    set.grey.push_back(std::move(grey));
  }
  return set;
}

DecodeSet CorpusEvery(std::string name, const std::vector<CorpusPicture>& corpus) {
  return CorpusSet(std::move(name), corpus, [](std::size_t) { return true; });
}

DecodeSet CorpusMissed(std::string name, const std::vector<CorpusPicture>& corpus,
                       const std::vector<CorpusPictureReads>& reads) {
  // The index is checked first: a picture beyond the end of reads has no known result and is left
  // out.
  return CorpusSet(std::move(name), corpus, [&](std::size_t i) { return i < reads.size() && !reads[i].ladder; });
}

// Each picture is processed three times, by the locator alone, by the first pass and by the
// ladder, and each run feeds its own counter. Only the locator's result and matrix enter the
// digest, so a change in decoding alone moves the counts but not the digest.
CorpusCheck CheckCorpus(const std::vector<CorpusPicture>& corpus) {
  CorpusCheck check;
  QrLocatorWorkspace ws;
  std::vector<std::uint8_t> matrix;
  OurReader ours;
  const auto add = [&](std::int64_t v) {
    // Takes the value's eight bytes, lowest first, so the host's byte order does not matter. A
    // negative code is sign-extended: -2 goes in as 254 and then seven times 255. Each xor comes
    // before its multiplication, which makes the digest depend on the order of the pictures.
    for (int i = 0; i < 8; ++i) check.digest = (check.digest ^ static_cast<std::uint8_t>(v >> (8 * i))) * 1099511628211ull;
  };
  for (const auto& c : corpus) {
    const QrResult located = QrLocateSymbol(ws, c.picture.pixels.data(), c.picture.width, c.picture.height, matrix);
    add(located);
    for (const std::uint8_t m : matrix) check.digest = (check.digest ^ m) * 1099511628211ull;
    check.located += located > 0;
    check.decoded += FirstPassReads(ours, c.picture);
    check.decodedByLadder += LadderReads(ours, c.picture);
  }
  check.pictures = static_cast<int>(corpus.size());
  return check;
}

void RegisterDecodeBenchmarks(std::vector<DecodeSet> sets) {
  for (auto& s : sets) {
    // Each lambda below copies this pointer, so the set lives as long as the last benchmark that
    // uses it, and const keeps one benchmark from altering another's input.
    const auto set = std::make_shared<const DecodeSet>(std::move(s));
    const std::string prefix = "decode/" + set->name + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), [set](benchmark::State& state) {
      OurReader ours;
      RunSet(state, set->pictures.size(),
             [&](std::size_t i) { return FirstPassReads(ours, set->pictures[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "ladder").c_str(), [set](benchmark::State& state) {
      OurReader ours;
      RunSet(state, set->pictures.size(),
             [&](std::size_t i) { return LadderReads(ours, set->pictures[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "zxing").c_str(), [set](benchmark::State& state) {
      RunSet(state, set->grey.size(), [&](std::size_t i) { return ZxingReadsQr(set->grey[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    // One iteration holds two passes here, ours and the peer's, and the minimum time is twice that
    // of the other rows.
    if (set->name == kInTurnSet)
      benchmark::RegisterBenchmark((prefix + "ladder+zxing").c_str(), [set](benchmark::State& state) {
        OurReader ours;
        RunInTurn(
            state, set->pictures.size(),
            [&](std::size_t i) { return LadderReads(ours, set->pictures[i], Expected(*set, i)); },
            [&](std::size_t i) { return ZxingReadsQr(set->grey[i], Expected(*set, i)); });
      })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.2);
    benchmark::RegisterBenchmark((prefix + "zbar").c_str(), [set](benchmark::State& state) {
      const ZbarScanner scanner = MakeZbarQrScanner();
      RunSet(state, set->grey.size(),
             [&](std::size_t i) { return ZbarReadsQr(scanner.get(), set->grey[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
  }
}

void RegisterStageBenchmarks(const render::Picture& frame) {
  // The frame is copied once, so the caller's picture need not outlive the registration.
  const auto picture = std::make_shared<const render::Picture>(frame);
  benchmark::RegisterBenchmark("stage/binarize", [picture](benchmark::State& state) {
    // One byte per pixel, allocated before the timed loop. The cast precedes the multiplication,
    // so the product is not formed in int.
    std::vector<std::uint8_t> binary(static_cast<std::size_t>(picture->width) * picture->height);
    for (auto _ : state) {
      benchmark::DoNotOptimize(QrBinarizePicture(picture->pixels, picture->width, picture->height, binary));
      benchmark::DoNotOptimize(binary.data());
    }
  })->Unit(benchmark::kMicrosecond);
}
