// SPDX-License-Identifier: Apache-2.0
// QR2D_ISA: "scalar" takes every extension away, anything else keeps what the
// processor has; the dispatch set follows the environment of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/isa.h"
#include "engine/locator/binarize_paths.h"

using namespace qr2d::engine;

namespace {

bool Same(const QrIsa& a, const QrIsa& b) {
  return a.ssse3 == b.ssse3 && a.avx2 == b.avx2 && a.popcnt == b.popcnt && a.bmi == b.bmi;
}

TEST(Isa, ScalarSettingTakesEveryExtensionAway) {
  const QrIsa all{true, true, true, true};
  EXPECT_TRUE(Same(QrChooseIsa(all, "scalar"), QrIsa{}));
  for (const char* keeps : {static_cast<const char*>(nullptr), "", "native", "avx2", "Scalar"})
    EXPECT_TRUE(Same(QrChooseIsa(all, keeps), all)) << (keeps ? keeps : "unset");
}

TEST(Isa, DispatchFollowsTheEnvironment) {
  const char* setting = std::getenv("QR2D_ISA");
  const bool scalar = setting != nullptr && std::strcmp(setting, "scalar") == 0;
  EXPECT_TRUE(Same(QrDispatchIsa(), scalar ? QrIsa{} : QrProcessorIsa()));
  if (scalar) {
    EXPECT_EQ(QrBestSimdPath(), QrSimdPath::kPortable);
  }
}

}  // namespace
