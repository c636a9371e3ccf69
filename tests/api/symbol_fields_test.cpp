// A Symbol's header fields from symbols another encoder wrote: the ECI in
// force for each segment, the structured-append position, count and parity,
// and the symbology identifier they give.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"

namespace {

// Debian's Python, where python3-segno installs.
constexpr const char* kSegnoPython = "/usr/bin/python3";

bool HaveSegno() {
  const std::string probe = std::string(kSegnoPython) + " -c 'import segno' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// The module rows segno prints for a script ending in the symbols `qrs`,
// one blank line between symbols: each symbol as rows of '0' and '1'.
std::vector<std::vector<std::string>> SegnoSymbols(const std::string& script) {
  const std::string program = script +
                              "\nfor q in qrs:\n"
                              "    for row in q.matrix: print(''.join(str(b) for b in row))\n"
                              "    print()\n";
  const std::string command = std::string(kSegnoPython) + " -c \"" + program + "\"";
  std::FILE* p = popen(command.c_str(), "r");
  std::vector<std::vector<std::string>> symbols(1);
  if (p == nullptr) return {};
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string row(line);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    if (row.empty()) {
      if (!symbols.back().empty()) symbols.emplace_back();
    } else {
      symbols.back().push_back(row);
    }
  }
  pclose(p);
  if (symbols.back().empty()) symbols.pop_back();
  return symbols;
}

// The rows drawn at 4 pixels a module with a quiet zone of 4, grey, top-down.
std::vector<qr2d::Symbol> Read(const std::vector<std::string>& rows) {
  constexpr int kScale = 4, kQuiet = 4;
  const int n = static_cast<int>(rows.size()), side = (n + 2 * kQuiet) * kScale;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int r = y / kScale - kQuiet, c = x / kScale - kQuiet;
      if (r >= 0 && c >= 0 && r < n && c < n && rows[r][c] == '1') grey[static_cast<std::size_t>(y) * side + x] = 0;
    }
  qr2d::Decoder decoder;
  const qr2d::ImageView view(grey.data(), grey.size(), side, side, qr2d::PixelFormat::Grey8);
  auto symbols = decoder.decode(view);
  EXPECT_TRUE(symbols) << symbols.message();
  return symbols ? *symbols : std::vector<qr2d::Symbol>{};
}

TEST(SymbolFields, EciIsInForceForTheSegmentsAfterIt) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed";
  const auto symbols =
      SegnoSymbols("import segno\nqrs = [segno.make('Жук', eci=True, encoding='utf-8', micro=False)]");
  ASSERT_EQ(symbols.size(), 1u);
  const auto read = Read(symbols[0]);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, "Жук");
  ASSERT_FALSE(read[0].segments.empty());
  for (const qr2d::Segment& s : read[0].segments) EXPECT_EQ(s.eci, 26);  // UTF-8
  EXPECT_EQ(read[0].symbologyIdentifier, "]Q2");
  EXPECT_FALSE(read[0].structuredAppend.present());
  EXPECT_EQ(read[0].fnc1, qr2d::Fnc1::None);
}

TEST(SymbolFields, StructuredAppendPartsTellPositionCountAndOneParity) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed";
  const auto symbols = SegnoSymbols(
      "import segno\nqrs = segno.make_sequence('one message over three symbols, as segno splits it', "
      "symbol_count=3)");
  ASSERT_EQ(symbols.size(), 3u);
  int parity = -1;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto read = Read(symbols[static_cast<std::size_t>(i)]);
    ASSERT_EQ(read.size(), 1u);
    const qr2d::StructuredAppend& part = read[0].structuredAppend;
    EXPECT_TRUE(part.present());
    EXPECT_EQ(part.index, i);
    EXPECT_EQ(part.count, 3);
    if (parity < 0) parity = part.parity;
    EXPECT_EQ(part.parity, parity);
    EXPECT_EQ(read[0].symbologyIdentifier, "]Q1");
    for (const qr2d::Segment& s : read[0].segments) EXPECT_EQ(s.eci, qr2d::kNoEci);
  }
}

}  // namespace
