// QrDecodeImage on 640 x 480 camera-like frames: rendered symbols (tilted,
// blurred, noisy, dim), a frame without a symbol (what the camera loop sees
// most of the time), the binarisation alone, and the corpus's camera frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/locator/binarize.h"
#include "image/picture_file.h"
#include "tests/locator/support/render.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A byte-mode symbol of the version at level M, rendered into a frame.
render::Picture Frame(int version) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrDataCodewords(version, 1) - 4));
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = kQrModeByte;
  int size = 0;
  if (QrEncoding(info, data, matrix, size) != QR_OK) return {};
  render::Options o;
  o.width = kWidth, o.height = kHeight;
  o.moduleSize = 300.0 / size;  // the symbol spans about 300 pixels
  o.rotation = 12;
  o.perspective = 0.02;
  o.blur = 1;
  o.noise = 6;
  o.dark = 45;
  o.light = 190;
  return render::RenderSymbol(matrix, size, o);
}

// Decodes the frame each iteration; "decoded" says whether it was read.
void RunDecode(benchmark::State& state, const render::Picture& frame) {
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  QrResult last = QR_OK;
  for (auto _ : state) {
    QrSymbolInfo info{};
    std::int32_t length = static_cast<std::int32_t>(out.size());
    last = QrDecodeImage(ws, info, frame.pixels.data(), frame.width, frame.height, kQrOutputText, out.data(), length);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["decoded"] = last == QR_OK ? 1 : 0;
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeFrame(benchmark::State& state) {
  const render::Picture frame = Frame(static_cast<int>(state.range(0)));
  if (frame.pixels.empty()) {
    state.SkipWithError("encoding failed");
    return;
  }
  RunDecode(state, frame);
}

void BM_DecodeFrameWithoutSymbol(benchmark::State& state) {
  render::Options o;
  o.width = kWidth, o.height = kHeight;
  o.noise = 30;
  o.light = 140;
  const std::vector<std::uint8_t> empty(21 * 21, 0);
  RunDecode(state, render::RenderSymbol(empty, 21, o));
}

void BM_Binarize(benchmark::State& state) {
  const render::Picture frame = Frame(5);
  std::vector<std::uint8_t> binary(static_cast<std::size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(QrBinarizePicture(frame.pixels, kWidth, kHeight, binary));
    benchmark::DoNotOptimize(binary.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The corpus's 640 x 480 pictures in turn; "decoded" is the share read.
void BM_DecodeCorpusFrames(benchmark::State& state) {
  std::vector<render::Picture> frames;
  const std::filesystem::path root = std::filesystem::path(QR_CORPUS_DIR) / "zxing-blackbox";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".png" && it->path().extension() != ".jpg") continue;
    DibImage image;
    if (!ReadPictureFile(it->path(), image).Ok() || image.Width() != kWidth || image.Height() != kHeight) continue;
    const auto px = image.Pixels();
    frames.push_back({image.Width(), image.Height(), std::vector<std::uint8_t>(px.begin(), px.end())});
  }
  if (frames.empty()) {
    state.SkipWithError("no corpus frames");
    return;
  }
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  std::size_t next = 0;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    const render::Picture& f = frames[next++ % frames.size()];
    QrSymbolInfo info{};
    std::int32_t length = static_cast<std::int32_t>(out.size());
    decoded += QrDecodeImage(ws, info, f.pixels.data(), f.width, f.height, kQrOutputText, out.data(), length) == QR_OK;
  }
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["decoded"] = static_cast<double>(decoded) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_DecodeFrame)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFrameWithoutSymbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCorpusFrames)->Unit(benchmark::kMillisecond);
