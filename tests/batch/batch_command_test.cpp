// SPDX-License-Identifier: Apache-2.0
// qr2d decode -j --json over a generated folder: one JSON line per picture, in
// input order, whatever the number of threads; what it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/encoder.h"
#include "image/symbol_bitmap.h"

#ifndef QR2D_PROGRAM
// Runs the qr2d program as a child process over a generated folder and checks its exit status and
// JSON lines. The suite setup writes the pictures once and keeps each path with its text in
// expected_, sorted by path, which the tests compare with the program's output. Qr2d collects what
// a run prints and Lines parses it. When the program path is empty the tests skip themselves.
#define QR2D_PROGRAM ""
#endif

using namespace qr2d::engine;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

// The arguments go through a shell, so callers put quotes around paths themselves. A status of -1
// means that the shell could not be started or did not exit normally.
Outcome Qr2d(const std::string& args) {
  Outcome run;
  const std::string command = std::string("'") + QR2D_PROGRAM + "' decode --json " + args + " 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, got);
  // The loop above has read to the end of the output, so the child is not cut off while writing;
  // pclose then waits for it and returns the raw wait status.
  const int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  // A line that is not JSON makes parse throw, which fails the test that called.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class BatchCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("qr2d_batch_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (int i = 0; i < 23; ++i) {
      // The number makes each text unique and the plus signs make it longer, so the symbols vary
      // in size: picture 0 holds 7 characters, picture 22 holds 8 + 198 = 206.
      const std::string text = "batch " + std::to_string(i) + std::string(i * 9, '+');
      QrSymbolInfo info;
      info.ecLevel = i % 4;
      info.mask = kQrMaskAuto;
      info.codingType = 4;
      std::vector<std::uint8_t> matrix(kQrMaxModules);
      int size = 0;
      ASSERT_EQ(QrEncoding(info, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, matrix, size),
                QR_OK);
      std::vector<std::uint8_t> file;
      const bool png = i % 2 == 0;
      const SymbolImageStatus built = png ? BuildSymbolPng(matrix, size, 2 + i % 3, file, kQuietZoneModules)
                                          : BuildSymbolBitmap(matrix, size, 2 + i % 3, file, kQuietZoneModules);
      ASSERT_EQ(built, SymbolImageStatus::Ok);
      char name[32];
      // Every fifth picture goes into the subfolder: 0, 5, 10, 15 and 20, five in all, a number
      // the mixed test relies on. Picture 7 becomes ./p07.bmp.
      std::snprintf(name, sizeof name, "%s/p%02d.%s", i % 5 == 0 ? "inner" : ".", i, png ? "png" : "bmp");
      const fs::path path = root_ / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
      // Normalizing drops the "./" part, so that the stored path sorts and compares like the one
      // the program reports.
      expected_.push_back({path.lexically_normal().string(), text});
    }
    std::ofstream(root_ / "broken.png") << "not a picture";
    expected_.push_back({(root_ / "broken.png").string(), ""});
    // Sorted as strings, broken.png comes first, then inner/, then the p files, which is also the
    // order of a walk by name. The last entry is therefore p22.png.
    std::sort(expected_.begin(), expected_.end());
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  void SetUp() override {
    if (std::string(QR2D_PROGRAM).empty()) GTEST_SKIP() << "qr2d is not built";
  }

  static fs::path root_;
  static std::vector<std::pair<std::string, std::string>> expected_;  // path, text ("" unreadable), sorted
};

fs::path BatchCommand::root_;
std::vector<std::pair<std::string, std::string>> BatchCommand::expected_;

// With a pixel budget below every picture each is read alone; with one of a
// few pictures some run together: the same lines either way.
TEST_F(BatchCommand, EveryPictureOnceInOrderWhateverTheThreads) {
  std::string first;
  // Some entries carry further options after the number. "1" has to stay first, because its output
  // is the reference for the others.
  for (const char* jobs : {"1", "3", "8", "0", "8 --pixel-budget 1", "6 --pixel-budget 60000"}) {
    const Outcome run = Qr2d(std::string("-r -j ") + jobs + " '" + root_.string() + "'");
    EXPECT_EQ(run.status, 2) << "a broken file among them";
    const auto lines = Lines(run.out);
    // Stops here on a wrong count, since the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), expected_.size()) << "-j " << jobs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(fs::path(lines[i]["file"].get<std::string>()).lexically_normal().string(), expected_[i].first);
      if (expected_[i].second.empty()) {
        EXPECT_FALSE(lines[i]["ok"].get<bool>());
      } else {
        EXPECT_TRUE(lines[i]["ok"].get<bool>()) << lines[i].dump();
        EXPECT_EQ(lines[i]["text"], expected_[i].second);
      }
    }
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first) << "-j " << jobs << " differs from -j 1";
  }
}

TEST_F(BatchCommand, FolderWithoutRecursionAndFilesMixed) {
  // The last expected entry is a readable picture directly under the root, so it is not among
  // those in inner.
  const std::string inner = (root_ / "inner").string(), single = expected_.back().first;
  const Outcome run = Qr2d("-j 2 '" + single + "' '" + inner + "'");
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u);  // the file, then inner's five pictures
  EXPECT_EQ(lines[0]["file"], single);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i]["ok"].get<bool>());
  EXPECT_EQ(run.status, 0);
}

TEST_F(BatchCommand, SinglePictureOptionsAndStandardInputAreRefused) {
  const std::string folder = std::string("'").append(root_.string()).append("'");
  const std::vector<std::string> refused = {std::string("-j 2 --raw ").append(folder),
                                            std::string("-j 1 --matrix ").append(folder),
                                            std::string("-r --trace /tmp/x ").append(folder), "-j 2 -",
                                            std::string("-j -3 ").append(folder),
                                            std::string("-j 2 --pixel-budget 0 ").append(folder)};
  for (const std::string& args : refused) {
    const Outcome run = Qr2d(args);
    // A run with an unreadable picture ends with 2 as well; the empty output checked next is what
    // shows that nothing was decoded.
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

}  // namespace
