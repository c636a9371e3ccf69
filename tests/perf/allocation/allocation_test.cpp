// SPDX-License-Identifier: Apache-2.0
// Once the workspace has grown to a picture, locating a symbol in further
// pictures of that size allocates nothing. Counted by replacing the global
// operator new in this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/locator/locate_symbol.h"
#include "engine/read_symbol.h"
#include "tests/locator/support/render.h"

using namespace qr2d::engine;

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

render::Picture Frame(int version) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrDataCodewords(version, 1) - 4), 0x5a);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = kQrModeByte;
  int size = 0;
  if (QrEncoding(info, data, matrix, size) != QR_OK) return {};
  render::Options o;
  o.width = 320, o.height = 240;
  o.moduleSize = 180.0 / (size + 8);
  o.rotation = 6;
  return render::RenderSymbol(matrix, size, o);
}

}  // namespace

TEST(Allocation, NoneWhenLocatingOnceTheWorkspaceHasGrown) {
  std::vector<render::Picture> frames = {Frame(1), Frame(3), Frame(7), render::Uniform(320, 240, 255, 255, 255)};
  QrLocatorWorkspace ws;
  std::vector<std::uint8_t> matrix;
  for (const auto& f : frames) QrLocateSymbol(ws, f.pixels.data(), f.width, f.height, matrix);  // growth
  ASSERT_GT(QrLocateSymbol(ws, frames[2].pixels.data(), 320, 240, matrix), 0);
  for (const auto& f : frames) {
    const long before = allocations.load();
    QrLocateSymbol(ws, f.pixels.data(), f.width, f.height, matrix);
    EXPECT_EQ(allocations.load() - before, 0);
  }
}

// The whole decode of a frame, correction included: the matrix decoder's
// buffers live in the workspace too.
TEST(Allocation, NoneWhenDecodingOnceTheWorkspaceHasGrown) {
  std::vector<render::Picture> frames = {Frame(1), Frame(3), Frame(7)};
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  const auto decode = [&](const render::Picture& f) {
    QrSymbolInfo info{};
    std::int32_t length = static_cast<std::int32_t>(out.size());
    return QrDecodeImage(ws, info, f.pixels.data(), f.width, f.height, kQrOutputText, out.data(), length);
  };
  for (const auto& f : frames) ASSERT_EQ(decode(f), QR_OK);  // growth
  for (const auto& f : frames) {
    const long before = allocations.load();
    EXPECT_EQ(decode(f), QR_OK);
    EXPECT_EQ(allocations.load() - before, 0);
  }

  // A matrix with a damaged codeword: the block is corrected without the heap.
  std::vector<std::uint8_t> data(20, 0x33), matrix(kQrMaxModules);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = kQrModeByte;
  int size = 0;
  ASSERT_EQ(QrEncoding(info, data, matrix, size), QR_OK);
  matrix.resize(static_cast<std::size_t>(size) * size);
  for (int k = 1; k <= 2; ++k) matrix[static_cast<std::size_t>(size * size - k)] ^= 1;  // two modules of the first codeword
  const auto decodeMatrix = [&] {
    QrSymbolInfo read{};
    std::int32_t length = static_cast<std::int32_t>(out.size());
    const QrResult rc = QrDecodeMatrix(ws.decoder, read, matrix, size, kQrOutputText, out.data(), length);
    return rc == QR_OK ? read.correctedCount : rc;
  };
  ASSERT_EQ(decodeMatrix(), 1);
  const long before = allocations.load();
  EXPECT_EQ(decodeMatrix(), 1);
  EXPECT_EQ(allocations.load() - before, 0);
}

// The reading ladder's further attempts keep their buffers in the workspace
// as well: frames the first pass misses (mirrored, on a dark ground, under
// falling light) and one without a symbol.
TEST(Allocation, NoneWhenTheLadderReadsOnceTheWorkspaceHasGrown) {
  std::vector<render::Picture> frames;
  for (const int version : {2, 5}) {
    render::Picture f = Frame(version);
    // Mirrored: the frame's rows reversed and turned, a transposed symbol.
    render::Picture mirrored = f;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        for (int k = 0; k < 3; ++k)
          mirrored.pixels[3 * (static_cast<std::size_t>(y) * f.width + x) + k] =
              f.pixels[3 * (static_cast<std::size_t>(y) * f.width + (f.width - 1 - x)) + k];
    frames.push_back(mirrored);
    render::Picture negative = f;
    for (auto& p : negative.pixels) p = static_cast<std::uint8_t>(255 - p);
    frames.push_back(negative);
  }
  frames.push_back(render::Uniform(320, 240, 200, 200, 200));
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  const auto read = [&](const render::Picture& f) {
    QrSymbolInfo info{};
    std::int32_t length = static_cast<std::int32_t>(out.size());
    return QrReadSymbol(ws, info, f.pixels.data(), f.width, f.height, kQrOutputText, out.data(), length);
  };
  for (const auto& f : frames) read(f);  // growth
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) ASSERT_EQ(read(frames[i]), QR_OK) << "frame " << i;
  for (const auto& f : frames) {
    const long before = allocations.load();
    read(f);
    EXPECT_EQ(allocations.load() - before, 0);
  }
}

// Every symbol of a picture, from BGR and from grey rows as a camera hands
// them (top row first): once grown, a frame of two symbols, one of one and
// one of none read without the heap, the symbols' own buffers included.
TEST(Allocation, NoneWhenEverySymbolIsReadOnceTheWorkspaceHasGrown) {
  const render::Picture one = Frame(3);
  render::Picture two = render::Uniform(2 * one.width, one.height, 255, 255, 255);
  for (int y = 0; y < one.height; ++y)
    for (int half = 0; half < 2; ++half)
      std::copy_n(&one.pixels[3 * static_cast<std::size_t>(y) * one.width], 3 * one.width,
                  &two.pixels[3 * (static_cast<std::size_t>(y) * two.width + half * one.width)]);
  const std::vector<render::Picture> frames = {two, one, render::Uniform(320, 240, 200, 200, 200)};
  std::vector<std::vector<std::uint8_t>> greys;
  for (const render::Picture& f : frames) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(f.width) * f.height);
    // Stored bottom-up, handed top row first.
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        grey[static_cast<std::size_t>(f.height - 1 - y) * f.width + x] =
            f.pixels[3 * (static_cast<std::size_t>(y) * f.width + x) + 1];
    greys.push_back(std::move(grey));
  }
  for (const bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey rows" : "BGR");
    QrDecodeWorkspace ws;
    std::vector<QrSymbolRead> symbols;
    const auto read = [&](std::size_t i) {
      const render::Picture& f = frames[i];
      const QrPixels pixels = grey ? QrPixels{greys[i].data(), f.width, f.height, QrPixelKind::kGrey, f.width}
                                   : QrPixels{f.pixels.data(), f.width, f.height, QrPixelKind::kBgr};
      QrReadSymbols(ws, pixels, kQrOutputText, QrReadLimits{}, symbols);
      return symbols.size();
    };
    for (std::size_t i = 0; i < frames.size(); ++i) read(i);  // growth
    const std::vector<std::size_t> expected = {2, 1, 0};
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The same frame twice: the second read finds every buffer grown.
      read(i);
      const long before = allocations.load();
      EXPECT_EQ(read(i), expected[i]) << "frame " << i;
      EXPECT_EQ(allocations.load() - before, 0) << "frame " << i;
    }
  }
}
