// SPDX-License-Identifier: Apache-2.0
// The public entries as a user calls them, one iteration a pass over a set:
// our qr2d::Decoder::decode (default options, one Decoder for the whole run)
// on a Grey8 view, and zxing-cpp's ReadBarcode and ReadBarcodes (QR Code
// only, default hints otherwise) on an ImageFormat::Lum view of the same
// pixels. Only the call is timed; matching what it read against what the
// picture holds comes after.
#include "bench/api_bench.h"

#include <benchmark/benchmark.h>
#include <qr2d/qr2d.h>

// zxing-cpp 1.4 gives the text as UTF-8 only when asked to.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/api_inputs.h"
#include "bench/set_timing.h"

namespace {

using Pictures = std::shared_ptr<const std::vector<ApiPicture>>;

// The generated sets: the first pictures of tests/corpus's own seed.
constexpr std::uint32_t kKindSeed = 20261219;
constexpr int kPicturesPerKind = 10;

// A set made when a benchmark first needs it, so that a filter that leaves
// out its rows leaves out their making too.
struct LazySet {
  std::function<Pictures()> make;
  // Null until first needed. A set that came out empty holds a pointer to an empty vector, so it
  // is not made again.
  Pictures pictures;
};

// The benchmarks of a set share its LazySet, so the first one to run pays for the making and the
// others get the same pictures. The reference holds as long as the set does.
const std::vector<ApiPicture>& Made(LazySet& set) {
  if (!set.pictures) set.pictures = set.make();
  return *set.pictures;
}

struct SetDefinition {
  std::string name;
  std::string label;
  // Runs long after Sets() has returned, so it must own or share what it captures.
  std::function<Pictures()> make;
  bool large = false;  // pictures of megapixels: a few passes only
  bool rgb = false;    // a row of our decode as RGB24 too
};

// Shared and const, so that a set can be passed around without copying its pixels.
Pictures Share(std::vector<ApiPicture> pictures) {
  return std::make_shared<const std::vector<ApiPicture>>(std::move(pictures));
}

// No picture gives an empty set, which Usable() reports instead of timing a pass over nothing.
Pictures One(std::optional<ApiPicture> picture) {
  std::vector<ApiPicture> pictures;
  if (picture) pictures.push_back(std::move(*picture));
  return Share(std::move(pictures));
}

using OurSymbols = qr2d::Result<std::vector<qr2d::Symbol>>;

// The view only points at the pixels, so g must outlive it.
qr2d::ImageView GreyView(const GreyPicture& g) {
  return {g.pixels.data(), g.pixels.size(), g.width, g.height, qr2d::PixelFormat::Grey8};
}

// No byte count is passed here, so the pixels must really hold width x height bytes.
ZXing::ImageView ZxingView(const GreyPicture& g) {
  return {g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum};
}

// Limited to one symbology, so that the time holds no search for others.
ZXing::DecodeHints QrOnly() { return ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode); }

// A decode that failed counts as nothing met rather than ending the run. The two small functions
// tell CountMet() where one symbol keeps its bytes and its text.
std::size_t OursMet(const ApiPicture& picture, const OurSymbols& symbols) {
  if (!symbols) return 0;
  return CountMet(
      Expectations(picture), *symbols, [](const qr2d::Symbol& s) { return std::span<const std::uint8_t>(s.bytes); },
      [](const qr2d::Symbol& s) { return s.text; });
}

// Results that are not valid are left out before counting. Only pointers are gathered, so the
// results must stay alive during the call.
std::size_t ZxingMet(const ApiPicture& picture, std::span<const ZXing::Result> results) {
  std::vector<const ZXing::Result*> valid;
  for (const ZXing::Result& r : results)
    if (r.isValid()) valid.push_back(&r);
  return CountMet(
      Expectations(picture), valid, [](const ZXing::Result* r) { return std::span<const std::uint8_t>(r->bytes()); },
      [](const ZXing::Result* r) { return r->text(); });
}

// ReadBarcode gives a single result; seen as a span of one, it is counted the same way as the list
// from ReadBarcodes.
std::size_t ZxingMet(const ApiPicture& picture, const ZXing::Result& result) {
  return ZxingMet(picture, std::span(&result, 1));
}

// The same grey levels, three bytes a pixel.
std::vector<std::uint8_t> Rgb(const GreyPicture& g) {
  std::vector<std::uint8_t> rgb(g.pixels.size() * 3);
  // Pixel i fills bytes 3i to 3i + 2, so pixel 2 goes to bytes 6, 7 and 8.
  for (std::size_t i = 0; i < g.pixels.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = g.pixels[i];
  return rgb;
}

// The set's pictures, or none when it could not be made (the benchmark then
// says so).
const std::vector<ApiPicture>* Usable(benchmark::State& state, LazySet& set) {
  const std::vector<ApiPicture>& pictures = Made(set);
  // One picture without pixels rules out the whole set, as a pass over the rest would not be
  // comparable.
  const bool made = !pictures.empty() && std::ranges::none_of(pictures, [](const ApiPicture& p) { return p.grey.pixels.empty(); });
  if (made) return &pictures;
  // This marks the run as failed but does not leave the benchmark function, so the caller has to
  // return on the null pointer.
  state.SkipWithError("the set's pictures could not be made");
  return nullptr;
}

// Puts the symbols met beside those the pictures hold, so that a fast time can be told from one
// that missed symbols.
void Report(benchmark::State& state, const std::vector<ApiPicture>& pictures, const SetReads& reads) {
  std::size_t present = 0;
  for (const ApiPicture& p : pictures) present += SymbolsPresent(p);
  state.counters["symbols"] = static_cast<double>(reads.symbols);
  state.counters["present"] = static_cast<double>(present);
}

// Our decode of every picture through its view(index).
template <typename View>
void TimeOurs(benchmark::State& state, qr2d::Decoder& decoder, const std::vector<ApiPicture>& pictures, View&& view) {
  // The first function is the timed call, the second the matching afterwards. The view is made
  // inside the timed part, so view() should do no more than wrap existing pixels.
  const SetReads reads = RunSet(
      state, pictures.size(), [&](std::size_t i) { return decoder.decode(view(i)); },
      [&](std::size_t i, const OurSymbols& symbols) { return OursMet(pictures[i], symbols); });
  Report(state, pictures, reads);
}

// read(view, hints): zxing-cpp's entry on each picture's grey view.
template <typename Read>
void TimeZxing(benchmark::State& state, const std::vector<ApiPicture>& pictures, Read&& read) {
  // Built once, ahead of the timed calls.
  const ZXing::DecodeHints hints = QrOnly();
  // The result's type differs between the two entries, one result or a list, so the matching
  // function takes auto and the overloads of ZxingMet() sort it out.
  const SetReads reads = RunSet(
      state, pictures.size(), [&](std::size_t i) { return read(ZxingView(pictures[i].grey), hints); },
      [&](std::size_t i, const auto& result) { return ZxingMet(pictures[i], result); });
  Report(state, pictures, reads);
}

// Of the corpus, the pictures our decode does not read.
Pictures NotReadByUs(const std::vector<ApiPicture>& corpus) {
  // A Decoder of its own, so that the benchmarks' Decoders do not meet these pictures before their
  // runs.
  qr2d::Decoder decoder;
  std::vector<ApiPicture> missed;
  // One expected symbol met is enough to count as read, so a picture read only in part is left out
  // of the set.
  for (const ApiPicture& p : corpus)
    if (OursMet(p, decoder.decode(GreyView(p.grey))) == 0) missed.push_back(p);
  return Share(std::move(missed));
}

Pictures Sheet(qrtest::LabelSheetLayout layout) { return One(LabelSheetPicture(layout)); }

// Sets only what differs between the sheets; the other fields keep the layout's defaults unless
// the caller changes them afterwards.
qrtest::LabelSheetLayout Grid(int columns, int rows, int modulePixels, int maxVersion, std::string tag) {
  qrtest::LabelSheetLayout layout;
  layout.columns = columns, layout.rows = rows, layout.modulePixels = modulePixels, layout.maxVersion = maxVersion;
  layout.tag = std::move(tag);
  return layout;
}

// Every set, in the order of the table.
std::vector<SetDefinition> Sets(const std::vector<CorpusPicture>& corpus) {
  // Converted here and not on first need, because two sets share it; the functions below hold the
  // pointer, not a copy.
  const Pictures all = Share(CorpusPictures(corpus));
  std::vector<SetDefinition> sets;
  sets.push_back({"corpus-all", "corpus, every picture", [all] { return all; }, false, true});
  // The members depend on our own decoder, so times from different decoders may cover different
  // pictures. If it reads everything the set is empty and its benchmarks end with the error from
  // Usable().
  sets.push_back({"corpus-unread", "corpus, no rung reads", [all] { return NotReadByUs(*all); }});
  sets.push_back({"kinds-noise", "generated: noise", [] {
                     const corpus::Kind noise[] = {corpus::Kind::Noise};
                     return Share(KindPictures(noise, kPicturesPerKind, kKindSeed));
                   }});
  // The same seed and count a kind as for the noise set above.
  sets.push_back({"kinds-all", "generated: every kind",
                   [] { return Share(KindPictures(corpus::kKinds, kPicturesPerKind, kKindSeed)); }});
  struct Frame {
    int width, height;
    double modulePx;
  };
  for (const Frame f : {Frame{640, 480, 5}, Frame{1920, 1080, 8}, Frame{4000, 3000, 16}}) {
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    // Of the three sizes only 4000 x 3000, with 12,000,000 pixels, is large; 1920 x 1080 has
    // 2,073,600.
    const bool large = f.width * f.height >= 4'000'000;
    // The frame is captured by value, as the loop variable is gone when the picture is made.
    sets.push_back({"desk-" + size, "desk " + size + ", a symbol",
                     [f] { return One(DeskFrame(f.width, f.height, f.modulePx)); }, large});
    // The same desk size without a symbol, which gives the cost of a search that has nothing to
    // find.
    sets.push_back({"desk-" + size + "-empty", "desk " + size + ", no symbol",
                     [f] { return One(DeskFrame(f.width, f.height, std::nullopt)); }, large});
  }
  // Square grids of 4, 16 and 64 places, so that the cost can be followed as the number of symbols
  // grows.
  for (const int n : {2, 4, 8})
    sets.push_back({"sheet-" + std::to_string(n) + "x" + std::to_string(n),
                     "sheet " + std::to_string(n) + "x" + std::to_string(n) + " of v1",
                     [n] { return Sheet(Grid(n, n, 4, 1, "grid" + std::to_string(n))); }});
  // A grid of 12 x 9 is 108 places; the picture's size is set on top of what Grid() fills in.
  sets.push_back({"sheet-4000x3000", "sheet 4000x3000, 12x9 of v1-3", [] {
                     qrtest::LabelSheetLayout layout = Grid(12, 9, 9, 3, "sheet");
                     layout.width = 4000, layout.height = 3000;
                     return Sheet(layout);
                   },
                   true});
  sets.push_back({"checkerboard-4000x3000", "checkerboard 4000x3000, 4 px",
                   [] { return One(Checkerboard(4000, 3000, 4)); }, true});
  // 1:1:3:1:1 is the ratio of dark and light across a QR finder pattern, so these stripes put a
  // load on the search for finders.
  sets.push_back({"stripes-4000x3000", "stripes 4000x3000, 1:1:3:1:1",
                   [] { return One(FinderStripes(4000, 3000, 4)); }, true});
  return sets;
}

// A large set runs one pass in each of 3 repetitions, 3 passes in all. For the others the library
// picks the number of passes to fill at least 0.1 s, 5 times over.
void Configure(benchmark::internal::Benchmark* b, bool large) {
  if (large)
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
  else
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.1);
}

}  // namespace

// Registers decode, ReadBarcode and ReadBarcodes for each set, and decode-rgb24 where the set asks
// for it. The rows come back in the order of the sets, with the set's name as the link to the
// benchmarks' names.
std::vector<ApiRow> RegisterApiBenchmarks(const std::vector<CorpusPicture>& corpus) {
  std::vector<ApiRow> rows;
  for (SetDefinition& definition : Sets(corpus)) {
    // The benchmarks run after this function has returned, so each holds a share of the set. Only
    // make is moved out of the definition; its name, label and flags are still used below.
    const auto set = std::make_shared<LazySet>(LazySet{std::move(definition.make), nullptr});
    const std::string prefix = "api/" + definition.name + "/";
    // One Decoder a benchmark, kept over all its runs: it keeps its buffers,
    // as a user's does.
    Configure(benchmark::RegisterBenchmark((prefix + "decode").c_str(),
                                           [set, decoder = std::make_shared<qr2d::Decoder>()](benchmark::State& state) {
                                             // The pictures may be made here, on the first run,
                                             // which is before the timed calls start.
                                             const auto* pictures = Usable(state, *set);
                                             if (pictures == nullptr) return;
                                             TimeOurs(state, *decoder, *pictures,
                                                      [&](std::size_t i) { return GreyView((*pictures)[i].grey); });
                                           }),
              definition.large);
    if (definition.rgb)
      Configure(benchmark::RegisterBenchmark(
                    (prefix + "decode-rgb24").c_str(),
                    [set, decoder = std::make_shared<qr2d::Decoder>()](benchmark::State& state) {
                      const auto* pictures = Usable(state, *set);
                      if (pictures == nullptr) return;
                      // Converted ahead of TimeOurs(), so that the conversion is not timed. The
                      // views point into these buffers, which must therefore last until it
                      // returns.
                      std::vector<std::vector<std::uint8_t>> rgb;
                      for (const ApiPicture& p : *pictures) rgb.push_back(Rgb(p.grey));
                      TimeOurs(state, *decoder, *pictures, [&](std::size_t i) {
                        const GreyPicture& g = (*pictures)[i].grey;
                        return qr2d::ImageView(rgb[i].data(), rgb[i].size(), g.width, g.height, qr2d::PixelFormat::RGB24);
                      });
                    }),
                definition.large);
    Configure(benchmark::RegisterBenchmark((prefix + "ReadBarcode").c_str(), [set](benchmark::State& state) {
      const auto* pictures = Usable(state, *set);
      if (pictures == nullptr) return;
      TimeZxing(state, *pictures, [](const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
        return ZXing::ReadBarcode(view, hints);
      });
    }), definition.large);
    Configure(benchmark::RegisterBenchmark((prefix + "ReadBarcodes").c_str(), [set](benchmark::State& state) {
      const auto* pictures = Usable(state, *set);
      if (pictures == nullptr) return;
      TimeZxing(state, *pictures, [](const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
        return ZXing::ReadBarcodes(view, hints);
      });
    }), definition.large);
    rows.push_back({definition.name, definition.label});
    // Both rows carry the same set name; the flag tells the RGB24 one apart.
    if (definition.rgb) rows.push_back({definition.name, definition.label + ", RGB24", true});
  }
  return rows;
}
