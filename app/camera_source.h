// SPDX-License-Identifier: Apache-2.0
// Where the window finds its cameras: the system's capture devices, listed
// again whenever its folder of device nodes changes. One seam, so that
// tests can plug cameras in and out.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "capture/camera_list.h"

struct CameraSource {
  std::function<std::vector<CameraEntry>()> list;  // the capture devices present now
  QString deviceFolder;                            // changes here may be cameras plugged in or out
};

// The source windows made from now on use; returns the one before. An empty
// source gives back the system's.
CameraSource SetCameraSource(CameraSource source);
const CameraSource& CurrentCameraSource();
