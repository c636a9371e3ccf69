// SPDX-License-Identifier: Apache-2.0
#include "capture/driver_factory.h"

#include "capture/replay_driver.h"
#include "capture/v4l2_device.h"
#include "capture/v4l2_driver.h"

// Picks the frame source by name: "replay:/tmp/a" plays "/tmp/a", and a name without the prefix,
// even an empty one, goes to Video4Linux2.
std::unique_ptr<CaptureDriver> MakeCaptureDriver(const std::string& device) {
  const std::string prefix = kReplayPrefix;
  if (device.compare(0, prefix.size(), prefix) == 0) {
    return std::make_unique<ReplayDriver>(device.substr(prefix.size()));
  }
  return std::make_unique<V4l2Driver>(std::make_unique<V4l2Device>(), device);
}
