// SPDX-License-Identifier: Apache-2.0
#include "capture/camera_list.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "capture/driver_factory.h"

namespace {

// -1 for names that are not "videoN".
int VideoNodeNumber(const std::string& name) {
  constexpr std::string_view prefix = "video";
  // A bare "video" is refused too: at least one digit must follow.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // The bound is checked before the multiplication, so n never exceeds 1000009 and cannot
    // overflow.
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The card name of a capture node; false for nodes that capture nothing. A
// node that cannot be opened (busy, no permission) is still listed, so that
// choosing it tells the user why.
bool ProbeCaptureNode(const std::string& path, std::string& card) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // card stays empty here, and the caller then uses the path as the label.
  if (fd < 0) return true;
  v4l2_capability cap{};
  const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  ::close(fd);
  if (!queried) return false;
  // One camera can have several nodes. capabilities describes the whole device and device_caps
  // just this node, so without this choice a metadata node would pass as a capture node.
  const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) return false;
  // strnlen keeps the read inside the fixed-size array even if the name fills it without a
  // terminator.
  card.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
  return true;
}

}  // namespace

std::vector<CameraEntry> ListCaptureDevices(const std::filesystem::path& devDir) {
  std::vector<std::pair<int, std::string>> nodes;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(devDir, error)) {
    const int n = VideoNodeNumber(entry.path().filename().string());
    if (n >= 0) nodes.emplace_back(n, entry.path().string());
  }
  // Pairs sort by number first, so video2 comes before video10; sorting by name would reverse
  // them.
  std::sort(nodes.begin(), nodes.end());
  std::vector<CameraEntry> cameras;
  for (const auto& [n, path] : nodes) {
    std::string card;
    if (!ProbeCaptureNode(path, card)) continue;
    cameras.push_back({path, card.empty() ? path : card + " (" + path + ")"});
  }
  return cameras;
}

std::vector<CameraEntry> ListCameras(const std::string& extra) { return ListCameras(ListCaptureDevices(), extra); }

std::vector<CameraEntry> ListCameras(std::vector<CameraEntry> devices, const std::string& extra) {
  std::vector<CameraEntry> cameras = std::move(devices);
  if (extra.empty()) return cameras;
  // Compares the strings as given, so another path to a listed node is added as a second entry.
  const bool listed = std::any_of(cameras.begin(), cameras.end(), [&](const CameraEntry& c) { return c.device == extra; });
  if (!listed) {
    const std::string prefix = kReplayPrefix;
    const bool replay = extra.compare(0, prefix.size(), prefix) == 0;
    // "replay:/tmp/a" is shown as "Replay /tmp/a", while device keeps the prefix that
    // MakeCaptureDriver looks for.
    cameras.push_back({extra, replay ? "Replay " + extra.substr(prefix.size()) : extra});
  }
  return cameras;
}
