// SPDX-License-Identifier: Apache-2.0
// What a decoded Symbol tells, and which symbols a picture gives: round
// trips through encode and decode, a mirror image, several symbols at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "qr2d/qr2d.h"

namespace {

using qr2d::Level;
using qr2d::Mode;
using qr2d::PixelFormat;
using qr2d::RowOrder;

// Decodes a picture with a fresh decoder. A failure fails the test and gives an empty list, so
// callers assert the size before they index.
std::vector<qr2d::Symbol> Read(const apitest::Bgr& bgr, const qr2d::DecodeOptions& options = {}) {
  qr2d::Decoder decoder;
  // The picture has a name because the view only points at its pixels; it must live until decode
  // returns.
  const apitest::Picture pic = apitest::Convert(bgr, PixelFormat::BGR24, RowOrder::TopDown, 0);
  auto r = decoder.decode(pic.view, options);
  EXPECT_TRUE(r) << r.message();
  return r ? *r : std::vector<qr2d::Symbol>{};
}

struct RoundTrip {
  std::string text;
  // When empty, the encoder chooses, and read is the mode it must arrive at.
  std::optional<Mode> mode;  // asked for
  Mode read;                 // the segment read back
  Level level;
  std::string bytes;         // the symbol's bytes (GB 2312 for Hanzi)
};

TEST(Symbols, EncodeAndDecodeRoundTripInEveryModeAndLevel) {
  // The fourth row forces digits into bytes, which the encoder would not choose by itself. In the
  // last, the text goes in and comes back as UTF-8, while bytes holds the two GB 2312 bytes of
  // each character.
  const RoundTrip cases[] = {
      {"0123456789", std::nullopt, Mode::Numeric, Level::L, "0123456789"},
      {"HELLO WORLD $%*+-./:", std::nullopt, Mode::Alphanumeric, Level::M, "HELLO WORLD $%*+-./:"},
      {"Grüße, привет", std::nullopt, Mode::Byte, Level::Q, "Grüße, привет"},
      {"12345", Mode::Byte, Mode::Byte, Level::H, "12345"},
      {"中文", Mode::Hanzi, Mode::Hanzi, Level::M, "\xD6\xD0\xCE\xC4"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = qr2d::encode(c.text, {.level = c.level, .mode = c.mode});
    ASSERT_TRUE(m) << m.message();
    EXPECT_EQ(m->level(), c.level);
    // Each version adds four modules a side: 21 for version 1, 25 for version 2.
    EXPECT_EQ(m->size(), 4 * m->version() + 17);
    const auto symbols = Read(apitest::DrawSymbol(*m, 4));
    ASSERT_EQ(symbols.size(), 1u);
    const qr2d::Symbol& s = symbols[0];
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), c.bytes);
    EXPECT_EQ(s.version, m->version());
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.mask, m->mask());
    // The faint gradient of DrawSymbol must not turn a single module, so there is nothing to
    // correct.
    EXPECT_EQ(s.correctedCodewords, 0);
    EXPECT_FALSE(s.mirrored);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].mode, c.read);
    // With one segment, its bytes are the bytes of the whole symbol.
    EXPECT_EQ(s.segments[0].bytes, s.bytes);
    EXPECT_EQ(s.segments[0].eci, qr2d::kNoEci);
    // Nothing in these symbols names an ECI, FNC1 or a series.
    EXPECT_FALSE(s.structuredAppend.present());
    // Zero is the first place in a series, so a symbol outside any series has -1.
    EXPECT_EQ(s.structuredAppend.index, -1);
    EXPECT_EQ(s.fnc1, qr2d::Fnc1::None);
    EXPECT_EQ(s.applicationIndicator, -1);
    EXPECT_EQ(s.symbologyIdentifier, "]Q1");
  }
}

TEST(Symbols, ChosenMaskIsTheMaskRead) {
  // QR codes have eight mask patterns, numbered 0 to 7.
  for (int mask = 0; mask < 8; ++mask) {
    auto m = qr2d::encode("mask", {.mask = mask});
    ASSERT_TRUE(m) << m.message();
    EXPECT_EQ(m->mask(), mask);
    const auto symbols = Read(apitest::DrawSymbol(*m, 2));
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].mask, mask);
  }
}

TEST(Symbols, DamagedSymbolReportsItsCorrections) {
  auto m = qr2d::encode("damaged but readable", {.level = Level::H});
  ASSERT_TRUE(m);
  // The patch is measured from the picture's edges, of which four modules are quiet zone. It
  // covers 5 x 3 modules, the second to sixth columns from the right and the second to fourth rows
  // from the bottom, in the one corner without a finder. Level H can restore far more than that.
  apitest::Bgr bgr = apitest::DrawSymbol(*m, 3);
  // A light patch over data modules near the bottom right.
  for (int y = bgr.height - 8 * 3; y < bgr.height - 5 * 3; ++y)
    for (int x = bgr.width - 10 * 3; x < bgr.width - 5 * 3; ++x)
      for (int i = 0; i < 3; ++i) bgr.pixels[(static_cast<std::size_t>(y) * bgr.width + x) * 3 + i] = 255;
  const auto symbols = Read(bgr);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].text, "damaged but readable");
  EXPECT_GT(symbols[0].correctedCodewords, 0);
}

// The picture mirrored left to right.
apitest::Bgr Mirror(const apitest::Bgr& in) {
  // The copy supplies the size. Each pixel then takes the one at width - 1 - x in its row, its
  // three bytes kept in their order so that the colours stay the same.
  apitest::Bgr out = in;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x)
      for (int i = 0; i < 3; ++i)
        out.pixels[(static_cast<std::size_t>(y) * in.width + x) * 3 + i] =
            in.pixels[(static_cast<std::size_t>(y) * in.width + (in.width - 1 - x)) * 3 + i];
  return out;
}

TEST(Symbols, MirrorImageIsReadAndSaysSo) {
  auto m = qr2d::encode("seen from behind");
  ASSERT_TRUE(m);
  const auto symbols = Read(Mirror(apitest::DrawSymbol(*m, 3)));
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].text, "seen from behind");
  EXPECT_TRUE(symbols[0].mirrored);
}

// Two symbols side by side on one white picture.
apitest::Bgr SideBySide(const apitest::Bgr& a, const apitest::Bgr& b) {
  apitest::Bgr out;
  out.width = a.width + b.width;
  out.height = std::max(a.height, b.height);
  // The white fill remains visible below the lower of the two pictures.
  out.pixels.assign(static_cast<std::size_t>(3) * out.width * out.height, 255);
  // Each picture is paired with the column where it starts: the first at 0, the second right after
  // the first's width. Whole rows are copied at a time, since both pictures are unpadded.
  for (const auto& [pic, x0] : {std::pair{&a, 0}, std::pair{&b, a.width}})
    for (int y = 0; y < pic->height; ++y)
      std::copy_n(&pic->pixels[static_cast<std::size_t>(y) * pic->width * 3], pic->width * 3,
                  &out.pixels[(static_cast<std::size_t>(y) * out.width + x0) * 3]);
  return out;
}

TEST(Symbols, EverySymbolOfAPictureOnceUnlessAskedForFewer) {
  auto left = qr2d::encode("left one");
  auto right = qr2d::encode("right one, a little longer");
  ASSERT_TRUE(left && right);
  // Each drawing brings its own quiet zone, so eight light modules lie between the two symbols.
  const apitest::Bgr both = SideBySide(apitest::DrawSymbol(*left, 3), apitest::DrawSymbol(*right, 3));
  std::vector<std::string> texts;
  for (const qr2d::Symbol& s : Read(both)) texts.push_back(s.text);
  // The order in which symbols are found is not what is tested, so the texts are sorted first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"left one", "right one, a little longer"}));
  EXPECT_EQ(Read(both, {.maxSymbols = 1}).size(), 1u);
  qr2d::Decoder decoder;
  const apitest::Picture pic = apitest::Convert(both, PixelFormat::BGR24, RowOrder::TopDown, 0);
  // A limit of 0 is refused as a bad option and does not mean "no symbols" or "no limit".
  EXPECT_EQ(decoder.decode(pic.view, {.maxSymbols = 0}).error(), qr2d::Error::BadOption);
}

TEST(Symbols, FirstPassAloneReadsAPlainSymbol) {
  auto m = qr2d::encode("first pass");
  ASSERT_TRUE(m);
  // A plain upright symbol must not depend on the further search that tryHarder allows.
  const auto symbols = Read(apitest::DrawSymbol(*m, 4), {.tryHarder = false});
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].text, "first pass");
}

TEST(Symbols, MovedDecoderKeepsWorking) {
  auto m = qr2d::encode("moved");
  ASSERT_TRUE(m);
  const apitest::Picture pic = apitest::Convert(apitest::DrawSymbol(*m, 2), PixelFormat::Grey8, RowOrder::TopDown, 0);
  qr2d::Decoder a;
  // The decoder is used before it is moved, so the move takes place after a decode and not on a
  // fresh object.
  ASSERT_TRUE(a.decode(pic.view));
  qr2d::Decoder b = std::move(a);
  EXPECT_TRUE(b.decode(pic.view));
  EXPECT_TRUE(a.decode(pic.view));  // NOLINT: a moved-from decoder starts afresh
}

}  // namespace
