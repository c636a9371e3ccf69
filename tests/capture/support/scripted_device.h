// SPDX-License-Identifier: Apache-2.0
// A camera in memory for the Video4Linux2 driver: it offers the scripted
// formats, answers with the scripted size, hands out the scripted frames
// through mapped buffers, and can fail at any step or vanish mid-stream.
#pragma once

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/video_device.h"

struct ScriptedFrame {
  std::vector<std::uint8_t> data;
  std::uint32_t flags = 0;
  long bytesUsed = -1;  // -1: the data's length
};

enum class ScriptEnd {
  Wait,      // no more frames: Poll waits until interrupted
  DeviceGone,  // the next dequeue fails with goneError
  PollError,   // the next Poll reports an error
};

struct CameraScript {
  int openError = 0;
  std::uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<std::uint32_t> formats;
  std::uint32_t width = 0;  // the size the camera answers with; 0: as asked
  std::uint32_t height = 0;
  std::uint32_t rowPadding = 0;  // bytes beyond each row of an uncompressed format
  std::uint32_t bufferCount = 4;
  unsigned long failRequest = 0;  // this ioctl fails with failError
  int failError = EIO;
  std::vector<ScriptedFrame> frames;
  ScriptEnd end = ScriptEnd::Wait;
  int goneError = ENODEV;
};

// What the driver left behind, readable after the device is gone.
struct DeviceRecord {
  std::mutex lock;
  int opens = 0;
  int closes = 0;
  int maps = 0;
  int unmaps = 0;
  bool streaming = false;
  bool buffersReleased = false;
  std::uint32_t askedWidth = 0;
  std::uint32_t askedHeight = 0;
};

class ScriptedDevice final : public VideoDevice {
 public:
  ScriptedDevice(CameraScript script, std::shared_ptr<DeviceRecord> record);

  int Open(const std::string& path) override;
  int Ioctl(unsigned long request, void* argument) override;
  void Close() override;
  void* Mmap(std::size_t length, std::int64_t offset) override;
  void Munmap(void* address, std::size_t length) override;
  PollResult Poll(int timeoutMs) override;
  void Interrupt() override;

 private:
  int SetFormat(v4l2_format& format);
  int Dequeue(v4l2_buffer& buffer);
  bool FrameWaiting() const;

  CameraScript m_script;
  std::shared_ptr<DeviceRecord> m_record;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_bInterrupted = false;
  bool m_bStreaming = false;
  std::uint32_t m_pixelFormat = 0;
  std::uint32_t m_bytesPerLine = 0;
  std::uint32_t m_sizeImage = 0;
  std::vector<std::vector<std::uint8_t>> m_buffers;
  std::deque<std::uint32_t> m_queued;
  std::size_t m_nextFrame = 0;
};
