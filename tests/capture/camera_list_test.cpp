// SPDX-License-Identifier: Apache-2.0
// The camera list: capture nodes only, and the command line's camera added
// once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "capture/camera_list.h"

namespace {

namespace fs = std::filesystem;

// Checks which devices the listing functions return, using a folder of ordinary files and whatever
// cameras the machine has. Files that merely have a device's name must not be listed, and a folder
// that does not exist gives an empty list.
TEST(CameraListTest, NodesThatCaptureNothingAreLeftOut) {
  const fs::path dir = fs::temp_directory_path() / ("camera-list-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Files of the right names answer no capability query.
  for (const char* name : {"video0", "video10", "vbi0", "video", "videoX"}) std::ofstream(dir / name) << "x";
  EXPECT_TRUE(ListCaptureDevices(dir).empty());
  EXPECT_TRUE(ListCaptureDevices(dir / "gone").empty());
  fs::remove_all(dir);
}

TEST(CameraListTest, TheCommandLinesCameraComesLastAndOnce) {
  // The machine's own list is the baseline, so the counts below hold with or without a camera
  // attached.
  const std::vector<CameraEntry> system = ListCaptureDevices();
  struct Case {
    std::string extra;
    std::string label;
  };
  for (const Case& c : {Case{"replay:/frames", "Replay /frames"}, Case{"/dev/video-none", "/dev/video-none"}}) {
    const std::vector<CameraEntry> cameras = ListCameras(c.extra);
    ASSERT_EQ(cameras.size(), system.size() + 1);
    EXPECT_EQ(cameras.back().device, c.extra);
    EXPECT_EQ(cameras.back().label, c.label);
  }
  EXPECT_EQ(ListCameras("").size(), system.size());
  // Naming a camera already listed must not add a second entry; this needs a real one.
  if (!system.empty()) {
    EXPECT_EQ(ListCameras(system.front().device).size(), system.size());
  }
}

}  // namespace
