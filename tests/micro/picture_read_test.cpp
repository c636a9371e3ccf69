// SPDX-License-Identifier: Apache-2.0
// Micro QR pictures written by independent peers (qrencode -M, segno,
// zint -b 97: every version and level, mixed modes, Kanji) read through
// qr2d::Decoder to the exact bytes; the same pictures mirrored and turned,
// and beside a QR symbol in one picture, where both are read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/any_picture.h"
#include "interop/support/process.h"
#include "qr2d/qr2d.h"
#include "support/micro_peers.h"

namespace {

using qr2d::Symbology;

// Top-down BGR pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgr;
  std::uint8_t* At(int x, int y) { return &bgr[(static_cast<std::size_t>(y) * width + x) * 3]; }
  const std::uint8_t* At(int x, int y) const { return &bgr[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

std::string TempPicture(const std::string& stem) {
  static int serial = 0;
  return (std::filesystem::temp_directory_path() /
          ("qr2d-micro-picture-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" + stem))
      .string();
}

// Reads the file our picture readers take, then removes it.
std::optional<Picture> Take(const std::string& path) {
  qr2d::engine::DibImage dib;
  const bool ok = qr2d::engine::ReadAnyPictureFile(path, dib).Ok();
  std::remove(path.c_str());
  if (!ok) return std::nullopt;
  Picture p{dib.Width(), dib.Height(), {}};
  p.bgr.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  const auto rows = dib.Pixels();
  for (int y = 0; y < p.height; ++y)  // the bitmap's rows are bottom-up
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(p.height - 1 - y) * p.width * 3, p.width * 3, p.At(0, y));
  return p;
}

std::optional<Picture> RunPeer(const std::vector<std::string>& argv, const std::string& path) {
  if (RunProcess(argv).status != 0) {
    std::remove(path.c_str());
    return std::nullopt;
  }
  return Take(path);
}

// The peers, 3 or 4 pixels a module, a quiet zone of two modules (zint
// draws none: beyond the picture counts as light).
std::optional<Picture> QrencodePicture(const std::string& data, int version, char level, bool kanji) {
  const std::string path = TempPicture("qrencode.png");
  std::vector<std::string> argv = {"qrencode", "-M", "-v", std::to_string(version), "-l", std::string(1, level),
                                   "-s", "4", "-m", "2", "-o", path};
  if (kanji) argv.push_back("-k");
  argv.push_back(data);
  return RunPeer(argv, path);
}

std::optional<Picture> SegnoPicture(const std::string& data, int version, char level) {
  const std::string path = TempPicture("segno.png");
  const std::string error = version == 1 ? "None" : "'" + std::string(1, level) + "'";
  const std::string script = "import sys, segno\nsegno.make_micro(sys.argv[1], version='M" + std::to_string(version) +
                             "', error=" + error + ", boost_error=False).save(sys.argv[2], scale=3, border=2)\n";
  return RunPeer({"/usr/bin/python3", "-c", script, data, path}, path);
}

std::optional<Picture> ZintPicture(const std::string& utf8, int version, int secure) {
  const std::string path = TempPicture("zint.png");
  std::vector<std::string> argv = {"zint", "--barcode=97", "--vers=" + std::to_string(version), "-o", path,
                                   "--scale=2", "-d", utf8};
  if (secure > 0) argv.push_back("--secure=" + std::to_string(secure));
  return RunPeer(argv, path);
}

qr2d::Result<std::vector<qr2d::Symbol>> Decode(const Picture& p) {
  qr2d::Decoder decoder;
  return decoder.decode(qr2d::ImageView(p.bgr.data(), p.bgr.size(), p.width, p.height, qr2d::PixelFormat::BGR24));
}

std::string Bytes(const qr2d::Symbol& s) { return {s.bytes.begin(), s.bytes.end()}; }

// The picture seen in a mirror (left and right swapped), and turned a
// quarter clockwise.
Picture Mirrored(const Picture& p) {
  Picture m = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) std::copy_n(p.At(p.width - 1 - x, y), 3, m.At(x, y));
  return m;
}
Picture Turned(const Picture& p) {
  Picture t{p.height, p.width, std::vector<std::uint8_t>(p.bgr.size())};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) std::copy_n(p.At(x, y), 3, t.At(p.height - 1 - y, x));
  return t;
}

// Two pictures side by side on white, a gap between.
Picture Beside(const Picture& a, const Picture& b, int gap) {
  Picture s{a.width + gap + b.width, std::max(a.height, b.height), {}};
  s.bgr.assign(static_cast<std::size_t>(s.width) * s.height * 3, 255);
  for (int y = 0; y < a.height; ++y) std::copy_n(a.At(0, y), a.width * 3, s.At(0, y));
  for (int y = 0; y < b.height; ++y) std::copy_n(b.At(0, y), b.width * 3, s.At(a.width + gap, y));
  return s;
}

struct Case {
  int version;
  char level;        // L, M, Q (M1: L, its error detection)
  std::string text;  // UTF-8; Kanji written in Shift JIS
  bool kanji;
};

// Every version and level, each mode Micro QR has, mixed.
const Case kCases[] = {
    {1, 'L', "12345", false},          {2, 'L', "AB1234", false},       {2, 'M', "X-42", false},
    {3, 'L', "micro 123", false},      {3, 'M', "漢字ab", true},         {4, 'L', "東京12345ABC", true},
    {4, 'M', "Hello, M4 12", false}, {4, 'Q', "漢字x123", true},
};

std::string Designator(const Case& c) {
  return c.version == 1 ? "M1" : "M" + std::to_string(c.version) + "-" + std::string(1, c.level);
}

// What a picture must read as: one Micro QR symbol of the version, these bytes.
void ExpectMicro(const Picture& p, const Case& c, const std::string& bytes, bool mirrored) {
  const auto symbols = Decode(p);
  ASSERT_TRUE(symbols) << "nothing read";
  ASSERT_EQ(symbols->size(), 1u);
  const qr2d::Symbol& s = symbols->front();
  EXPECT_EQ(Bytes(s), bytes);
  EXPECT_EQ(s.symbology, Symbology::MicroQRCode);
  EXPECT_EQ(s.versionName, "M" + std::to_string(c.version));
  EXPECT_EQ(qr2d::levelName(s.level), c.level);
  EXPECT_EQ(s.mirrored, mirrored);
}

class PeerPictures : public ::testing::TestWithParam<std::string> {};

std::optional<Picture> Write(const std::string& peer, const Case& c) {
  if (peer == "qrencode")
    return QrencodePicture(c.kanji ? microtest::ShiftJis(c.text) : c.text, c.version, c.level, c.kanji);
  if (peer == "segno") return SegnoPicture(c.text, c.version, c.level);
  const int secure = c.version == 1 ? 0 : c.level == 'L' ? 1 : c.level == 'M' ? 2 : 3;
  return ZintPicture(c.text, c.version, secure);
}

bool HavePeer(const std::string& peer) {
  return peer == "segno" ? microtest::HaveSegno() : HaveProgram(peer);
}

TEST_P(PeerPictures, EveryVersionAndLevelReadsExactly) {
  const std::string peer = GetParam();
  if (!HavePeer(peer)) GTEST_SKIP() << peer << " is missing (./dev installs it)";
  for (const Case& c : kCases) {
    SCOPED_TRACE(peer + " " + Designator(c) + " " + c.text);
    const auto picture = Write(peer, c);
    ASSERT_TRUE(picture) << peer << " wrote no picture";
    const std::string bytes = c.kanji ? microtest::ShiftJis(c.text) : c.text;
    ExpectMicro(*picture, c, bytes, false);
    ExpectMicro(Turned(*picture), c, bytes, false);
    ExpectMicro(Turned(Turned(Turned(*picture))), c, bytes, false);
    ExpectMicro(Mirrored(*picture), c, bytes, true);
    ExpectMicro(Turned(Mirrored(*picture)), c, bytes, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerPictures, ::testing::Values("qrencode", "segno", "zint"),
                         [](const auto& info) { return info.param; });

// The corners as the QR reads report them: top-left, top-right, bottom-right,
// bottom-left of the symbol, in picture pixels.
TEST(MicroPictures, CornersAreTheSymbolsOwn) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is missing (./dev installs it)";
  const auto picture = QrencodePicture("0123456789", 4, 'L', false);  // 17 modules, 4 px each, 2 of quiet zone
  ASSERT_TRUE(picture);
  const double lo = 8, hi = 8 + 17 * 4;
  const std::array<qr2d::Point, 4> upright = {{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}};
  struct View {
    const char* name;
    Picture picture;
    std::array<qr2d::Point, 4> corners;
  };
  const double w = picture->width;
  const View views[] = {
      {"upright", *picture, upright},
      // Turned a quarter clockwise: the top-left corner lies top-right.
      {"turned", Turned(*picture), {{{w - lo, lo}, {w - lo, hi}, {w - hi, hi}, {w - hi, lo}}}},
      // Mirrored: read transposed, each corner still the symbol's own.
      {"mirrored", Mirrored(*picture), {{{w - lo, lo}, {w - hi, lo}, {w - hi, hi}, {w - lo, hi}}}},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    const auto symbols = Decode(v.picture);
    ASSERT_TRUE(symbols);
    ASSERT_EQ(symbols->size(), 1u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(symbols->front().corners[k].x, v.corners[k].x, 1.5) << "corner " << k;
      EXPECT_NEAR(symbols->front().corners[k].y, v.corners[k].y, 1.5) << "corner " << k;
    }
  }
}

// A QR symbol and Micro QR symbols in one picture: each is read once, the
// QR symbol by the QR attempts (first), the others beside it.
TEST(MicroPictures, BesideQrSymbolsBothRead) {
  if (!HaveProgram("qrencode")) GTEST_SKIP() << "qrencode is missing (./dev installs it)";
  const std::string path = TempPicture("qr.png");
  const auto qr = RunPeer({"qrencode", "-v", "3", "-s", "4", "-m", "4", "-o", path, "a QR symbol beside"}, path);
  const auto m2 = QrencodePicture("4711", 2, 'L', false);
  const auto m4 = QrencodePicture("MICRO M4 BESIDE", 4, 'M', false);
  ASSERT_TRUE(qr && m2 && m4);
  struct Layout {
    const char* name;
    Picture picture;
    std::vector<std::string> texts;  // in any order
  };
  const Layout layouts[] = {
      {"QR, M4", Beside(*qr, *m4, 20), {"a QR symbol beside", "MICRO M4 BESIDE"}},
      {"M2, QR", Beside(*m2, *qr, 8), {"4711", "a QR symbol beside"}},
      {"M2, M4 mirrored", Beside(*m2, Mirrored(*m4), 12), {"4711", "MICRO M4 BESIDE"}},
      {"QR, M2, M4", Beside(Beside(*qr, *m2, 16), Turned(*m4), 16), {"a QR symbol beside", "4711", "MICRO M4 BESIDE"}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const auto symbols = Decode(l.picture);
    ASSERT_TRUE(symbols);
    std::vector<std::string> read;
    for (const qr2d::Symbol& s : *symbols) read.push_back(Bytes(s));
    std::vector<std::string> expected = l.texts;
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
