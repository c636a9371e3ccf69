// SPDX-License-Identifier: Apache-2.0
// Runs the fuzz target bodies in the ordinary test tree: on the inputs that
// once broke them (tests/fuzz/regressions/<target>/), on their seeds, and on
// the shortest inputs. A broken invariant aborts the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/fuzz_regressions.h"
#include "targets/fuzz_seeds.h"
#include "targets/fuzz_targets.h"

// Under AddressSanitizer, any single allocation above 1 GiB fails the
// replay: no picture within the limits needs one, so it means a reader
// believed a size that a short input only claimed.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }

// Names the target in test output.
static void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.name; }

namespace {

std::filesystem::path RegressionDir(std::string_view target) {
  const char* source = std::getenv("QR_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr ? source : ".";
  return root / "tests" / "fuzz" / "regressions" / std::string(target);
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, RegressionInputsRunClean) {
  const std::filesystem::path dir = RegressionDir(GetParam().name);
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no regressions for this target";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    GetParam().body(ReadFile(entry.path()));
  }
}

// The generated ones: each is refused, quickly and without a large allocation.
TEST_P(FuzzReplay, GeneratedRegressionsAreRefused) {
  const std::vector<FuzzSeed> inputs = MakeFuzzRegressions(GetParam().name);
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_FALSE(GetParam().body(inputs[i])) << "regression " << i;
}

// Seeds that the body refuses would leave the fuzzer exploring rejections only.
TEST_P(FuzzReplay, SeedsAreAccepted) {
  const std::vector<FuzzSeed> seeds = MakeFuzzSeeds(GetParam().name);
  ASSERT_FALSE(seeds.empty());
  for (std::size_t i = 0; i < seeds.size(); ++i) EXPECT_TRUE(GetParam().body(seeds[i])) << "seed " << i;
}

TEST_P(FuzzReplay, ShortestInputsRunClean) {
  const std::vector<std::vector<std::uint8_t>> inputs = {{}, {0}, {0xFF}, {0x42, 0x4D}, {0xFF, 0xD8, 0xFF}};
  for (const auto& input : inputs) GetParam().body(input);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kFuzzTargets),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
