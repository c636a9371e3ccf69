// SPDX-License-Identifier: Apache-2.0
// Pins the engine's results: any change to a located ModuleMatrix, a result
// code, a chosen mask, a penalty score or an encoded matrix changes a digest.
// The digests were recorded from the engine before its hot paths were sped up;
// every input is generated here. QR_PRINT_DIGESTS=1 prints the current values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/locator/locate_symbol.h"
#include "engine/penalty.h"
#include "tests/locator/support/render.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// FNV-1a, 64 bits.
struct Digest {
  // Every Add continues from this running value, so the order of the calls is part of the digest.
  // Lengths are not mixed in: an empty span leaves the value unchanged.
  std::uint64_t value = 14695981039346656037ull;
  void Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) value = (value ^ b) * 1099511628211ull;
  }
  void Add(std::int64_t v) {
    // Feeds eight bytes, lowest first, by shifting rather than by reading memory, so the digest
    // does not depend on the host's byte order or on the width of the caller's integer type.
    for (int i = 0; i < 8; ++i) value = (value ^ static_cast<std::uint8_t>(v >> (8 * i))) * 1099511628211ull;
  }
};

// The value is printed before the comparison, as a literal that can be pasted into the test. The
// variable only has to exist; its content is not looked at.
void ExpectDigest(const char* name, const Digest& d, std::uint64_t expected) {
  if (std::getenv("QR_PRINT_DIGESTS") != nullptr) std::printf("%s 0x%016llxull\n", name, static_cast<unsigned long long>(d.value));
  EXPECT_EQ(d.value, expected) << name;
}

// A linear congruential generator modulo 2^32, relying on unsigned wrap-around. Its constants
// shape the inputs of nearly every digest here, so changing them changes the expected values.
Bytes Pattern(std::size_t length, unsigned seed) {
  Bytes b(length);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat quickly: the lowest byte
    // has a period of at most 256.
    v = static_cast<std::uint8_t>(x >> 24);
  }
  return b;
}

// One encoder run with its outcome. The matrix holds size * size modules after success and is
// empty after a failure.
struct Encoded {
  QrResult result = 0;
  QrSymbolInfo info{};
  Bytes matrix;
  int size = 0;
};

// Byte mode, nearly full at the version and level index.
Encoded EncodeVersion(int version, int level, int mask, unsigned seed) {
  // Four codewords are left for the header: 4 mode bits and a count of up to 16 bits need 2.5
  // bytes. With 19 data codewords this gives 15 bytes of data.
  const Bytes data = Pattern(static_cast<std::size_t>(QrDataCodewords(version, level) - 4), seed);
  Encoded e;
  e.info.ecLevel = level;
  e.info.mask = mask;
  e.info.codingType = kQrModeByte;
  e.matrix.assign(kQrMaxModules, 0);
  e.result = QrEncoding(e.info, data, e.matrix, e.size);
  // Drops the unused tail of the largest-size buffer, so that only the symbol's own modules reach
  // the digest.
  e.matrix.resize(e.result == QR_OK ? static_cast<std::size_t>(e.size) * e.size : 0);
  return e;
}

// Adds the version and mask as the encoder left them in info, which pins its automatic choices as
// well as the modules.
void AddEncoded(Digest& d, const Encoded& e) {
  d.Add(e.result);
  d.Add(e.info.version);
  d.Add(e.info.mask);
  d.Add(e.size);
  d.Add(e.matrix);
}

// The located matrix and the decoded outcome of one picture.
void AddPicture(Digest& d, QrDecodeWorkspace& ws, const render::Picture& pic) {
  Bytes matrix;
  // Locating runs on its own first, so a changed matrix shows even where error correction would
  // still give the same text. The result and matrix are added after a failure too.
  const QrResult located = QrLocateSymbol(ws.locator, pic.pixels.data(), pic.width, pic.height, matrix);
  d.Add(located);
  d.Add(matrix);
  Bytes out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  std::int32_t length = static_cast<std::int32_t>(out.size());
  QrSymbolInfo info{};
  const QrResult decoded = QrDecodeImage(ws, info, pic.pixels.data(), pic.width, pic.height, kQrOutputText, out.data(), length);
  d.Add(decoded);
  d.Add(info.version);
  d.Add(info.ecLevel);
  d.Add(info.mask);
  d.Add(info.correctedCount);
  // Only the reported length is added, and only on success, so leftover buffer content cannot
  // affect the digest. The info fields above are added in either case.
  if (decoded == QR_OK) d.Add(std::span<const std::uint8_t>(out.data(), static_cast<std::size_t>(length)));
  // One line per picture helps to find which one moved a digest that covers many.
  if (std::getenv("QR_PRINT_DIGESTS") != nullptr)
    std::printf("  %dx%d: located %08x, decoded %08x\n", pic.width, pic.height, static_cast<unsigned>(located),
                static_cast<unsigned>(decoded));
}

// The rows of kScenes fill these fields by position, so a new or moved field must be matched in
// every row.
struct Scene {
  int version;
  double moduleSize;
  double rotation;
  double perspective;
  int blur;
  double noise;
  int dark;
  int light;
  int width;  // 0: fitted picture
  int height;
};

// Clean, rotated, tilted, blurred, noisy and dim pictures, some of them
// beyond reading.
constexpr Scene kScenes[] = {
    {1, 4, 0, 0, 0, 0, 0, 255, 0, 0},          {1, 1, 0, 0, 0, 0, 0, 255, 0, 0},
    {1, 6, 45, 0, 0, 0, 0, 255, 0, 0},         {2, 12, 12, 0.02, 1, 6, 45, 190, 640, 480},
    {3, 5, 90, 0, 0, 0, 0, 255, 0, 0},         {4, 5, 180, 0, 1, 0, 0, 255, 0, 0},
    {5, 5, 270, 0.03, 0, 10, 30, 220, 0, 0},   {6, 6, 7, 0, 2, 0, 0, 255, 0, 0},
    {7, 6.7, 12, 0.02, 1, 6, 45, 190, 640, 480}, {7, 4, -20, 0, 0, 0, 0, 255, 0, 0},
    {8, 5, 30, 0.05, 0, 20, 60, 200, 0, 0},    {10, 4, 5, 0.01, 1, 4, 0, 255, 0, 0},
    {10, 1.5, 0, 0, 0, 0, 0, 255, 0, 0},       {14, 4, -8, 0.03, 1, 8, 40, 210, 0, 0},
    {15, 4, 135, 0, 0, 0, 0, 255, 0, 0},       {20, 3.1, 12, 0.02, 1, 6, 45, 190, 640, 480},
    {20, 4, 3, 0, 0, 40, 80, 170, 0, 0},       {25, 4, -3, 0.02, 0, 5, 20, 230, 0, 0},
    {32, 3, 1, 0, 0, 0, 0, 255, 0, 0},         {40, 3, 0, 0, 0, 0, 0, 255, 0, 0},
    {40, 3, 2, 0.01, 1, 3, 10, 240, 0, 0},     {3, 0.9, 0, 0, 0, 0, 0, 255, 0, 0},
    {2, 8, 3, 0, 0, 0, 0, 255, 0, 0},          {12, 5, 0, 0, 0, 0, 0, 255, 0, 0},
};

}  // namespace

TEST(Pinning, EncodedMatricesAndChosenMasks) {
  Digest d;
  for (int version = 1; version <= 40; ++version)
    for (int level = 0; level < 4; ++level) AddEncoded(d, EncodeVersion(version, level, kQrMaskAuto, version * 4u + level));
  // Short inputs of other modes: the version is chosen for them.
  const std::string texts[] = {"0", "0123456789", "HELLO WORLD 42", "a", "https://example.org/a?b=c"};
  const std::int32_t modes[] = {kQrModeNumeric, kQrModeNumeric, kQrModeAlnum, kQrModeByte, kQrModeByte};
  for (int i = 0; i < 5; ++i)
    for (int level = 0; level < 4; ++level) {
      Encoded e;
      e.info.ecLevel = level;
      e.info.mask = kQrMaskAuto;
      e.info.codingType = modes[i];
      e.matrix.assign(kQrMaxModules, 0);
      const Bytes data(texts[i].begin(), texts[i].end());
      e.result = QrEncoding(e.info, data, e.matrix, e.size);
      e.matrix.resize(e.result == QR_OK ? static_cast<std::size_t>(e.size) * e.size : 0);
      AddEncoded(d, e);
    }
  // Recorded again when byte segments came to hold what ISO/IEC 18004 allows:
  // of these, only the 25-byte URL at level M changed (version 3 to 2).
  ExpectDigest("encoded", d, 0x93eb086c5d6909c9ull);
}

TEST(Pinning, PenaltyScoresOfEveryMask) {
  Digest d;
  // The level index is version % 4, and these versions reach all four: 40 gives 0, 1 gives 1, 2
  // gives 2 and 7 gives 3. The seed ignores the mask, so all eight masks are scored over the same
  // data.
  for (const int version : {1, 2, 5, 7, 13, 21, 27, 40})
    for (int mask = 0; mask < 8; ++mask) {
      const Encoded e = EncodeVersion(version, version % 4, mask, 99u + version);
      d.Add(e.result);
      // Each rule is added separately before the total, so shifts between rules that cancel out in
      // the sum still change the digest.
      d.Add(QrPenaltyRuns(e.size, e.matrix));
      d.Add(QrPenaltyBlocks(e.size, e.matrix));
      d.Add(QrPenaltyFinderLike(e.size, e.matrix));
      d.Add(QrPenaltyBalance(e.size, e.matrix));
      d.Add(QrPenaltyTotal(e.size, e.matrix));
    }
  // Plain patterns: all light, all dark, stripes, a chequerboard.
  for (int kind = 0; kind < 5; ++kind) {
    const int size = 25;
    Bytes m(size * size);
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c)
        m[r * size + c] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? r % 2 : kind == 3 ? (c / 3) % 2 : (r + c) % 2);
    d.Add(QrPenaltyTotal(size, m));
  }
  ExpectDigest("penalty", d, 0x68a6cf38790419dfull);
}

TEST(Pinning, LocatedMatricesOfRenderedPictures) {
  Digest d;
  QrDecodeWorkspace ws;  // reused throughout, as a camera loop does
  unsigned seed = 1;
  for (const Scene& s : kScenes) {
    const Encoded e = EncodeVersion(s.version, seed % 4, kQrMaskAuto, seed);
    ASSERT_EQ(e.result, QR_OK);
    render::Options o;
    o.moduleSize = s.moduleSize;
    o.rotation = s.rotation;
    o.perspective = s.perspective;
    o.blur = s.blur;
    o.noise = s.noise;
    o.dark = s.dark;
    o.light = s.light;
    o.width = s.width;
    o.height = s.height;
    o.border = 3;
    o.seed = seed++;
    AddPicture(d, ws, render::RenderSymbol(e.matrix, e.size, o));
  }
  // Re-pinned when the alignment search took the finders' pitch for its
  // module and rounded its centre to the nearest pixel: clean symbols had
  // been sampled up to half a module off beyond the alignment pattern.
  ExpectDigest("located", d, 0x5ced192c4172dc4cull);
}

TEST(Pinning, PicturesWithoutASymbol) {
  Digest d;
  QrDecodeWorkspace ws;
  AddPicture(d, ws, render::Uniform(640, 480, 255, 255, 255));
  AddPicture(d, ws, render::Uniform(640, 480, 0, 0, 0));
  AddPicture(d, ws, render::Uniform(1, 1, 10, 200, 30));
  // With no dark module, the renderer yields an even ground of o.light, and the noise is all that
  // varies. At a deviation of 90 around 140, many pixels are clamped to 0 or 255.
  const Bytes empty(21 * 21, 0);
  for (const double noise : {5.0, 30.0, 90.0}) {
    render::Options o;
    o.width = 320, o.height = 240;
    o.noise = noise;
    o.light = 140;
    o.seed = static_cast<unsigned>(noise);
    AddPicture(d, ws, render::RenderSymbol(empty, 21, o));
  }
  // Coloured stripes and a picture of random bytes.
  render::Picture stripes{200, 150, Bytes(200 * 150 * 3)};
  // i / 3 is the pixel and % 200 its column, so the stripes are vertical and 7 pixels wide:
  // columns 0 to 6 get 20, columns 7 to 13 get 230. All three bytes of a pixel are equal.
  for (std::size_t i = 0; i < stripes.pixels.size(); ++i) stripes.pixels[i] = static_cast<std::uint8_t>(((i / 3) % 200) / 7 % 2 ? 230 : 20);
  AddPicture(d, ws, stripes);
  // The byte count must be exactly width * height * 3, since rows carry no padding: here each
  // takes 291 bytes, not a multiple of four.
  AddPicture(d, ws, render::Picture{97, 61, Pattern(97 * 61 * 3, 5)});
  ExpectDigest("empty", d, 0x5e7ac69f42adcfe5ull);
}
