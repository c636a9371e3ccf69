// SPDX-License-Identifier: Apache-2.0
// The capture driver for a device name: "replay:DIR" plays a folder; any
// other name is a Video4Linux2 device node.
#pragma once

#include <memory>
#include <string>

#include "capture/capture_driver.h"

inline constexpr char kReplayPrefix[] = "replay:";

std::unique_ptr<CaptureDriver> MakeCaptureDriver(const std::string& device);
