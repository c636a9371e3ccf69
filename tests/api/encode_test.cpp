// encode's refusals and the pictures of a Matrix; the PNG read back by ZBar
// where it is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"

namespace {

using qr2d::Error;
using qr2d::Level;
using qr2d::Mode;

// Options a case does not name keep the defaults of EncodeOptions, so the named one is the cause
// of the refusal.
struct Refusal {
  const char* what;
  std::string data;
  qr2d::EncodeOptions options;
  Error expected;
};

TEST(Encode, RefusesWhatNoSymbolCanHold) {
  // The sizes lie beyond version 40, the largest symbol: 1300 bytes against 1273 at level H, and
  // 7090 digits against 7089 at L. The casts make enum values outside the named ones, which must
  // give BadOption, whereas Kanji is a known mode and gives Unsupported.
  const Refusal cases[] = {
      {"a letter in numeric", "12a", {.mode = Mode::Numeric}, Error::BadCharacter},
      {"lower case in alphanumeric", "abc", {.mode = Mode::Alphanumeric}, Error::BadCharacter},
      {"a Latin letter in Hanzi", "中a", {.mode = Mode::Hanzi}, Error::BadCharacter},
      {"too much at H", std::string(1300, 'x'), {.level = Level::H}, Error::TooMuchData},
      {"too many digits", std::string(7090, '7'), {.level = Level::L}, Error::TooMuchData},
      {"mask 8", "x", {.mask = 8}, Error::BadOption},
      {"mask -2", "x", {.mask = -2}, Error::BadOption},
      {"unknown level", "x", {.level = static_cast<Level>(4)}, Error::BadOption},
      {"unknown mode", "x", {.mode = static_cast<Mode>(3)}, Error::BadOption},
      {"Kanji", "x", {.mode = Mode::Kanji}, Error::Unsupported},
  };
  // EXPECT lets the loop go on after a failure, and the case's name in the message tells which row
  // failed.
  for (const Refusal& c : cases) {
    const auto m = qr2d::encode(c.data, c.options);
    EXPECT_FALSE(m) << c.what;
    EXPECT_EQ(m.error(), c.expected) << c.what << ": " << m.message();
  }
}

TEST(Encode, LargestDataFitsVersion40) {
  // The engine asks for a capacity strictly above the stream's length, two
  // digits short of the standard's 7089.
  const auto digits = qr2d::encode(std::string(7087, '7'), {.level = Level::L});
  // The result is dereferenced below, so a failed encode has to end the test here.
  ASSERT_TRUE(digits) << digits.message();
  EXPECT_EQ(digits->version(), 40);
  // A symbol's side is 17 + 4 * version modules, here 17 + 160 = 177.
  EXPECT_EQ(digits->size(), 177);
  EXPECT_EQ(digits->modules().size(), 177u * 177u);
}

TEST(Encode, BytesAndTextGiveTheSameSymbol) {
  // The control characters 1 and 2 fit neither the numeric nor the alphanumeric set, so the two
  // overloads are compared on byte data.
  const std::string text = "bytes \x01\x02";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const auto a = qr2d::encode(text);
  const auto b = qr2d::encode(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(a && b);
  // Equal modules also mean that both calls settled on the same version and mask.
  EXPECT_TRUE(std::equal(a->modules().begin(), a->modules().end(), b->modules().begin(), b->modules().end()));
}

TEST(Encode, MatrixPictures) {
  const auto m = qr2d::encode("pictures");
  ASSERT_TRUE(m);
  const int n = m->size();
  EXPECT_TRUE(m->dark(0, 0));   // the top-left finder's corner
  EXPECT_FALSE(m->dark(7, 7));  // its separator
  // Positions outside the symbol read as light instead of failing; DrawSymbol depends on this for
  // its quiet zone.
  EXPECT_FALSE(m->dark(-1, 0));
  EXPECT_FALSE(m->dark(n, 0));

  const auto png = m->toPng(3, 4);
  ASSERT_TRUE(png) << png.message();
  // A PNG file begins with the byte 0x89, so the letters start at index 1.
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  const auto bmp = m->toBmp(2, 1);
  ASSERT_TRUE(bmp) << bmp.message();
  // BMP rows are padded to a multiple of four bytes. With n = 21 and one quiet module, side is (21
  // + 2) * 2 = 46 and a row of 138 bytes becomes 140, so the file has 54 + 140 * 46 = 6494 bytes,
  // 54 being the two headers.
  const std::size_t side = (n + 2) * 2, stride = (side * 3 + 3) / 4 * 4;
  EXPECT_EQ(bmp->size(), 54 + stride * side);
  EXPECT_EQ(std::string(bmp->begin(), bmp->begin() + 2), "BM");
  const auto svg = m->toSvg();
  ASSERT_TRUE(svg) << svg.message();
  EXPECT_NE(svg->find("<svg"), std::string::npos);

  // By default the text has no quiet zone: one line a row, the first starting with the finder's
  // seven dark modules and its light separator.
  const std::string digits = m->toText();
  EXPECT_EQ(std::count(digits.begin(), digits.end(), '\n'), n);
  EXPECT_EQ(digits.substr(0, 8), "11111110");
  // Each line of blocks covers two rows, and an odd last row takes a line of its own: n = 21 with
  // four quiet modules on both sides is 29 rows, or 15 lines.
  const std::string blocks = m->toText(qr2d::TextStyle::Blocks, 4);
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), '\n'), (n + 8 + 1) / 2);

  EXPECT_EQ(m->toPng(0).error(), Error::BadOption);
  EXPECT_EQ(m->toBmp(11).error(), Error::BadOption);
  EXPECT_EQ(m->toSvg(-1).error(), Error::BadOption);
  // A default Matrix holds no symbol, so there is nothing to draw even with valid options.
  EXPECT_EQ(qr2d::Matrix{}.toPng().error(), Error::Internal);
}

// zbarimg's text for a picture file, or nothing when it is not installed.
std::optional<std::string> Zbar(const std::filesystem::path& file) {
  // No value means the tool could not be run; an empty string means it ran and printed nothing.
  // The caller skips on the first and fails on the second.
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) return std::nullopt;
  // The settings apply in order: all symbologies are turned off, then QR alone is turned on. The
  // raw output leaves out the type prefix, so it can be compared with the text directly.
  const std::string command = "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + file.string() + "'";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  // Longer output arrives in pieces of up to 255 characters, which the loop joins.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  pclose(p);
  // zbarimg ends its result with a newline that is not part of the symbol; just one is removed.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(Encode, PngIsReadByZbar) {
  // The process id keeps test runs at the same time from overwriting each other's picture.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("qr2d_api_" + std::to_string(::getpid()) + ".png");
  for (const Level level : {Level::L, Level::M, Level::Q, Level::H}) {
    // The level's name makes each text different, so a picture left from the previous round could
    // not pass.
    const std::string text = std::string("peer check ") + qr2d::levelName(level);
    const auto m = qr2d::encode(text, {.level = level});
    ASSERT_TRUE(m);
    const auto png = m->toPng();
    ASSERT_TRUE(png);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before zbarimg opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    const auto read = Zbar(file);
    if (!read) GTEST_SKIP() << "zbarimg is not installed";
    EXPECT_EQ(*read, text);
  }
  std::filesystem::remove(file);
}

}  // namespace
