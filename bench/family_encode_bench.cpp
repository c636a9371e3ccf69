// SPDX-License-Identifier: Apache-2.0
// Micro QR and rMQR encoding side by side, each call the whole module matrix
// from a text at a fixed version or size and level: MicroEncodeText (its
// shortest segmentation, the automatic mask) against libqrencode's
// QRcode_encodeStringMQR and libzint's ZBarcode_Encode; RmqrEncodeSegments
// (one segment of the text's mode; rMQR has one mask) against
// ZBarcode_Encode.
#include "bench/family_encode_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "bench/peers.h"
#include "engine/micro_encoder.h"
#include "engine/rmqr_encoder.h"
#include "engine/segmentation.h"

#ifdef QR_HAVE_ZINT
#include "bench/zint_peer.h"
#endif

using namespace qr2d::engine;

namespace {

// Texts no shorter segmentation splits: digits, capitals with spaces,
// lower-case words.
std::string TextOfMode(int mode, std::size_t length) {
  // Times Micro QR and rMQR encoders on texts that nearly fill each symbol. For every row a text
  // is grown one character at a time up to a share of the symbol's data capacity, and the same
  // text then goes to each encoder's benchmark, so they all do the same job. Setup stays outside
  // the timed loops, while the result of each call is checked inside them. The registering
  // function returns one record per symbol with the text's length and fill; the zint benchmarks
  // exist only when QR_HAVE_ZINT is defined.
  constexpr std::string_view kDigits = "31415926535897932384626433832795";
  constexpr std::string_view kCapitals = "MICRO QR AND RMQR ON LABELS ";
  constexpr std::string_view kWords = "the quick brown fox jumps over the lazy dog ";
  const std::string_view source = mode == kQrModeNumeric ? kDigits : mode == kQrModeAlnum ? kCapitals : kWords;
  std::string text;
  // The source repeats from its start: the digits number 32, so character 32 is the first one
  // again. A longer text therefore always begins with the shorter one.
  for (std::size_t i = 0; i < length; ++i) text += source[i % source.size()];
  return text;
}

// This is a view, not a copy: the string must outlive the span and stay unchanged, so never pass a
// temporary whose bytes are needed later.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const char* ModeName(int mode) {
  return mode == kQrModeNumeric ? "numeric" : mode == kQrModeAlnum ? "alnum" : "byte";
}

// The longest text of the mode whose bits (bitsOf) stay within the share of
// the capacity.
template <typename BitsOf>
std::string FillingText(int mode, long capacityBits, BitsOf bitsOf) {
  constexpr double kFill = 0.9;
  std::string text;
  // The loop has no bound of its own. It relies on bitsOf growing past the limit or turning
  // negative; if even one character is too much, the result is empty.
  for (std::size_t length = 1;; ++length) {
    std::string longer = TextOfMode(mode, length);
    const long bits = bitsOf(longer);
    // With a capacity of 128 bits the limit is 115.2, so a text of 115 bits is kept and one of 116
    // ends the search.
    if (bits < 0 || bits > kFill * capacityBits) return text;
    text = std::move(longer);
  }
}

struct MicroRow {
  int version;
  MicroLevel level;
  int mode;
};

// libqrencode and zint number Micro QR's levels from L; M1 takes L.
int PeerLevelIndex(MicroLevel level) { return level == MicroLevel::DetectionOnly ? 0 : static_cast<int>(level) - 1; }

// The text is taken by value, so the view in input stays valid for the whole run.
void EncodeMicroOurs(benchmark::State& state, MicroRow row, std::string text) {
  std::vector<std::uint8_t> matrix(kMicroMaxModules);
  const QrTextInput input{BytesOf(text), {}};
  for (auto _ : state) {
    // Set afresh for each call, so that nothing the encoder may write into it, such as the mask it
    // settled on, reaches the next one.
    MicroSymbolInfo info{};
    info.version = row.version;
    info.level = row.level;
    info.mask = kMicroMaskAuto;
    int size = 0;
    if (MicroEncodeText(info, input, kMicroEveryMode, matrix, size) != QR_OK ||
        size != MicroSymbolSize(row.version)) {
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::DoNotOptimize(matrix.data());
  }
}

void EncodeMicroQrencode(benchmark::State& state, MicroRow row, std::string text) {
  for (auto _ : state) {
    // The wrapper's result is compared with the symbol's side in modules, not with the version
    // number.
    if (QrencodeEncodeMicro(text, row.version, PeerLevelIndex(row.level)) != MicroSymbolSize(row.version)) {
      state.SkipWithError("libqrencode failed");
      break;
    }
  }
}

// The size is an index into RmqrSizes, obtained from height and width by RmqrSizeIndex.
struct RmqrRow {
  int sizeIndex;
  int level;
  int mode;
};

void EncodeRmqrOurs(benchmark::State& state, RmqrRow row, std::string text) {
  // The segment views the by-value text above. Segment, request and symbol are all set up once and
  // reused by every iteration.
  const RmqrSegment segment{row.mode, BytesOf(text)};
  RmqrEncodeRequest request;
  request.level = row.level;
  request.sizeIndex = row.sizeIndex;
  RmqrSymbol symbol;
  for (auto _ : state) {
    if (RmqrEncodeSegments(request, std::span(&segment, 1), symbol) != QR_OK) {
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::DoNotOptimize(symbol.modules.data());
  }
}

#ifdef QR_HAVE_ZINT
// The symbol is set up once, outside the timed loop; each call clears it.
void ZintLoop(benchmark::State& state, const ZintSymbol& symbol, const std::string& text, int rows, int width) {
  // Checked before the loop, since the encode call below is handed the raw pointer.
  if (symbol == nullptr) {
    state.SkipWithError("ZBarcode_Create failed");
    return;
  }
  for (auto _ : state) {
    int r = 0, w = 0;
    // Both dimensions are compared, because rMQR symbols of one height come in several widths.
    if (!ZintEncode(symbol.get(), BytesOf(text), r, w) || r != rows || w != width) {
      state.SkipWithError("zint failed, or made another symbol");
      break;
    }
  }
}

void EncodeMicroZint(benchmark::State& state, MicroRow row, std::string text) {
  // Micro QR symbols are square, so one side serves as both rows and width.
  const int side = MicroSymbolSize(row.version);
  ZintLoop(state, MakeZintMicroQr(row.version, PeerLevelIndex(row.level)), text, side, side);
}

void EncodeRmqrZint(benchmark::State& state, RmqrRow row, std::string text) {
  const RmqrSize size = RmqrSizes[row.sizeIndex];
  // Levels are counted from L as 0, as in PeerLevelIndex, which puts M at 1 and H at 3; rMQR has
  // no other levels.
  ZintLoop(state, MakeZintRmqr(row.sizeIndex, row.level == kRmqrLevelM ? 1 : 3), text, size.height, size.width);
}
#endif

// The arguments are copied into the registered benchmark, so the row and the text may go out of
// scope in the registering loop before anything runs.
template <typename Function, typename... Args>
void Register(const std::string& name, Function function, Args... args) {
  benchmark::RegisterBenchmark(name.c_str(), function, args...)
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->MinTime(0.1);
}

}  // namespace

std::vector<FamilyEncodeRow> RegisterFamilyEncodeBenchmarks() {
  std::vector<FamilyEncodeRow> rows;
  // Each mode is one its version can hold: M1 takes digits only, M2 adds capitals, and bytes begin
  // with M3.
  constexpr MicroRow kMicroRows[] = {{1, MicroLevel::DetectionOnly, kQrModeNumeric},
                                     {2, MicroLevel::M, kQrModeAlnum},
                                     {3, MicroLevel::M, kQrModeByte},
                                     {4, MicroLevel::M, kQrModeByte}};
  for (const MicroRow& row : kMicroRows) {
    const long capacity = kMicroSymbols[MicroSymbolNumber(row.version, row.level)].dataBits;
    const QrStreamFormat format = MicroStreamFormat(row.version);
    // The same measure steers the growth of the text and gives the fill reported in the row, so
    // the two cannot disagree.
    const auto bitsOf = [&](const std::string& text) {
      return static_cast<long>(QrSegmentBits(row.mode, text.size(), text.size(), format));
    };
    const std::string text = FillingText(row.mode, capacity, bitsOf);
    char name[8];
    // The level indexes the letters directly: M has the value 2 and picks 'M'. M1 has no level to
    // choose and gets no suffix.
    if (row.level == MicroLevel::DetectionOnly) std::snprintf(name, sizeof name, "M%d", row.version);
    else std::snprintf(name, sizeof name, "M%d-%c", row.version, " LMQ"[static_cast<int>(row.level)]);
    const std::string prefix = std::string("encode/") + name + "/";
    Register(prefix + "ours", EncodeMicroOurs, row, text);
    Register(prefix + "qrencode", EncodeMicroQrencode, row, text);
#ifdef QR_HAVE_ZINT
    Register(prefix + "zint", EncodeMicroZint, row, text);
#endif
    rows.push_back({name, ModeName(row.mode), static_cast<int>(text.size()),
                    static_cast<double>(bitsOf(text)) / capacity, true});
  }

  struct RmqrPlace {
    int height, width, mode;
  };
  constexpr RmqrPlace kRmqrPlaces[] = {
      {7, 43, kQrModeNumeric}, {11, 77, kQrModeAlnum}, {13, 99, kQrModeByte}, {17, 139, kQrModeByte}};
  for (const RmqrPlace& place : kRmqrPlaces) {
    for (const int level : {kRmqrLevelM, kRmqrLevelH}) {
      const RmqrRow row{RmqrSizeIndex(place.height, place.width), level, place.mode};
      // The capacity comes in codewords of eight bits here, whereas the Micro QR table above gives
      // bits directly.
      const long capacity = 8L * RmqrDataCodewords(row.sizeIndex, level);
      const auto bitsOf = [&](const std::string& text) {
        const RmqrSegment segment{row.mode, BytesOf(text)};
        return RmqrStreamBits(std::span(&segment, 1), row.sizeIndex);
      };
      const std::string text = FillingText(row.mode, capacity, bitsOf);
      char name[16];
      // The longest name, "R17x139-M", takes nine characters and the terminator, which fits the
      // sixteen.
      std::snprintf(name, sizeof name, "R%dx%d-%c", place.height, place.width, level == kRmqrLevelM ? 'M' : 'H');
      const std::string prefix = std::string("encode/") + name + "/";
      Register(prefix + "ours", EncodeRmqrOurs, row, text);
#ifdef QR_HAVE_ZINT
      Register(prefix + "zint", EncodeRmqrZint, row, text);
#endif
      rows.push_back({name, ModeName(row.mode), static_cast<int>(text.size()),
                      static_cast<double>(bitsOf(text)) / capacity, false});
    }
  }
  return rows;
}
