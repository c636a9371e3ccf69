// SPDX-License-Identifier: Apache-2.0
// Sheets of many clean labels: every symbol read, each exactly once, however
// many the sheet holds; fewer when fewer are asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/label_sheet.h"
#include "qr2d/qr2d.h"

namespace {

// One sheet to render. The name is used twice: as the layout's tag and as the last part of the
// test's name.
struct SheetCase {
  const char* name;
  // The grid is square, so x32 asks for 32 x 32 = 1024 places.
  int side;          // columns and rows
  int modulePixels;
  int minVersion, maxVersion;
};

class LabelSheets : public ::testing::TestWithParam<SheetCase> {};

// A sheet that cannot be rendered comes back empty, which is why each test first asserts that
// there are texts: without that, the loops over them would pass with nothing checked.
qrtest::LabelSheet Render(const SheetCase& c) {
  qrtest::LabelSheetLayout layout;
  layout.columns = layout.rows = c.side;
  layout.modulePixels = c.modulePixels;
  layout.minVersion = c.minVersion, layout.maxVersion = c.maxVersion;
  layout.tag = c.name;
  const auto sheet = qrtest::RenderLabelSheet(layout);
  return sheet ? *sheet : qrtest::LabelSheet{};
}

// The view points at the sheet's own pixels, so the sheet must outlive it.
qr2d::ImageView View(const qrtest::LabelSheet& sheet) {
  return {sheet.grey.data(), sheet.grey.size(), sheet.width, sheet.height, qr2d::PixelFormat::Grey8};
}

TEST_P(LabelSheets, EverySymbolIsReadExactlyOnce) {
  const qrtest::LabelSheet sheet = Render(GetParam());
  ASSERT_FALSE(sheet.texts.empty());
  qr2d::Decoder decoder;
  const auto symbols = decoder.decode(View(sheet));
  ASSERT_TRUE(symbols) << symbols.message();
  std::map<std::string, int> seen;
  for (const qr2d::Symbol& s : *symbols) ++seen[s.text];
  // For a text that was not read, the map's operator[] adds a count of 0, so a missing label fails
  // here just as one read twice does.
  for (const std::string& text : sheet.texts) EXPECT_EQ(seen[text], 1) << text;
  // With each expected text seen once, equal totals leave no room for a symbol that is not on the
  // sheet.
  EXPECT_EQ(symbols->size(), sheet.texts.size());
}

TEST_P(LabelSheets, MaxSymbolsStopsTheSearch) {
  const qrtest::LabelSheet sheet = Render(GetParam());
  ASSERT_FALSE(sheet.texts.empty());
  qr2d::Decoder decoder;
  for (const std::size_t wanted : {std::size_t{1}, std::size_t{3}}) {
    const auto symbols = decoder.decode(View(sheet), {.maxSymbols = wanted});
    ASSERT_TRUE(symbols) << symbols.message();
    // The smallest sheet has 2 x 2 places, so the limit of 3 cuts it short too; min covers a sheet
    // with fewer texts than wanted.
    EXPECT_EQ(symbols->size(), std::min(wanted, sheet.texts.size()));
    // Which labels are found first is left open, but each must be one of the sheet's.
    for (const qr2d::Symbol& s : *symbols)
      EXPECT_NE(std::find(sheet.texts.begin(), sheet.texts.end(), s.text), sheet.texts.end()) << s.text;
  }
}

// tryHarder off still gives a symbol where the first pass alone, taking the
// three largest finders of different symbols, would give none.
TEST_P(LabelSheets, WithoutTryingHarderOneSymbolIsRead) {
  const qrtest::LabelSheet sheet = Render(GetParam());
  ASSERT_FALSE(sheet.texts.empty());
  qr2d::Decoder decoder;
  const auto symbols = decoder.decode(View(sheet), {.tryHarder = false});
  ASSERT_TRUE(symbols) << symbols.message();
  ASSERT_EQ(symbols->size(), 1u);
  EXPECT_NE(std::find(sheet.texts.begin(), sheet.texts.end(), (*symbols)[0].text), sheet.texts.end());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, LabelSheets,
    ::testing::Values(SheetCase{"x2", 2, 4, 1, 1}, SheetCase{"x3", 3, 3, 1, 2}, SheetCase{"x4", 4, 3, 1, 1},
                      SheetCase{"x8", 8, 2, 1, 1}, SheetCase{"mixed", 6, 3, 1, 4},
                      SheetCase{"x16", 16, 2, 1, 1}, SheetCase{"x32", 32, 2, 1, 1}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

}  // namespace
