// SPDX-License-Identifier: Apache-2.0
// Every pixel format, row order and stride reads as the engine's own layout
// (BGR, bottom-up, unpadded) does; views that cannot be read are refused
// with their reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pictures.h"
#include "qr2d/qr2d.h"

namespace {

using qr2d::Error;
using qr2d::PixelFormat;
using qr2d::RowOrder;

constexpr PixelFormat kAllFormats[] = {PixelFormat::Grey8,  PixelFormat::RGB24,  PixelFormat::BGR24,
                                       PixelFormat::RGBA32, PixelFormat::BGRA32, PixelFormat::YUYV};
// Grey8 and YUYV are left out because they do not keep a full colour for each pixel, and the
// comparison with the BGR reading is exact.
constexpr PixelFormat kColourFormats[] = {PixelFormat::RGB24, PixelFormat::BGR24, PixelFormat::RGBA32,
                                          PixelFormat::BGRA32};

// A failed encode is recorded and an empty matrix returned, because gtest's ASSERT macros cannot
// be used in a function that returns a value. The calling test therefore runs on after the
// failure.
qr2d::Matrix Encode(const std::string& text, qr2d::Level level = qr2d::Level::M) {
  auto m = qr2d::encode(text, {.level = level});
  EXPECT_TRUE(m) << m.message();
  return m ? *m : qr2d::Matrix{};
}

// What a reader tells about a symbol, compared field by field.
void ExpectSame(const qr2d::Symbol& a, const qr2d::Symbol& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.mask, b.mask);
  // Equal text could hide a worse reading that error correction repaired; an equal count of
  // corrected codewords shows that the layouts were read equally well.
  EXPECT_EQ(a.correctedCodewords, b.correctedCodewords);
  EXPECT_EQ(a.mirrored, b.mirrored);
  // Only the number of segments is compared. A mismatch leaves this function alone, not its
  // caller, and skips the corners.
  ASSERT_EQ(a.segments.size(), b.segments.size());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(a.corners[i].x, b.corners[i].x) << "corner " << i;
    EXPECT_DOUBLE_EQ(a.corners[i].y, b.corners[i].y) << "corner " << i;
  }
}

// An error, NotFound included, fails the test and gives an empty list. Callers must assert the
// size before they index the result.
std::vector<qr2d::Symbol> DecodeOk(qr2d::Decoder& decoder, const qr2d::ImageView& view,
                                   const qr2d::DecodeOptions& options = {}) {
  auto r = decoder.decode(view, options);
  EXPECT_TRUE(r) << r.message();
  return r ? *r : std::vector<qr2d::Symbol>{};
}

// By the whole ladder and by the first pass alone (where grey pictures go to
// the locator without being widened to BGR).
void ExpectEveryLayoutAlike(const apitest::Bgr& bgr, std::span<const PixelFormat> formats) {
  for (const bool tryHarder : {true, false}) {
  const qr2d::DecodeOptions options{.tryHarder = tryHarder};
  // One decoder serves all layouts of a pass, so anything it carried over from one picture to the
  // next would show as a difference from the reference.
  qr2d::Decoder decoder;
  const apitest::Picture engineLayout = apitest::Convert(bgr, PixelFormat::BGR24, RowOrder::BottomUp, 0);
  const std::vector<qr2d::Symbol> ref = DecodeOk(decoder, engineLayout.view, options);
  // With no single reference symbol there is nothing to compare, so this leaves the function,
  // including any pass still to come.
  ASSERT_EQ(ref.size(), 1u);
  for (const PixelFormat format : formats)
    for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp})
      for (const std::size_t pad : {0, 1, 13}) {
        const std::string what = std::string(tryHarder ? "ladder, " : "first pass, ") + apitest::FormatName(format) +
                                 (order == RowOrder::TopDown ? " top-down" : " bottom-up") + " pad " +
                                 std::to_string(pad);
        // The picture owns the pixels its view points at, so it has to stay alive until the decode
        // is done.
        const apitest::Picture pic = apitest::Convert(bgr, format, order, pad);
        const std::vector<qr2d::Symbol> got = DecodeOk(decoder, pic.view, options);
        ASSERT_EQ(got.size(), 1u) << what;
        ExpectSame(got[0], ref[0], what);
      }
  }
}

TEST(DecodeFormats, GreyPictureReadsAlikeInEveryFormatAndOrder) {
  // Each colour has three equal channels, so going to Grey8 or YUYV loses no hue. Six pixels to a
  // module also keeps the width even, which YUYV requires.
  const apitest::Bgr bgr = apitest::DrawSymbol(Encode("grey, every layout"), 6, 0x303030, 0xe0e0e0);
  ExpectEveryLayoutAlike(bgr, kAllFormats);
}

TEST(DecodeFormats, ColourPictureReadsAlikeInEveryColourFormatAndOrder) {
  // Dark blue on pale yellow: the channels differ, so a swapped red and blue shows.
  const apitest::Bgr bgr = apitest::DrawSymbol(Encode("colour, every layout", qr2d::Level::H), 4, 0x802010, 0x60f0f8);
  ExpectEveryLayoutAlike(bgr, kColourFormats);
}

TEST(DecodeFormats, CornersAreInDisplayedPixelsWhateverTheRowOrder) {
  const qr2d::Matrix m = Encode("corners");
  const int scale = 5;
  const apitest::Bgr bgr = apitest::DrawSymbol(m, scale);
  qr2d::Decoder decoder;
  for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
    const auto symbols = DecodeOk(decoder, apitest::Convert(bgr, PixelFormat::Grey8, order, 0).view);
    ASSERT_EQ(symbols.size(), 1u);
    // The symbol starts after a quiet zone of four modules. For 21 modules at scale 5 that gives
    // lo = 20 and hi = (4 + 21) * 5 = 125.
    const double lo = 4.0 * scale, hi = (4.0 + m.size()) * scale;
    // Clockwise from the top left, with y growing downwards. The margins are equal, so a reading
    // flipped top to bottom covers the same square and only this order of corners exposes it.
    const qr2d::Point expected[4] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    for (int i = 0; i < 4; ++i) {
      // The tolerance is one and a half modules, 7.5 pixels here, far less than the side of the
      // symbol, so swapped corners cannot pass.
      EXPECT_NEAR(symbols[0].corners[i].x, expected[i].x, 1.5 * scale) << "corner " << i;
      EXPECT_NEAR(symbols[0].corners[i].y, expected[i].y, 1.5 * scale) << "corner " << i;
    }
  }
}

TEST(DecodeFormats, TransparentPaperReadsAsWhite) {
  // Ink opaque black, paper fully transparent with zero colour (a common PNG).
  const apitest::Bgr bgr = apitest::DrawSymbol(Encode("transparent"), 3);
  for (const PixelFormat format : {PixelFormat::RGBA32, PixelFormat::BGRA32}) {
    apitest::Picture pic = apitest::Convert(bgr, format, RowOrder::TopDown, 0);
    // With no row padding, steps of four bytes land on whole pixels. Byte 1 is green in both RGBA
    // and BGRA, so one test finds the paper in either. Afterwards ink and paper have the same zero
    // colour and differ only in alpha.
    for (std::size_t i = 0; i < pic.pixels.size(); i += 4)
      if (pic.pixels[i + 1] > 128) pic.pixels[i] = pic.pixels[i + 1] = pic.pixels[i + 2] = pic.pixels[i + 3] = 0;
    qr2d::Decoder decoder;
    const auto symbols = DecodeOk(decoder, pic.view);
    ASSERT_EQ(symbols.size(), 1u) << apitest::FormatName(format);
    EXPECT_EQ(symbols[0].text, "transparent");
  }
}

struct BadView {
  const char* what;
  Error expected;
  // A plain function pointer takes only lambdas without captures, so each case works from the
  // view's own fields.
  void (*spoil)(qr2d::ImageView&);
};

TEST(DecodeFormats, UnreadableViewsAreRefusedWithTheirReason) {
  const apitest::Bgr bgr = apitest::DrawSymbol(Encode("refused"), 2);
  // The cases start from a valid unpadded BGR24 view, hence width * 3 for a row. Some also fix
  // which reason wins: a side of 1 << 16 outgrows the buffer too, yet must report BadSize. The
  // huge stride times the height does not fit in size_t and must still be refused. The YUYV case
  // sets 22 bytes for 11 pixels, a correct stride, so that only the odd width is wrong.
  const BadView cases[] = {
      {"null pixels", Error::NoPixels, [](qr2d::ImageView& v) { v.data = nullptr; }},
      {"zero width", Error::BadSize, [](qr2d::ImageView& v) { v.width = 0; }},
      {"negative height", Error::BadSize, [](qr2d::ImageView& v) { v.height = -5; }},
      {"a picture beyond the engine's limit", Error::BadSize, [](qr2d::ImageView& v) { v.width = v.height = 1 << 16; }},
      {"stride one byte short", Error::BadStride, [](qr2d::ImageView& v) { v.stride = v.width * 3 - 1; }},
      {"stride of one pixel", Error::BadStride, [](qr2d::ImageView& v) { v.stride = 3; }},
      {"buffer one byte short", Error::BufferTooSmall, [](qr2d::ImageView& v) { v.size -= 1; }},
      {"buffer of one row", Error::BufferTooSmall, [](qr2d::ImageView& v) { v.size = v.rowStride(); }},
      {"stride past the buffer", Error::BufferTooSmall, [](qr2d::ImageView& v) { v.stride = v.width * 3 + 64; }},
      {"huge stride", Error::BufferTooSmall, [](qr2d::ImageView& v) { v.stride = SIZE_MAX / 2; }},
      {"unknown format", Error::BadFormat, [](qr2d::ImageView& v) { v.format = static_cast<PixelFormat>(99); }},
      {"unknown row order", Error::BadFormat, [](qr2d::ImageView& v) { v.rowOrder = static_cast<RowOrder>(7); }},
      {"YUYV of odd width", Error::BadFormat,
       [](qr2d::ImageView& v) { v.format = PixelFormat::YUYV, v.width = 11, v.stride = 22; }},
  };
  qr2d::Decoder decoder;
  for (const BadView& c : cases) {
    // Each case spoils a fresh picture, so faults do not add up, while the decoder is shared on
    // purpose for the check after the loop.
    apitest::Picture pic = apitest::Convert(bgr, PixelFormat::BGR24, RowOrder::TopDown, 0);
    c.spoil(pic.view);
    // validate and decode must give the same reason, so a caller can check a view beforehand and
    // rely on the answer.
    EXPECT_EQ(qr2d::validate(pic.view), c.expected) << c.what;
    const auto r = decoder.decode(pic.view);
    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.expected) << c.what << ": " << r.message();
  }
  // The decoder is unharmed by what it refused.
  const apitest::Picture good = apitest::Convert(bgr, PixelFormat::BGR24, RowOrder::TopDown, 0);
  EXPECT_EQ(qr2d::validate(good.view), Error::Ok);
  EXPECT_EQ(DecodeOk(decoder, good.view).size(), 1u);
}

TEST(DecodeFormats, PictureWithoutSymbolIsNotFound) {
  // Grey8 takes one byte a pixel, so 64 * 48 = 3072 bytes fill the view exactly; a shorter buffer
  // would be refused before any search.
  std::vector<std::uint8_t> blank(64 * 48, 200);
  qr2d::Decoder decoder;
  const auto r = decoder.decode(qr2d::ImageView(blank.data(), blank.size(), 64, 48, PixelFormat::Grey8));
  // A readable picture without a symbol is an error of its own, not a success with an empty list.
  EXPECT_EQ(r.error(), Error::NotFound);
  EXPECT_STRNE(r.message(), "");
}

TEST(DecodeFormats, ErrorsHaveMessages) {
  // The loop relies on the codes running from 0 without gaps and on Internal being the last. A
  // code added after Internal would go unchecked.
  for (int e = 0; e <= static_cast<int>(Error::Internal); ++e) {
    const std::string text = qr2d::message(static_cast<Error>(e));
    EXPECT_FALSE(text.empty()) << e;
    EXPECT_NE(text, "unknown error") << e;
  }
}

}  // namespace
