// SPDX-License-Identifier: Apache-2.0
// Clean symbols, generated: our encoder's and libqrencode's symbols at every
// level, versions 1-40, 2-8 pixels per module, margins 0-4 modules and tight
// crops, centred, in a corner and at an edge of pictures from 200 x 200 to
// 1920 x 1080 in both orientations, quarter turns and a few other angles,
// mirrored. Every case zxing-cpp reads must read through our ladder to its
// exact bytes, and nothing we read may be other bytes.
//
// QR_READING_REPORT=1 prints a line per case we miss and a breakdown of the
// misses by parameter; QR_READING_DUMP=DIR writes each missed case as
// DIR/case-<index>.png; QR_READING_CASE=i (a comma list) runs those cases only.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/encoder.h"
#include "engine/result.h"
#include "image/png_file.h"
#include "image/symbol_bitmap.h"
#include "support/case_table.h"
#include "support/clean_symbols.h"

using namespace qr2d::engine;

namespace {

using clean::Built;
using clean::Case;

constexpr int kTableSize = 320;
constexpr std::uint32_t kTableSeed = 20240614;

struct Outcome {
  bool ours = false;     // read to the exact bytes
  bool wrong = false;    // read to other bytes
  std::int32_t code = 0;
  bool zxing = false;    // read at all
  bool zxingExact = false;
  bool zbar = false;
};

Outcome ReadCase(const Built& b) {
  Outcome o;
  const auto ours = clean::ReadOurs(b.picture, o.code);
  o.ours = ours && *ours == b.bytes;
  o.wrong = ours && *ours != b.bytes;
  const auto zx = clean::ReadZxing(b.picture);
  o.zxing = zx.has_value();
  o.zxingExact = zx && *zx == b.bytes;
  o.zbar = clean::ReadZbar(b.picture).has_value();
  return o;
}

bool Reporting() {
  const char* r = std::getenv("QR_READING_REPORT");
  return r != nullptr && *r != '\0' && std::string(r) != "0";
}

std::set<int> OnlyCases() {
  std::set<int> only;
  if (const char* s = std::getenv("QR_READING_CASE")) {
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
      if (!item.empty()) only.insert(std::atoi(item.c_str()));
  }
  return only;
}

void Dump(const std::string& name, const Built& b) {
  const char* dir = std::getenv("QR_READING_DUMP");
  if (dir == nullptr || *dir == '\0') return;
  std::filesystem::create_directories(dir);
  clean::WritePng(std::filesystem::path(dir) / (name + ".png"), b.picture);
}

// Misses and totals per value of one parameter.
struct Tally {
  std::map<std::string, std::array<int, 3>> rows;  // cases, missed by us, of those read by zxing
  void Add(const std::string& key, bool missed, bool zxing) {
    auto& r = rows[key];
    ++r[0];
    if (missed) ++r[1];
    if (missed && zxing) ++r[2];
  }
  void Print(const char* title) const {
    std::printf("  %s:", title);
    for (const auto& [k, r] : rows) std::printf(" %s %d/%d(%d)", k.c_str(), r[1], r[0], r[2]);
    std::printf("\n");
  }
};

std::string Bucket(int v, int lo, int hi) {
  return std::to_string(lo + (v - lo) / (hi - lo + 1) * (hi - lo + 1));
}

TEST(CleanSymbolTable, EveryCaseZxingReadsReadsToItsBytes) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Case> table = clean::GenerateTable(kTableSize, kTableSeed);
  const std::set<int> only = OnlyCases();
  const bool report = Reporting();
  int cases = 0, ours = 0, zxing = 0, zbar = 0, zxingWrong = 0;
  std::vector<int> missedZxingReads;
  std::map<std::string, Tally> tallies;
  for (const Case& c : table) {
    if (!only.empty() && !only.count(c.index)) continue;
    const Built b = clean::BuildCase(c);
    ASSERT_GT(b.picture.width, 0) << "case " << c.index << " could not be built";
    const Outcome o = ReadCase(b);
    ++cases;
    ours += o.ours;
    zxing += o.zxing;
    zbar += o.zbar;
    const std::string line = clean::Describe(c, b);
    EXPECT_FALSE(o.wrong) << "read to other bytes: " << line;
    if (o.zxing && !o.zxingExact) {
      ++zxingWrong;  // the table's own check: the oracle disagrees with the bytes encoded
      std::printf("zxing-cpp reads other bytes: %s\n", line.c_str());
    }
    if (o.zxing && !o.ours) missedZxingReads.push_back(c.index);
    const bool missed = !o.ours;
    if (missed && report) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(o.code));
      std::printf("missed %s: %s zxing %s zbar %s\n", line.c_str(), code, o.zxing ? "reads" : "no",
                  o.zbar ? "reads" : "no");
    }
    if (missed) Dump("case-" + std::to_string(c.index), b);
    const bool quarter = std::fmod(c.rotation, 90.0) == 0;
    tallies["version"].Add(Bucket(b.version, 1, 5) + "-" + std::to_string(std::stoi(Bucket(b.version, 1, 5)) + 4), missed, o.zxing);
    tallies["module px"].Add(std::to_string(c.moduleSize), missed, o.zxing);
    tallies["margin"].Add(std::to_string(c.margin), missed, o.zxing);
    tallies["clearance"].Add(b.clearance >= 5 ? "5+" : std::to_string(b.clearance), missed, o.zxing);
    tallies["placement"].Add(clean::PlacementName(c.placement), missed, o.zxing);
    tallies["rotation"].Add(quarter ? std::to_string(static_cast<int>(c.rotation)) : "other", missed, o.zxing);
    tallies["mirrored"].Add(c.mirrored ? "yes" : "no", missed, o.zxing);
    tallies["encoder"].Add(clean::EncoderName(c.encoder), missed, o.zxing);
    tallies["data"].Add(clean::DataName(c.data), missed, o.zxing);
    tallies["level"].Add(std::string(1, "LMQH"[c.level]), missed, o.zxing);
    tallies["picture"].Add(c.placement == clean::Placement::Crop ? "crop"
                           : b.picture.width == b.picture.height ? "square"
                           : b.picture.width > b.picture.height ? "landscape" : "portrait",
                           missed, o.zxing);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("clean symbols: %d cases, read by us %d, by zxing-cpp %d, by ZBar %d (%.1f s)\n", cases, ours, zxing,
              zbar, seconds);
  if (report) {
    std::printf("our misses by parameter, as missed/cases(of those zxing-cpp reads):\n");
    for (const auto& [title, t] : tallies) t.Print(title.c_str());
  }
  EXPECT_EQ(zxingWrong, 0) << "zxing-cpp read other bytes than encoded: the table is at fault";
  std::string list;
  for (int i : missedZxingReads) list += " " + std::to_string(i);
  EXPECT_TRUE(missedZxingReads.empty()) << missedZxingReads.size()
                                        << " cases zxing-cpp reads are not read to their bytes by us:" << list
                                        << "\n(QR_READING_REPORT=1 for their parameters, QR_READING_DUMP=DIR for pictures)";
}

// Cases of their own: the ones that failed before, by name.

Case NamedCase(const char* name, int version, int moduleSize, int width, int height) {
  Case c;
  c.name = name;
  c.encoder = clean::Encoder::Ours;
  c.level = 1;
  c.version = version;
  c.data = clean::Data::Text;
  c.length = clean::SegmentCapacity(version, 1, 4);
  c.moduleSize = moduleSize;
  c.margin = 4;
  c.width = width;
  c.height = height;
  c.placement = width > 0 ? clean::Placement::Centre : clean::Placement::Crop;
  c.seed = 16;
  return c;
}

class NamedCleanSymbol : public ::testing::TestWithParam<Case> {};

TEST_P(NamedCleanSymbol, ReadsToItsBytes) {
  const Case& c = GetParam();
  const Built b = clean::BuildCase(c);
  ASSERT_GT(b.picture.width, 0);
  const Outcome o = ReadCase(b);
  const std::string line = clean::Describe(c, b);
  std::printf("%s: us %s, zxing-cpp %s, ZBar %s\n", line.c_str(), o.ours ? "reads" : "no", o.zxing ? "reads" : "no",
              o.zbar ? "reads" : "no");
  if (!o.ours) Dump(c.name, b);
  EXPECT_FALSE(o.wrong) << line;
  EXPECT_TRUE(o.ours) << line << " code " << std::hex << o.code;
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedCleanSymbol,
                         ::testing::Values(NamedCase("Version16At4pxIn640x480", 16, 4, 640, 480),
                                           NamedCase("Version16At4pxIn400x400", 16, 4, 400, 400),
                                           NamedCase("Version16At4pxIn800x600", 16, 4, 800, 600),
                                           NamedCase("Version40At3px", 40, 3, 0, 0)),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A 300-character text through our encoder at its defaults (level M,
// automatic mask, one byte segment), drawn as `qr2d encode -o x.png` draws it:
// 4 pixels per module, read back from the PNG bytes; with the two-module
// margin it used to draw (the picture that failed) and its four-module default.
TEST(NamedCleanSymbol, Qr2dEncodePngOf300Characters) {
  std::string text;
  while (text.size() < 300) text += "The quick brown fox jumps over the lazy dog, 0123456789 times; ";
  text.resize(300);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = 4;
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  int size = 0;
  ASSERT_EQ(QrEncoding(info, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), matrix, size),
            QR_OK);
  for (const int margin : {kSymbolMarginModules, kQuietZoneModules}) {
    std::vector<std::uint8_t> png;
    ASSERT_EQ(BuildSymbolPng(std::span(matrix.data(), static_cast<std::size_t>(size) * size), size, 4, png, margin),
              SymbolImageStatus::Ok);
    DibImage image;
    int bitCount = 0;
    ASSERT_TRUE(ReadPngBytes(png, image, bitCount));
    Built b;
    b.bytes = text;
    b.version = (size - 17) / 4;
    b.clearance = margin;
    b.picture.width = image.Width();
    b.picture.height = image.Height();
    b.picture.pixels.assign(image.Pixels().begin(), image.Pixels().end());
    const Outcome o = ReadCase(b);
    std::printf("qr2d encode -o x.png, 300 characters, margin %d: v%d %dx%d: us %s, zxing-cpp %s, ZBar %s\n", margin,
                b.version, b.picture.width, b.picture.height, o.ours ? "reads" : "no", o.zxing ? "reads" : "no",
                o.zbar ? "reads" : "no");
    if (!o.ours) Dump("Qr2dEncodePngOf300Characters", b);
    EXPECT_FALSE(o.wrong);
    EXPECT_TRUE(o.ours) << "margin " << margin << ", code " << std::hex << o.code;
  }
}

}  // namespace

namespace clean {
// Case parameters in gtest's messages instead of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << (c.name.empty() ? "#" + std::to_string(c.index) : c.name); }
}  // namespace clean
