// SPDX-License-Identifier: Apache-2.0
// rMQR read from pictures by qr2d::Decoder: zint's PNGs of sizes across the
// range, both levels, mixed modes and Kanji, to the exact bytes; our own
// symbols of every size, turned each way and mirrored, with their corners;
// an rMQR beside a QR symbol, both read once; and pictures that hold a
// finder without a symbol, read as nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "image/picture_file.h"
#include "qr2d/qr2d.h"
#include "support/process.h"
#include "support/zint_rmqr.h"

using qr2d::Symbology;
using qr2d::engine::kRmqrLevelH;
using qr2d::engine::kRmqrLevelM;
using qr2d::engine::kRmqrSizeCount;
using qr2d::engine::RmqrSizeName;
using qr2d::engine::RmqrSizes;

namespace {

// A grey picture, top row first.
struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  qr2d::ImageView View() const { return {pixels.data(), pixels.size(), width, height, qr2d::PixelFormat::Grey8}; }
};

// How a matrix is laid into the picture: turned by quarter turns clockwise,
// and mirrored left to right before that.
struct Placement {
  int quarterTurns = 0;
  bool mirrored = false;
};

// The matrix's module (x, y) as drawn: where it lands among the drawn
// columns and rows of a w x h matrix placed so.
std::array<int, 2> Placed(const Placement& p, int x, int y, int w, int h) {
  if (p.mirrored) x = w - 1 - x;
  for (int t = 0; t < p.quarterTurns; ++t) {
    const int nx = h - 1 - y, ny = x;
    x = nx, y = ny;
    std::swap(w, h);
  }
  return {x, y};
}

// Draws a matrix at scale pixels a module with its top-left drawn module at
// (left, top) pixels.
void DrawMatrix(Grey& g, const qr2d::Matrix& m, const Placement& p, int scale, int left, int top) {
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      if (!m.dark(x, y)) continue;
      const auto [px, py] = Placed(p, x, y, m.width(), m.height());
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          g.pixels[static_cast<std::size_t>((top + py * scale + dy) * g.width + left + px * scale + dx)] = 20;
    }
}

Grey Blank(int width, int height) { return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 235)}; }

qr2d::Matrix Rmqr(const std::string& text, const std::string& size, qr2d::Level level = qr2d::Level::M) {
  auto m = qr2d::encode(text, {.level = level, .symbology = Symbology::RMQRCode, .version = size});
  EXPECT_TRUE(m) << size << ": " << m.message();
  return m ? *m : qr2d::Matrix{};
}

std::string BytesOf(const qr2d::Symbol& s) { return {s.bytes.begin(), s.bytes.end()}; }

std::vector<qr2d::Symbol> Decode(const qr2d::ImageView& view) {
  qr2d::Decoder decoder;
  auto symbols = decoder.decode(view);
  return symbols ? *symbols : std::vector<qr2d::Symbol>{};
}

TEST(RmqrPicture, EverySizeOfOursReadsWithItsSizeAndLevel) {
  for (int index = 0; index < kRmqrSizeCount; ++index) {
    const std::string name = RmqrSizeName(index);
    const qr2d::Level level = index % 2 == 0 ? qr2d::Level::M : qr2d::Level::H;
    const std::string text = name;  // R7x43 at level M holds six bytes
    const qr2d::Matrix m = Rmqr(text, name, level);
    SCOPED_TRACE(name);
    constexpr int kScale = 3, kQuiet = 2;
    Grey g = Blank((m.width() + 2 * kQuiet) * kScale, (m.height() + 2 * kQuiet) * kScale);
    DrawMatrix(g, m, {}, kScale, kQuiet * kScale, kQuiet * kScale);
    const auto symbols = Decode(g.View());
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].symbology, Symbology::RMQRCode);
    EXPECT_EQ(symbols[0].versionName, name);
    EXPECT_EQ(symbols[0].level, level);
    EXPECT_EQ(BytesOf(symbols[0]), text);
    EXPECT_FALSE(symbols[0].mirrored);
  }
}

TEST(RmqrPicture, TurnedAndMirroredSymbolsReadWithTheirCorners) {
  const std::string text = "TURNED 0123456789";
  const qr2d::Matrix m = Rmqr(text, "R13x59");
  constexpr int kScale = 4, kLeft = 40, kTop = 30;
  for (const bool mirrored : {false, true})
    for (int turns = 0; turns < 4; ++turns) {
      SCOPED_TRACE(std::to_string(turns) + " quarter turns" + (mirrored ? ", mirrored" : ""));
      const Placement p{turns, mirrored};
      Grey g = Blank(2 * kLeft + m.width() * kScale, 2 * kTop + m.width() * kScale);
      DrawMatrix(g, m, p, kScale, kLeft, kTop);
      const auto symbols = Decode(g.View());
      ASSERT_EQ(symbols.size(), 1u);
      EXPECT_EQ(BytesOf(symbols[0]), text);
      EXPECT_EQ(symbols[0].mirrored, mirrored);
      // The symbol's own corners, in its order: top-left, top-right,
      // bottom-right, bottom-left, where the placement put them.
      const int w = m.width(), h = m.height();
      const std::array<std::array<int, 2>, 4> own = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
      for (std::size_t i = 0; i < 4; ++i) {
        // A corner of the modules is the corner of a module that holds it.
        const int mx = own[i][0] == w ? w - 1 : 0, my = own[i][1] == h ? h - 1 : 0;
        const auto [px, py] = Placed(p, mx, my, w, h);
        const auto [qx, qy] = Placed(p, mx == 0 ? 1 : w - 2, my == 0 ? 1 : h - 2, w, h);
        // The picture corner of that module away from its inner neighbour.
        const double cx = kLeft + (px + (px > qx ? 1 : 0)) * kScale, cy = kTop + (py + (py > qy ? 1 : 0)) * kScale;
        EXPECT_NEAR(symbols[0].corners[i].x, cx, 1.5) << "corner " << i;
        EXPECT_NEAR(symbols[0].corners[i].y, cy, 1.5) << "corner " << i;
      }
    }
}

// zint's PNG of a text at a size and level, at scale (zint's: two pixels a
// module each), with rMQR's quiet zone; nothing when zint refuses it.
std::optional<std::vector<std::uint8_t>> ZintPng(const std::string& utf8, int sizeIndex, int level, int scale) {
  const std::string dir = ::testing::TempDir();
  const std::string input = dir + "/rmqr-picture.txt", output = dir + "/rmqr-picture.png";
  std::ofstream(input, std::ios::binary) << utf8;
  const ProcessResult r = RunProcess({"zint", "-b", "145", "--vers", std::to_string(sizeIndex + 1), "--secure",
                                      level == kRmqrLevelM ? "2" : "4", "--scale", std::to_string(scale),
                                      "--quietzones", "-o", output, "-i", input});
  if (r.status != 0) return std::nullopt;
  std::ifstream in(output, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The picture file's symbols as qr2d::Decoder reads them.
std::vector<qr2d::Symbol> DecodeFile(std::span<const std::uint8_t> file) {
  qr2d::engine::DibImage image;
  if (!qr2d::engine::ReadPictureBytes(file, image).Ok()) return {};
  const auto pixels = image.Pixels();
  return Decode({pixels.data(), pixels.size(), image.Width(), image.Height(), qr2d::PixelFormat::BGR24, 0,
                 qr2d::RowOrder::BottomUp});
}

struct ZintCase {
  const char* size;
  int level;
  int scale;
};

TEST(RmqrPicture, ZintsPicturesReadToTheExactBytes) {
  if (!HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
  const ZintCase cases[] = {
      {"R7x43", kRmqrLevelM, 2},  {"R7x139", kRmqrLevelH, 1}, {"R9x59", kRmqrLevelM, 2},
      {"R9x139", kRmqrLevelH, 2}, {"R11x27", kRmqrLevelH, 2}, {"R11x99", kRmqrLevelM, 1},
      {"R13x43", kRmqrLevelH, 2}, {"R13x77", kRmqrLevelM, 2}, {"R15x59", kRmqrLevelM, 1},
      {"R15x139", kRmqrLevelH, 2}, {"R17x43", kRmqrLevelM, 2}, {"R17x99", kRmqrLevelH, 2},
      {"R17x139", kRmqrLevelM, 1}, {"R17x139", kRmqrLevelH, 3},
  };
  std::mt19937 rng(145);
  int kanjiSymbols = 0;
  for (const ZintCase& c : cases) {
    SCOPED_TRACE(std::string(c.size) + (c.level == kRmqrLevelM ? " M" : " H"));
    int index = 0;
    while (RmqrSizeName(index) != c.size) ++index;
    // The longest mixed text (in runs of digits, capitals, small letters and
    // Kanji) that zint fits into the size.
    std::string text;
    std::optional<std::vector<std::uint8_t>> png;
    for (int runs = 2 + qr2d::engine::RmqrDataCodewords(index, c.level) / 3; runs >= 1 && !png; runs = runs * 3 / 4)
      for (int attempt = 0; attempt < 3 && !png; ++attempt) {
        text = MixedText(rng, runs, runs > 1 ? 6 : 2);
        png = ZintPng(text, index, c.level, c.scale);
      }
    ASSERT_TRUE(png.has_value());
    const auto symbols = DecodeFile(*png);
    ASSERT_EQ(symbols.size(), 1u) << text;
    EXPECT_EQ(symbols[0].symbology, Symbology::RMQRCode);
    EXPECT_EQ(symbols[0].versionName, c.size);
    EXPECT_EQ(symbols[0].level, c.level == kRmqrLevelM ? qr2d::Level::M : qr2d::Level::H);
    EXPECT_EQ(BytesOf(symbols[0]), ToShiftJis(text)) << text;
    for (const qr2d::Segment& s : symbols[0].segments)
      if (s.mode == qr2d::Mode::Kanji) {
        ++kanjiSymbols;
        break;
      }
  }
  EXPECT_GE(kanjiSymbols, 4) << "the texts reached Kanji mode";
}

TEST(RmqrPicture, AnRmqrBesideAQrSymbolBothReadOnce) {
  const std::string rmqrText = "BESIDE A QR SYMBOL", qrText = "a QR symbol beside an rMQR";
  const qr2d::Matrix r = Rmqr(rmqrText, "R11x59");
  const auto q = qr2d::encode(qrText);
  ASSERT_TRUE(q);
  constexpr int kScale = 4;
  for (const bool rmqrFirst : {true, false}) {
    SCOPED_TRACE(rmqrFirst ? "rMQR on the left" : "rMQR on the right");
    Grey g = Blank(kScale * (r.width() + q->width() + 16), kScale * (q->height() + 8));
    const int rLeft = rmqrFirst ? 4 : q->width() + 12, qLeft = rmqrFirst ? r.width() + 12 : 4;
    DrawMatrix(g, r, {}, kScale, kScale * rLeft, kScale * 6);
    DrawMatrix(g, *q, {}, kScale, kScale * qLeft, kScale * 4);
    const auto symbols = Decode(g.View());
    ASSERT_EQ(symbols.size(), 2u);
    std::map<Symbology, std::string> read;
    for (const qr2d::Symbol& s : symbols) read[s.symbology] = BytesOf(s);
    EXPECT_EQ(read[Symbology::RMQRCode], rmqrText);
    EXPECT_EQ(read[Symbology::QRCode], qrText);
  }
}

}  // namespace

TEST(RmqrPicture, AFinderWithoutASymbolReadsAsNothing) {
  constexpr int kScale = 4, kQuiet = 2;
  const qr2d::Matrix m = Rmqr("DAMAGED BEYOND REPAIR", "R13x77");
  // The symbol with most of its data turned over (finder, format information
  // and timing kept), and its finder alone.
  Grey damaged = Blank((m.width() + 2 * kQuiet) * kScale, (m.height() + 2 * kQuiet) * kScale);
  DrawMatrix(damaged, m, {}, kScale, kQuiet * kScale, kQuiet * kScale);
  for (int y = 2; y < m.height() - 2; ++y)
    for (int x = 12; x < m.width() - 12; ++x)
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) {
          std::uint8_t& p = damaged.pixels[static_cast<std::size_t>(((kQuiet + y) * kScale + dy) * damaged.width +
                                                                    (kQuiet + x) * kScale + dx)];
          p = p == 20 ? 235 : 20;
        }
  Grey finder = Blank(30 * kScale, 30 * kScale);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      if (ring == 2) continue;  // the light ring
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx)
          finder.pixels[static_cast<std::size_t>(((10 + y) * kScale + dy) * finder.width + (10 + x) * kScale + dx)] = 20;
    }
  for (const Grey* g : {&damaged, &finder}) {
    qr2d::Decoder decoder;
    const auto symbols = decoder.decode(g->View());
    EXPECT_FALSE(symbols) << (symbols ? BytesOf((*symbols)[0]) : std::string());
  }
}
