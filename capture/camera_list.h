// SPDX-License-Identifier: Apache-2.0
// The cameras a user can choose from: the Video4Linux2 capture devices of the
// system and any replay folders named on the command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CameraEntry {
  std::string device;  // as CVideoCapture::SetDevice takes it
  std::string label;   // for the camera list: "Integrated Camera (/dev/video0)"
};

// The video capture nodes of devDir ("video0", "video1", ...) in number
// order; metadata and output-only nodes are left out.
std::vector<CameraEntry> ListCaptureDevices(const std::filesystem::path& devDir = "/dev");

// The capture devices, then extra (a "replay:DIR" or a device path from the
// command line) unless it is one of them already.
std::vector<CameraEntry> ListCameras(const std::string& extra);
// The same of the devices given.
std::vector<CameraEntry> ListCameras(std::vector<CameraEntry> devices, const std::string& extra);
