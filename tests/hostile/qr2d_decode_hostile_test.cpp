// SPDX-License-Identifier: Apache-2.0
// qr2d decode on hostile files: each gets the picture layer's words or the
// decoder's message on standard error, the documented exit status (2 for a
// file that cannot be read as a picture, 1 for a picture without a readable
// symbol), nothing on standard output, and nothing written anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <utility>

#include "support/hostile_cases.h"
#include "support/hostile_files.h"
#include "support/run_program.h"
#include "text/result_text.h"

using namespace qr2d::engine;

namespace {

constexpr int kExitNotDecoded = 1;
constexpr int kExitUnreadable = 2;

class Qr2dDecodeHostile : public testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  }
};

TEST_P(Qr2dDecodeHostile, ReportsThePictureLayerStatus) {
  const HostileCase& c = GetParam();
  const ScratchDir dir;
  c.make(dir.Path() / c.file);
  const auto before = dir.Listing();

  const ProgramRun run = RunProgram(Qr2d(), {"decode", c.file}, dir.Path(), c.unreadable);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
  // qr2d checks the path before any reader opens it: words and a status of its own.
  const std::string name = c.name;
  const auto path = name.find("Folder") != std::string::npos ? std::pair(4, "is a folder")
                    : name.rfind("Missing", 0) == 0 || name == "DanglingLink" ? std::pair(3, "no such file")
                    : name.rfind("Unreadable", 0) == 0       ? std::pair(5, "Permission denied")
                                                             : std::pair(0, "");
  if (path.first != 0) {
    EXPECT_EQ(run.exitStatus, path.first) << run.err;
    EXPECT_NE(run.err.find(path.second), std::string::npos) << run.err;
    return;
  }
  EXPECT_EQ(run.exitStatus, kExitUnreadable) << run.err;
  EXPECT_NE(run.err.find(PictureReadStatusText(c.status)), std::string::npos) << run.err;
  if (c.caption != nullptr) {
    EXPECT_NE(run.err.find(c.caption), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.err.find("Fatal Error"), std::string::npos) << run.err;
  }
  if (c.reason != nullptr) {
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  EXPECT_EQ(dir.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, Qr2dDecodeHostile, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(Qr2dDecodeHostileInput, EmptyStandardInputIsNoPicture) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  const ProgramRun run = RunProgram(Qr2d(), {"decode", "-"}, dir.Path());
  EXPECT_EQ(run.exitStatus, kExitUnreadable) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(PictureReadStatusText(PictureReadStatus::PictureEmpty)), std::string::npos) << run.err;
  EXPECT_TRUE(dir.Listing().empty());
}

// The picture reads; the engine refuses it with one of its own codes and the
// message that goes with it.
TEST(Qr2dDecodeHostileInput, NoisePictureEndsWithTheDecodersMessage) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  dir.Write("noise.bmp", NoiseBmp(kNoiseWidth, kNoiseHeight));
  const auto before = dir.Listing();

  const ProgramRun run = RunProgram(Qr2d(), {"decode", "noise.bmp"}, dir.Path());
  EXPECT_EQ(run.exitStatus, kExitNotDecoded) << run.err;
  EXPECT_EQ(run.out, "");
  // The plain words; --verbose adds the engine's code, whose words they are.
  const ProgramRun verbose = RunProgram(Qr2d(), {"decode", "--verbose", "noise.bmp"}, dir.Path());
  EXPECT_EQ(verbose.exitStatus, kExitNotDecoded) << verbose.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(verbose.err, m, std::regex("noise\\.bmp: .+ \\(code 0x([0-9a-f]{8})\\)\n")))
      << verbose.err;
  const auto code = static_cast<QrResult>(std::strtoul(m[1].str().c_str(), nullptr, 16));
  EXPECT_NE(verbose.err.find(QrResultText(code)), std::string::npos) << verbose.err;
  EXPECT_EQ(run.err, std::string("noise.bmp: ") + QrResultMessage(code) + "\n");
  EXPECT_EQ(dir.Listing(), before);
}

}  // namespace

namespace {

// --max-pixels lowers or raises the limit; a picture beyond it is refused
// with the way to let it through.
TEST(Qr2dDecodeHostileInput, MaxPixelsSetsTheLimit) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  dir.Write("symbol.png", SymbolPng());
  const ProgramRun small = RunProgram(Qr2d(), {"decode", "--max-pixels", "100", "symbol.png"}, dir.Path());
  EXPECT_EQ(small.exitStatus, kExitUnreadable) << small.err;
  EXPECT_NE(small.err.find(PictureReadStatusText(PictureReadStatus::PictureTooLarge)), std::string::npos) << small.err;
  EXPECT_NE(small.err.find("--max-pixels"), std::string::npos) << small.err;
  const ProgramRun enough = RunProgram(Qr2d(), {"decode", "--max-pixels", "1000000", "symbol.png"}, dir.Path());
  EXPECT_EQ(enough.exitStatus, 0) << enough.err;
  EXPECT_EQ(enough.out, "hostile\n");
  const ProgramRun zero = RunProgram(Qr2d(), {"decode", "--max-pixels", "0", "symbol.png"}, dir.Path());
  EXPECT_EQ(zero.exitStatus, kExitUnreadable) << zero.err;  // CLI11's usage error
}

}  // namespace
