// SPDX-License-Identifier: Apache-2.0
// The corpus of camera-like pictures, generated from a fixed seed: per kind
// of trouble a camera brings (see support/kinds.h), our encoder's and
// libqrencode's symbols, read by us, zxing-cpp and ZBar. Each kind's read
// rate must stay at or above the floor recorded below, and nothing we read
// may be other bytes than a symbol in the picture holds.
//
// QR_CORPUS_PRINT=1 prints every picture's parameters and who reads it, and
// each kind's rate against its floor: the figures to raise a floor by when
// the reader has improved (a few points below the rate measured).
// QR_CORPUS_DUMP=DIR writes each picture we miss as DIR/<kind>-<index>.png.
// QR_CORPUS_SEED=N and QR_CORPUS_COUNT=N measure another set (printed only).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/kinds.h"
#include "support/readers.h"

namespace {

using corpus::Kind;

constexpr int kPicturesPerKind = 30;
constexpr std::uint32_t kCorpusSeed = 20261219;

struct Floor {
  Kind kind;
  double rate;  // the least share of the kind's pictures we must read
};

// A few points below the rates measured when a floor was last raised (the
// figures in the comments: pictures we read of 30). To raise them after the
// reader improves: QR_CORPUS_PRINT=1 prints each kind's rate, its floor and
// the floor the rate would bear.
constexpr Floor kFloors[] = {
    {Kind::Tilt, 0.95},          // 30
    {Kind::Perspective, 0.95},   // 30
    {Kind::Blur, 0.85},          // 27
    {Kind::Noise, 0.95},         // 30
    {Kind::UnevenLight, 0.90},   // 30
    {Kind::LowContrast, 0.95},   // 30
    {Kind::ColouredInk, 0.95},   // 30
    {Kind::SmallModules, 0.95},  // 30
    {Kind::LargeModules, 0.95},  // 30
    {Kind::Curved, 0.65},        // 21
    {Kind::Several, 0.95},       // 30
};

double FloorOf(Kind k) {
  for (const Floor& f : kFloors)
    if (f.kind == k) return f.rate;
  return 1.0;
}

// QR_CORPUS_SEED=N and QR_CORPUS_COUNT=N measure the reader on other sets
// than the one the floors were taken on; the floors hold only for the fixed
// seed and count, so with either set the rates are printed, not asserted.
std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : fallback;
}

bool OtherSet() { return std::getenv("QR_CORPUS_SEED") != nullptr || std::getenv("QR_CORPUS_COUNT") != nullptr; }

bool Printing() {
  const char* p = std::getenv("QR_CORPUS_PRINT");
  return p != nullptr && *p != '\0' && std::string(p) != "0";
}

void Dump(const std::string& name, const render::Picture& p) {
  const char* dir = std::getenv("QR_CORPUS_DUMP");
  if (dir == nullptr || *dir == '\0') return;
  std::filesystem::create_directories(dir);
  corpus::WritePng(std::filesystem::path(dir) / (name + ".png"), p);
}

bool Holds(const std::vector<std::string>& expected, const std::string& bytes) {
  return std::find(expected.begin(), expected.end(), bytes) != expected.end();
}

// How many of the expected symbols a peer's texts hold.
int Found(const std::vector<std::string>& expected, const std::vector<std::string>& texts) {
  int n = 0;
  for (const std::string& e : expected) n += Holds(texts, e);
  return n;
}

class Corpus : public ::testing::TestWithParam<Kind> {};

TEST_P(Corpus, ReadRateStaysAtItsFloor) {
  const Kind kind = GetParam();
  const char* name = corpus::KindName(kind);
  const bool print = Printing();
  const auto start = std::chrono::steady_clock::now();
  const int count = static_cast<int>(EnvNumber("QR_CORPUS_COUNT", kPicturesPerKind));
  const std::vector<corpus::Shot> shots = corpus::GenerateKind(kind, count, EnvNumber("QR_CORPUS_SEED", kCorpusSeed));
  ASSERT_EQ(static_cast<int>(shots.size()), count) << "the generator could not build every picture";
  int ours = 0, zxing = 0, zbar = 0, zxingAll = 0, zbarAll = 0;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const corpus::Shot& shot = shots[i];
    const render::Picture picture = corpus::Render(shot.scene);
    std::int32_t code = 0;
    const auto read = corpus::ReadOurs(picture, code);
    const bool right = read && Holds(shot.expected, *read);
    EXPECT_FALSE(read && !right) << "read to other bytes: " << name << " " << shot.description;
    const std::vector<std::string> zxingTexts = corpus::ReadZxing(picture);
    const int zx = Found(shot.expected, zxingTexts);
    const int zb = Found(shot.expected, corpus::ReadZbar(picture));
    // The corpus's own check: zxing-cpp verifies what it reads, so other
    // bytes from it mean the picture holds other bytes than recorded.
    for (const std::string& t : zxingTexts)
      EXPECT_TRUE(Holds(shot.expected, t)) << "zxing-cpp reads other bytes, the corpus is at fault: " << name << " "
                                           << shot.description;
    const int all = static_cast<int>(shot.expected.size());
    ours += right;
    zxing += zx > 0, zbar += zb > 0;
    zxingAll += zx == all, zbarAll += zb == all;
    if (print) {
      char codeText[16];
      std::snprintf(codeText, sizeof codeText, "0x%08x", static_cast<unsigned>(code));
      std::printf("%s %s: us %s, zxing-cpp %d/%d, ZBar %d/%d\n", name, shot.description.c_str(),
                  right ? "reads" : codeText, zx, all, zb, all);
    }
    if (!right) Dump(std::string(name) + "-" + std::to_string(i), picture);
  }
  const int n = static_cast<int>(shots.size());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %d pictures, us %d, zxing-cpp %d, ZBar %d", name, n, ours, zxing, zbar);
  if (kind == Kind::Several) std::printf(" (every symbol: zxing-cpp %d, ZBar %d)", zxingAll, zbarAll);
  std::printf(" (%.1f s)\n", seconds);
  const double rate = static_cast<double>(ours) / n;
  if (print)  // the suggestion: the rate less a picture or two, in steps of 0.05
    std::printf("%s: rate %.3f, floor %.2f, floor it would bear %.2f\n", name, rate, FloorOf(kind),
                std::max(0.0, std::floor((rate - 0.05) * 20) / 20));
  if (OtherSet()) return;
  EXPECT_GE(rate, FloorOf(kind)) << name << ": we read " << ours << " of " << n
                                 << " pictures (QR_CORPUS_PRINT=1 for each, QR_CORPUS_DUMP=DIR for the misses)";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Corpus, ::testing::ValuesIn(corpus::kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return corpus::KindName(info.param); });

}  // namespace

namespace corpus {
// The kind's name in gtest's messages instead of the enum's bytes.
void PrintTo(Kind k, std::ostream* os) { *os << KindName(k); }
}  // namespace corpus
