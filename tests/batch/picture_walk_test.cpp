// SPDX-License-Identifier: Apache-2.0
// The folder walk: name order, folders opened only with -r, pictures by
// their suffix, files as given, linked folders not followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/picture_walk.h"

namespace {

namespace fs = std::filesystem;

// Builds a small folder tree afresh for each test and compares the paths PictureWalk yields,
// relative to the root, with an expected list. The files hold a single letter, so only their names
// can make them pictures. Walk calls Next until it returns nothing and expects no entry to report
// a problem.
class PictureWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qr2d_walk_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* f : {"b.png", "a.JPG", "c.txt", "sub/z.bmp", "sub/deeper/y.webp", "sub/x.jpeg", "d.gif"}) {
      fs::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << "x";
    }
    // The link leads back to the root, so a walk that followed it would meet the same pictures
    // again.
    fs::create_directory_symlink(root_, root_ / "sub" / "loop");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> Walk(std::vector<std::string> inputs, bool recursive) {
    PictureWalk walk(std::move(inputs), recursive);
    std::vector<std::string> out;
    while (auto e = walk.Next()) {
      EXPECT_EQ(e->problem, "") << e->path;
      out.push_back(fs::path(e->path).lexically_relative(root_).string());
    }
    return out;
  }

  fs::path root_;
};

TEST_F(PictureWalkTest, FolderGivesItsPicturesInNameOrder) {
  EXPECT_EQ(Walk({root_.string()}, false), (std::vector<std::string>{"a.JPG", "b.png", "d.gif"}));
}

TEST_F(PictureWalkTest, RecursiveWalkDescendsDepthFirstWithoutFollowingLinks) {
  // A folder is entered at its own place in the name order, so deeper comes before x.jpeg.
  EXPECT_EQ(Walk({root_.string()}, true), (std::vector<std::string>{"a.JPG", "b.png", "d.gif", "sub/deeper/y.webp",
                                                                    "sub/x.jpeg", "sub/z.bmp"}));
}

TEST_F(PictureWalkTest, FilesAreTakenAsGivenAndInputsKeepTheirOrder) {
  const std::string txt = (root_ / "c.txt").string(), missing = (root_ / "missing.png").string();
  // The missing file is still handed out, without a problem.
  EXPECT_EQ(Walk({txt, (root_ / "sub").string(), missing}, false),
            (std::vector<std::string>{"c.txt", "sub/x.jpeg", "sub/z.bmp", "missing.png"}));
}

}  // namespace
