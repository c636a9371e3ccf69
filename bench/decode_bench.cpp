// Decoding side by side: our QrDecodeImage (the first pass) and QrReadSymbol
// (the reading ladder) with a reused workspace on the 24-bit picture against
// zxing-cpp and ZBar on the same picture in grey. One iteration reads every
// picture of a set once.
#include "bench/decode_bench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "bench/peers.h"
#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/locator/binarize.h"
#include "engine/locator/locate_symbol.h"
#include "engine/read_symbol.h"

namespace {

constexpr int kRepetitions = 5;

// The characters of a segment stream (the parser's output), segment after
// segment; false when the stream is malformed.
bool StreamContent(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>& content) {
  content.clear();
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::uint8_t mode = stream[at];
    const std::size_t header = mode == kQrModeHanzi ? 4 : 3;
    if (at + header > stream.size()) return false;
    const std::size_t count = static_cast<std::size_t>(stream[at + header - 2]) << 8 | stream[at + header - 1];
    const std::size_t bytes = mode == kQrModeHanzi ? 2 * count : count;
    if (at + header + bytes > stream.size()) return false;
    content.insert(content.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + header),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + header + bytes));
    at += header + bytes;
  }
  return true;
}

// rc and the text output of one of our decodes: read, and the expected bytes
// when given.
bool Matches(QrResult rc, const std::vector<std::uint8_t>& out, std::int32_t length,
             const std::vector<std::uint8_t>* expected) {
  if (rc != QR_OK) return false;
  if (expected == nullptr) return true;
  thread_local std::vector<std::uint8_t> content;
  return StreamContent(std::span(out).first(static_cast<std::size_t>(length)), content) && content == *expected;
}

// The first pass alone, or the whole reading ladder: same contract.
using DecodeEntry = QrResult (*)(QrDecodeWorkspace&, QrSymbolInfo&, const std::uint8_t*, std::int32_t, std::int32_t,
                                 std::int32_t, std::uint8_t*, std::int32_t&);

QrResult FirstPass(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                   std::int32_t height, std::int32_t kind, std::uint8_t* out, std::int32_t& length) {
  return QrDecodeImage(ws, info, pixels, width, height, kind, out, length);
}

QrResult Ladder(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                std::int32_t height, std::int32_t kind, std::uint8_t* out, std::int32_t& length) {
  return QrReadSymbol(ws, info, pixels, width, height, kind, out, length);
}

bool Reads(DecodeEntry decode, QrDecodeWorkspace& ws, std::vector<std::uint8_t>& out, const render::Picture& p,
           const std::vector<std::uint8_t>* expected = nullptr) {
  QrSymbolInfo info{};
  std::int32_t length = static_cast<std::int32_t>(out.size());
  const QrResult rc = decode(ws, info, p.pixels.data(), p.width, p.height, kQrOutputText, out.data(), length);
  return Matches(rc, out, length, expected);
}

bool OursReads(QrDecodeWorkspace& ws, std::vector<std::uint8_t>& out, const render::Picture& p,
               const std::vector<std::uint8_t>* expected = nullptr) {
  return Reads(FirstPass, ws, out, p, expected);
}

bool LadderReads(QrDecodeWorkspace& ws, std::vector<std::uint8_t>& out, const render::Picture& p,
                 const std::vector<std::uint8_t>* expected = nullptr) {
  return Reads(Ladder, ws, out, p, expected);
}

const std::vector<std::uint8_t>* Expected(const DecodeSet& set, std::size_t i) {
  return set.expected.empty() ? nullptr : &set.expected[i];
}

std::vector<std::uint8_t> OutputBuffer() {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
}

// Runs read(picture index) over the whole set each iteration; "read" is the
// share of the set that was read.
template <typename Read>
void RunSet(benchmark::State& state, std::size_t count, Read&& read) {
  std::size_t readCount = 0;
  for (auto _ : state) {
    readCount = 0;
    for (std::size_t i = 0; i < count; ++i) readCount += read(i) ? 1 : 0;
    benchmark::ClobberMemory();
  }
  state.counters["pictures"] = static_cast<double>(count);
  state.counters["read"] = count == 0 ? 0 : static_cast<double>(readCount) / static_cast<double>(count);
}

}  // namespace

DecodeSet MakeDecodeSet(std::string name, std::vector<render::Picture> pictures) {
  DecodeSet set{std::move(name), std::move(pictures), {}, {}};
  for (const auto& p : set.pictures) set.grey.push_back(GreyFromBgr(p));
  return set;
}

DecodeSet CleanSymbolSet(std::string name, const std::vector<CleanSymbol>& symbols) {
  DecodeSet set{std::move(name), {}, {}, {}};
  for (const CleanSymbol& s : symbols) {
    set.pictures.push_back(s.picture);
    set.grey.push_back(GreyFromBgr(s.picture));
    set.expected.push_back(s.payload);
  }
  return set;
}

DecodeSet CorpusReadByAll(const std::vector<CorpusPicture>& corpus) {
  DecodeSet set{"corpus", {}, {}, {}};
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out = OutputBuffer();
  const ZbarScanner scanner = MakeZbarQrScanner();
  for (const auto& c : corpus) {
    GreyPicture grey = GreyFromBgr(c.picture);
    if (!OursReads(ws, out, c.picture) || !ZxingReadsQr(grey) || !ZbarReadsQr(scanner.get(), grey)) continue;
    set.pictures.push_back(c.picture);
    set.grey.push_back(std::move(grey));
  }
  return set;
}

CorpusCheck CheckCorpus(const std::vector<CorpusPicture>& corpus) {
  CorpusCheck check;
  QrLocatorWorkspace ws;
  std::vector<std::uint8_t> matrix;
  QrDecodeWorkspace decodeWs;
  std::vector<std::uint8_t> out = OutputBuffer();
  const auto add = [&](std::int64_t v) {
    for (int i = 0; i < 8; ++i) check.digest = (check.digest ^ static_cast<std::uint8_t>(v >> (8 * i))) * 1099511628211ull;
  };
  for (const auto& c : corpus) {
    const QrResult located = QrLocateSymbol(ws, c.picture.pixels.data(), c.picture.width, c.picture.height, matrix);
    add(located);
    for (const std::uint8_t m : matrix) check.digest = (check.digest ^ m) * 1099511628211ull;
    check.located += located > 0;
    check.decoded += OursReads(decodeWs, out, c.picture);
    check.decodedByLadder += LadderReads(decodeWs, out, c.picture);
  }
  check.pictures = static_cast<int>(corpus.size());
  return check;
}

void RegisterDecodeBenchmarks(std::vector<DecodeSet> sets) {
  for (auto& s : sets) {
    const auto set = std::make_shared<const DecodeSet>(std::move(s));
    const std::string prefix = "decode/" + set->name + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), [set](benchmark::State& state) {
      QrDecodeWorkspace ws;
      std::vector<std::uint8_t> out = OutputBuffer();
      RunSet(state, set->pictures.size(),
             [&](std::size_t i) { return OursReads(ws, out, set->pictures[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "ladder").c_str(), [set](benchmark::State& state) {
      QrDecodeWorkspace ws;
      std::vector<std::uint8_t> out = OutputBuffer();
      RunSet(state, set->pictures.size(),
             [&](std::size_t i) { return LadderReads(ws, out, set->pictures[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "zxing").c_str(), [set](benchmark::State& state) {
      RunSet(state, set->grey.size(), [&](std::size_t i) { return ZxingReadsQr(set->grey[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
    benchmark::RegisterBenchmark((prefix + "zbar").c_str(), [set](benchmark::State& state) {
      const ZbarScanner scanner = MakeZbarQrScanner();
      RunSet(state, set->grey.size(),
             [&](std::size_t i) { return ZbarReadsQr(scanner.get(), set->grey[i], Expected(*set, i)); });
    })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.1);
  }
}

void RegisterStageBenchmarks(const render::Picture& frame) {
  const auto picture = std::make_shared<const render::Picture>(frame);
  benchmark::RegisterBenchmark("stage/binarize", [picture](benchmark::State& state) {
    std::vector<std::uint8_t> binary(static_cast<std::size_t>(picture->width) * picture->height);
    for (auto _ : state) {
      benchmark::DoNotOptimize(QrBinarizePicture(picture->pixels, picture->width, picture->height, binary));
      benchmark::DoNotOptimize(binary.data());
    }
  })->Unit(benchmark::kMicrosecond);
}
