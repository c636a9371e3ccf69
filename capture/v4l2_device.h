// SPDX-License-Identifier: Apache-2.0
// The real Video4Linux2 device: open, ioctl, mmap and poll on a device node,
// with an eventfd to wake the capture thread.
#pragma once

#include "capture/video_device.h"

class V4l2Device final : public VideoDevice {
 public:
  V4l2Device() = default;
  ~V4l2Device() override;
  V4l2Device(const V4l2Device&) = delete;
  V4l2Device& operator=(const V4l2Device&) = delete;

  int Open(const std::string& path) override;
  int Ioctl(unsigned long request, void* argument) override;
  void Close() override;
  void* Mmap(std::size_t length, std::int64_t offset) override;
  void Munmap(void* address, std::size_t length) override;
  PollResult Poll(int timeoutMs) override;
  void Interrupt() override;

 private:
  int m_fd = -1;
  int m_wakeFd = -1;
};
