// qr2d encode as a user meets it: where the bytes come from, what it prints,
// its exit status and messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

class CliEncode : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "qr2d-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  ProcessResult Encode(std::vector<std::string> args, const std::string& stdinPath = "/dev/null") {
    args.insert(args.begin(), {QR2D_PROGRAM, "encode"});
    return RunProcess(args, stdinPath);
  }
  std::string File(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string dir_;
};

TEST_F(CliEncode, MatrixFromEverySource) {
  const ProcessResult fromText = Encode({"--matrix", "abc"});
  ASSERT_EQ(fromText.status, 0) << fromText.err;
  ASSERT_EQ(fromText.out.size(), 21u * 22);
  EXPECT_EQ(fromText.out.substr(0, 8), "11111110");
  EXPECT_EQ(fromText.out.substr(20 * 22, 8), "11111110");  // bottom-left finder
  EXPECT_EQ(fromText.out.substr(22 - 9, 9), "01111111\n");  // top-right finder
  const std::string file = File("abc.txt", "abc");
  EXPECT_EQ(Encode({"--matrix", "-i", file}).out, fromText.out);
  EXPECT_EQ(Encode({"--matrix", "-i", "-"}, file).out, fromText.out);
  EXPECT_EQ(Encode({"--matrix"}, file).out, fromText.out);
}

TEST_F(CliEncode, VerboseLogLines) {
  const ProcessResult automatic = Encode({"-v", "--matrix", "abc"});
  ASSERT_EQ(automatic.status, 0);
  EXPECT_EQ(automatic.err.rfind("Encoding:  Mask type is set to ", 0), 0u) << automatic.err;
  EXPECT_NE(automatic.err.find("\nEncoding:  Version 1\nEncoding:  Mode block number 21\n"), std::string::npos);
  const ProcessResult forced = Encode({"-v", "-m", "3", "--matrix", "abc"});
  EXPECT_EQ(forced.err, "Encoding:  Version 1\nEncoding:  Mode block number 21\n");
}

TEST_F(CliEncode, RefusedDataExitsWithOne) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-l", "H", "-i", File("big", std::string(1273, 'x'))}, "Exceed the capacity of one QR Code!\n"},
      {{"-t", "numeric", "12a"}, "An Error occurs in QR encoding core, Code: 0x80000004\n"},
      {{"-t", "alnum", "lower"}, "An Error occurs in QR encoding core, Code: 0x80000004\n"},
      {{"-i", File("huge", std::string(3 << 20, '1')), "-t", "numeric"}, "Exceed the capacity of one QR Code!\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  const ProcessResult notGb = Encode({"-t", "chinese", "\xf0\x9f\x98\x80"});
  EXPECT_EQ(notGb.status, 1);
  EXPECT_NE(notGb.err.find("GB 2312"), std::string::npos) << notGb.err;
}

TEST_F(CliEncode, UsageAndFileErrorsExitWithTwo) {
  const std::string existing = File("keep.bmp", "keep");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {{"-l", "X", "a"}, "--level"},
      {{"-m", "8", "a"}, "--mask"},
      {{"-t", "kanji", "a"}, "--type"},
      {{"-s", "0", "a"}, "--module-size"},
      {{"-s", "11", "a"}, "--module-size"},
      {{"-i", dir_ + "/missing", "-o", existing}, "missing"},
      {{"-i", existing, "text"}, "either"},
      {{"-o", dir_ + "/picture.jpg", "a"}, "picture.jpg"},
      {{"-o", dir_ + "/no/such/dir/x.png", "a"}, "x.png"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Encode(c.args);
    EXPECT_EQ(r.status, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
  std::ifstream kept(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(CliEncode, SavedBitmapSizeFollowsTheModuleSize) {
  for (const auto& [moduleSize, bytes] : std::vector<std::pair<std::string, std::uintmax_t>>{{"4", 30054}, {"1", 1954}}) {
    const std::string out = dir_ + "/s" + moduleSize + ".bmp";
    ASSERT_EQ(Encode({"-s", moduleSize, "-o", out, "abc"}).status, 0);
    EXPECT_EQ(fs::file_size(out), bytes) << moduleSize;
  }
  const std::string upper = dir_ + "/UPPER.PNG";
  ASSERT_EQ(Encode({"-o", upper, "abc"}).status, 0);
  std::ifstream png(upper, std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

TEST_F(CliEncode, TerminalDrawingHasTheQuietZone) {
  const ProcessResult r = Encode({"abc"});
  ASSERT_EQ(r.status, 0);
  // 21 modules + 8 of quiet zone: 29 columns, 15 lines of half blocks.
  const std::string full = "\u2588";
  std::string firstLine;
  for (int i = 0; i < 29; ++i) firstLine += full;
  EXPECT_EQ(r.out.substr(0, firstLine.size() + 1), firstLine + "\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 15);
}

}  // namespace
