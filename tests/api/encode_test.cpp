// SPDX-License-Identifier: Apache-2.0
// encode's refusals, its options read back by the library's decoder,
// structured append, and the pictures of a Matrix; the PNG read back by ZBar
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
#include "support/pictures.h"

namespace {

using qr2d::Error;
using qr2d::Level;
using qr2d::Mode;

// One call that must fail: data and options go to encode, and the error it gives must equal
// expected. The what text only names the case when a check fails.
struct Refusal {
  const char* what;
  std::string data;
  qr2d::EncodeOptions options;
  Error expected;
};

TEST(Encode, RefusesWhatNoSymbolCanHold) {
  // The size cases sit one past a limit of version 40: 7090 digits against 7089 at L, 1274 bytes
  // against 1273 at H, and 2332 bytes against 2331 at M, the level in force when none is given. A
  // mask must lie in 0 to 7, so 8 is refused. The byte 0xff occurs nowhere in well-formed UTF-8,
  // so it cannot be written under ECI 26.
  const Refusal cases[] = {
      {"a letter in numeric", "12a", {.mode = Mode::Numeric}, Error::BadCharacter},
      {"lower case in alphanumeric", "abc", {.mode = Mode::Alphanumeric}, Error::BadCharacter},
      {"a Latin letter in Hanzi", "中a", {.mode = Mode::Hanzi}, Error::BadCharacter},
      {"a Latin letter in Kanji", "漢a", {.mode = Mode::Kanji}, Error::BadCharacter},
      {"too much at H", std::string(1274, 'x'), {.level = Level::H}, Error::TooMuchData},
      {"too many digits", std::string(7090, '7'), {.level = Level::L}, Error::TooMuchData},
      {"too much from version 40 on", std::string(2332, 'x'), {.minVersion = 40}, Error::TooMuchData},
      {"mask 8", "x", {.mask = 8}, Error::BadOption},
      {"mask -2", "x", {.mask = -2}, Error::BadOption},
      {"unknown level", "x", {.level = static_cast<Level>(4)}, Error::BadOption},
      {"unknown mode", "x", {.mode = static_cast<Mode>(3)}, Error::BadOption},
      {"version 0", "x", {.minVersion = 0}, Error::BadOption},
      {"version 41", "x", {.minVersion = 41}, Error::BadOption},
      {"an unknown character set", "x", {.eci = "klingon"}, Error::BadOption},
      {"ECI beyond 999999", "x", {.eci = 1000000}, Error::BadOption},
      {"ECI below 0", "x", {.eci = -5}, Error::BadOption},
      {"a character Latin-1 lacks", "漢", {.eci = "iso-8859-1"}, Error::NotInCharset},
      {"not UTF-8 under the UTF-8 ECI", "\xff", {.eci = 26}, Error::NotInCharset},
  };
  for (const Refusal& c : cases) {
    const auto m = qr2d::encode(c.data, c.options);
    // These are EXPECT and not ASSERT, so one failing row does not keep the rest of the table from
    // running.
    EXPECT_FALSE(m) << c.what;
    EXPECT_EQ(m.error(), c.expected) << c.what << ": " << m.message();
  }
}

// ISO/IEC 18004's most for version 40: 7089 digits at L, 2331 bytes at M.
TEST(Encode, LargestDataFitsVersion40) {
  const auto digits = qr2d::encode(std::string(7089, '7'), {.level = Level::L});
  ASSERT_TRUE(digits) << digits.message();
  EXPECT_EQ(digits->version(), 40);
  // A symbol of version v has 4v + 17 modules a side: 4 x 40 + 17 = 177.
  EXPECT_EQ(digits->size(), 177);
  // There is one entry a module and no quiet zone: 177 x 177 = 31329.
  EXPECT_EQ(digits->modules().size(), 177u * 177u);
  // No level is given, so this also holds the default to M: at L the same bytes would fit a
  // smaller version, and at Q they would not fit at all.
  const auto bytes = qr2d::encode(std::string(2331, 'x'));
  ASSERT_TRUE(bytes) << bytes.message();
  EXPECT_EQ(bytes->version(), 40);
}

TEST(Encode, BytesAndTextGiveTheSameSymbol) {
  // Every character is ASCII, so the UTF-8 text and the raw bytes are the same. Lower case and
  // control characters rule out the numeric and alphanumeric modes.
  const std::string text = "bytes \x01\x02";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const auto a = qr2d::encode(text);
  const auto b = qr2d::encode(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(a && b);
  // With both ends of both ranges given, std::equal also compares the lengths, so symbols of
  // different size compare unequal instead of being read past the end.
  EXPECT_TRUE(std::equal(a->modules().begin(), a->modules().end(), b->modules().begin(), b->modules().end()));
}

TEST(Encode, MatrixPictures) {
  const auto m = qr2d::encode("pictures");
  ASSERT_TRUE(m);
  const int n = m->size();
  EXPECT_TRUE(m->dark(0, 0));   // the top-left finder's corner
  EXPECT_FALSE(m->dark(7, 7));  // its separator
  // Outside the matrix dark answers false, so a caller may sample the quiet zone without a bounds
  // check. DrawSymbol counts on this for its margin.
  EXPECT_FALSE(m->dark(-1, 0));
  EXPECT_FALSE(m->dark(n, 0));

  const auto png = m->toPng(3, 4);
  ASSERT_TRUE(png) << png.message();
  // The PNG signature starts with a byte that is not a letter, so the name stands at bytes 1 to 3.
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  const auto bmp = m->toBmp(2, 1);
  ASSERT_TRUE(bmp) << bmp.message();
  // Two pixels a module and a margin of one module on each side. BMP rows are rounded up to four
  // bytes: for n = 21, side is 46, a row has 138 bytes of pixels and stride is 140.
  const std::size_t side = (n + 2) * 2, stride = (side * 3 + 3) / 4 * 4;
  // The 54 bytes are the 14-byte file header and the 40-byte info header before the pixels; with n
  // = 21 the whole file is 54 + 140 x 46 = 6494 bytes.
  EXPECT_EQ(bmp->size(), 54 + stride * side);
  EXPECT_EQ(std::string(bmp->begin(), bmp->begin() + 2), "BM");
  const auto svg = m->toSvg();
  ASSERT_TRUE(svg) << svg.message();
  EXPECT_NE(svg->find("<svg"), std::string::npos);

  const std::string digits = m->toText();
  // The default text has one line a module row and no margin, so there are exactly n line ends and
  // the first character is module (0, 0).
  EXPECT_EQ(std::count(digits.begin(), digits.end(), '\n'), n);
  // The finder's top edge is seven dark modules, followed by one light module of the separator.
  EXPECT_EQ(digits.substr(0, 8), "11111110");
  const std::string blocks = m->toText(qr2d::TextStyle::Blocks, 4);
  // A line of blocks carries two module rows. With a margin of 4 there are n + 8 rows, and the
  // added 1 rounds an odd number up: n = 21 gives 29 rows in 15 lines.
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), '\n'), (n + 8 + 1) / 2);

  // Each of these four values lies one step outside what the call takes; the limits themselves are
  // accepted in PictureColoursAndRanges.
  EXPECT_EQ(m->toPng(0).error(), Error::BadOption);
  EXPECT_EQ(m->toBmp(101).error(), Error::BadOption);
  EXPECT_EQ(m->toPng(4, 101).error(), Error::BadOption);
  EXPECT_EQ(m->toSvg(-1).error(), Error::BadOption);
  // A default-constructed Matrix holds no symbol to draw. The options are good here, so the error
  // is Internal and not BadOption.
  EXPECT_EQ(qr2d::Matrix{}.toPng().error(), Error::Internal);
}

// Draws the matrix at four pixels a module and decodes the picture. A failed decode fails the test
// and gives an empty list, so callers assert the size before they index.
std::vector<qr2d::Symbol> Read(const qr2d::Matrix& m) {
  const apitest::Bgr bgr = apitest::DrawSymbol(m, 4);
  qr2d::Decoder decoder;
  // The Picture from Convert is a temporary that owns the pixels its view points at. It lives
  // until the end of this statement, so the view must not be stored for later.
  auto r = decoder.decode(apitest::Convert(bgr, qr2d::PixelFormat::BGR24, qr2d::RowOrder::TopDown, 0).view);
  EXPECT_TRUE(r) << r.message();
  return r ? *r : std::vector<qr2d::Symbol>{};
}

// Views the string's own storage without copying, so s must outlive the span. The span type is
// what selects the byte overload of encode.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One symbol to write and what must be read back from it. Rows that leave out the last two members
// expect no ECI and leave the version unchecked.
struct Written {
  const char* what;
  std::string data;
  // When true, data is in the mode's own encoding and not UTF-8, as with the two bytes a character
  // of Shift JIS or GB 2312.
  bool asBytes;  // through the span overload
  qr2d::EncodeOptions options;
  std::string text;              // read back
  std::vector<Mode> modes;       // its segments
  int eci = qr2d::kNoEci;        // of every segment
  int version = 0;               // when set, the version
};

// Each option reaches the symbol, read back by the library's decoder.
TEST(Encode, OptionsReachTheSymbol) {
  // In the first row the space before the digits belongs to the alphanumeric set, the sixteen
  // digits go to a numeric segment, and the lower-case letters after them need byte mode. The ECI
  // rows name one character set by name, by number and by a string of digits; the decoder must
  // report the number each time, such as 3 for ISO-8859-1.
  const Written cases[] = {
      {"the shortest mix", "ABCDEFGH 0123456789012345 and bytes", false, {}, "ABCDEFGH 0123456789012345 and bytes",
       {Mode::Alphanumeric, Mode::Numeric, Mode::Byte}},
      {"Kanji where it is shorter", "漢字かな", false, {}, "漢字かな", {Mode::Kanji}},
      {"forced Kanji", "漢字", false, {.mode = Mode::Kanji}, "漢字", {Mode::Kanji}},
      {"Kanji as Shift JIS bytes", "\x8A\xBF\x8E\x9A", true, {.mode = Mode::Kanji}, "漢字", {Mode::Kanji}},
      {"Hanzi as GB 2312 bytes", "\xD6\xD0\xCE\xC4", true, {.mode = Mode::Hanzi}, "中文", {Mode::Hanzi}},
      {"forced byte", "0123", false, {.mode = Mode::Byte}, "0123", {Mode::Byte}},
      {"a smallest version", "hi", false, {.minVersion = 10}, "hi", {Mode::Byte}, qr2d::kNoEci, 10},
      {"ECI by name", "Grüße", false, {.eci = "ISO-8859-1"}, "Grüße", {Mode::Byte}, 3},
      {"ECI by number", "Grüße", false, {.eci = 26}, "Grüße", {Mode::Byte}, 26},
      {"ECI by number as digits", "Привет", false, {.eci = std::string("7")}, "Привет", {Mode::Byte}, 7},
  };
  for (const Written& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = c.asBytes ? qr2d::encode(Bytes(c.data), c.options) : qr2d::encode(c.data, c.options);
    ASSERT_TRUE(m) << m.message();
    // Zero is no version, so it can stand for a row that leaves the version to the encoder.
    if (c.version != 0) EXPECT_EQ(m->version(), c.version);
    EXPECT_FALSE(m->structuredAppend().present());
    const auto symbols = Read(*m);
    // ASSERT is needed here, since the lines below index the first symbol.
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, c.text);
    EXPECT_EQ(symbols[0].version, m->version());
    std::vector<Mode> modes;
    for (const qr2d::Segment& segment : symbols[0].segments) {
      modes.push_back(segment.mode);
      EXPECT_EQ(segment.eci, c.eci);
    }
    // Comparing whole lists checks the order and the number of the segments as well as their
    // modes.
    EXPECT_EQ(modes, c.modes);
  }
}

TEST(Encode, StructuredAppendSeries) {
  const std::string text = "A message in three symbols, one parity for all: 0123456789 ABCDEF";
  const auto parts = qr2d::encodeStructuredAppend(text, 3, {.level = Level::Q});
  ASSERT_TRUE(parts) << parts.message();
  ASSERT_EQ(parts->size(), 3u);
  std::uint8_t parity = 0;
  // The parity of a series is the XOR of all bytes of the undivided message, so each symbol
  // carries the same value. For "AB" it would be 0x41 ^ 0x42 = 0x03.
  for (const char c : text) parity ^= static_cast<std::uint8_t>(c);
  std::string joined;
  for (int i = 0; i < 3; ++i) {
    const qr2d::Matrix& m = (*parts)[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.level(), Level::Q);
    const qr2d::StructuredAppend a = m.structuredAppend();
    // The index counts from zero, so the last of three symbols has index 2.
    EXPECT_EQ(a.index, i);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.parity, parity);
    const auto symbols = Read(m);
    ASSERT_EQ(symbols.size(), 1u);
    // The same three fields once more, now from the decoder: those above come from the Matrix,
    // these from the drawn modules.
    EXPECT_EQ(symbols[0].structuredAppend.index, i);
    EXPECT_EQ(symbols[0].structuredAppend.count, 3);
    EXPECT_EQ(symbols[0].structuredAppend.parity, parity);
    joined += symbols[0].text;
  }
  // The parts are joined in index order, so a character lost or repeated at a cut would show here.
  EXPECT_EQ(joined, text);

  // A series has 2 to 16 symbols, so 1 and 17 are the nearest counts refused.
  EXPECT_EQ(qr2d::encodeStructuredAppend(text, 1).error(), Error::BadOption);
  EXPECT_EQ(qr2d::encodeStructuredAppend(text, 17).error(), Error::BadOption);
  // Two characters cannot give each of three symbols a part of its own.
  EXPECT_EQ(qr2d::encodeStructuredAppend("ab", 3).error(), Error::BadOption);
  EXPECT_EQ(qr2d::encodeStructuredAppend("12a", 2, {.mode = Mode::Numeric}).error(), Error::BadCharacter);
  // Two symbols would need 10000 bytes each, while version 40 holds 2953 even at L.
  EXPECT_EQ(qr2d::encodeStructuredAppend(std::string(20000, 'x'), 2).error(), Error::TooMuchData);
}

// A BMP file's pixels as a view: 24 bits, bottom-up, rows padded to four bytes.
qr2d::ImageView BmpView(const std::vector<std::uint8_t>& bmp) {
  // Reads a little-endian number byte by byte, so neither the alignment of the field nor the
  // host's byte order matters.
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24);
  };
  // The width stands at byte 18. It serves as the height too, because a symbol's picture is
  // square.
  const int side = static_cast<int>(u32(18));
  // Byte 10 of the file header tells where the pixels start.
  const std::size_t offset = u32(10), stride = (static_cast<std::size_t>(side) * 3 + 3) / 4 * 4;
  // The view points into bmp and copies nothing, so the file's bytes must outlive it.
  return qr2d::ImageView(bmp.data() + offset, bmp.size() - offset, side, side, qr2d::PixelFormat::BGR24, stride,
                         qr2d::RowOrder::BottomUp);
}

// The pictures take qr2d encode's ranges and colours.
TEST(Encode, PictureColoursAndRanges) {
  const auto m = qr2d::encode("colours");
  ASSERT_TRUE(m);
  const qr2d::PictureOptions navy{.moduleSize = 3, .margin = 2, .dark = {0, 0, 128}, .light = {255, 255, 224}};
  const auto bmp = m->toBmp(navy);
  ASSERT_TRUE(bmp) << bmp.message();
  const qr2d::ImageView view = BmpView(*bmp);
  // The margin of 2 modules counts on both sides: for 21 modules the width is (21 + 4) x 3 = 75
  // pixels.
  EXPECT_EQ(view.width, (m->size() + 4) * 3);
  // The top-left pixel is margin, the first of the finder's dark ones below and right of it.
  const std::uint8_t* top = view.data + (view.height - 1) * view.rowStride();
  // The rows are stored bottom-up, so the top row is the last in memory. BMP puts blue first,
  // which turns the light colour {255, 255, 224} into 224, 255, 255.
  EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{224, 255, 255}));
  // The margin is 2 modules x 3 pixels = 6 pixels, so the finder starts six rows down and six
  // pixels of three bytes to the right.
  const std::uint8_t* finder = view.data + (view.height - 1 - 6) * view.rowStride() + 6 * 3;
  EXPECT_EQ(std::vector<int>(finder, finder + 3), (std::vector<int>{128, 0, 0}));
  qr2d::Decoder decoder;
  const auto read = decoder.decode(view);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(read->front().text, "colours");

  // PNG's colour type: grey for black on white, RGB, RGBA with transparency.
  const auto colourType = [&](const qr2d::PictureOptions& o) {
    const auto png = m->toPng(o);
    // The colour type is byte 25: 8 bytes of signature, 8 of chunk length and type, 4 each of
    // width and height, and 1 of bit depth come before it. A failed picture gives -1, which
    // matches no colour type.
    return png ? int((*png)[25]) : -1;
  };
  EXPECT_EQ(colourType({}), 0);
  EXPECT_EQ(colourType(navy), 2);
  EXPECT_EQ(colourType({.light = {255, 255, 255, 0}}), 6);
  const auto svg = m->toSvg({.moduleSize = 10, .dark = {255, 0, 0, 128}});
  ASSERT_TRUE(svg) << svg.message();
  // SVG keeps the colour and its alpha apart: 128 / 255 is 0.50196, written as 0.502.
  EXPECT_NE(svg->find("fill=\"#FF0000\" fill-opacity=\"0.502\""), std::string::npos);
  EXPECT_NE(svg->find("width=\"290\""), std::string::npos);  // (21 + 2 x 4) x 10

  // The limits themselves are accepted. This SVG would measure (21 + 200) x 100 = 22100 units a
  // side, far beyond the pixel limit tested for PNG below.
  EXPECT_TRUE(m->toSvg({.moduleSize = 100, .margin = 100}));
  EXPECT_TRUE(m->toPng({.moduleSize = 100, .margin = 0}));
  EXPECT_TRUE(m->toBmp({.moduleSize = 1, .margin = 100}));
  EXPECT_EQ(m->toPng({.moduleSize = 0}).error(), Error::BadOption);
  EXPECT_EQ(m->toSvg({.moduleSize = 101}).error(), Error::BadOption);
  EXPECT_EQ(m->toBmp({.margin = -1}).error(), Error::BadOption);
  // Even one step below the opaque alpha of 255 is refused.
  EXPECT_EQ(m->toBmp({.dark = {0, 0, 0, 254}}).error(), Error::BadOption) << "BMP has no transparency";
  const auto large = qr2d::encode(std::string(2000, 'x'));
  ASSERT_TRUE(large);
  // Both options are within their ranges, but the margins alone take 200 x 100 = 20000 pixels a
  // side, so it is the product that is refused.
  EXPECT_EQ(large->toPng({.moduleSize = 100, .margin = 100}).error(), Error::BadOption) << "beyond 40 megapixels";
}

// zbarimg's text for a picture file, or nothing when it is not installed.
std::optional<std::string> Zbar(const std::filesystem::path& file) {
  // The shell's command -v exits with a status other than zero when it finds no such program.
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) return std::nullopt;
  // The order of the -S options counts: the first turns every symbology off, the second turns QR
  // codes on again. With --raw the text comes without the name of the symbology before it.
  const std::string command = "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + file.string() + "'";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  pclose(p);
  // zbarimg ends its output with a line end that is not part of the symbol's text. Just one is
  // removed.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(Encode, PngIsReadByZbar) {
  // The process number in the name keeps test programs running at the same time from writing over
  // each other's picture.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("qr2d_api_" + std::to_string(::getpid()) + ".png");
  for (const Level level : {Level::L, Level::M, Level::Q, Level::H}) {
    // The text names the level, so a picture left from the round before could not pass for this
    // one.
    const std::string text = std::string("peer check ") + qr2d::levelName(level);
    const auto m = qr2d::encode(text, {.level = level});
    ASSERT_TRUE(m);
    const auto png = m->toPng();
    ASSERT_TRUE(png);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before zbarimg opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    const auto read = Zbar(file);
    if (!read) GTEST_SKIP() << "zbarimg is not installed";
    EXPECT_EQ(*read, text);
  }
  std::filesystem::remove(file);
}

}  // namespace
