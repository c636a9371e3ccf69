// SPDX-License-Identifier: Apache-2.0
// A Video4Linux2 camera: capabilities, pixel format and size negotiation,
// mmap streaming, and a capture thread that turns every filled buffer into a
// frame of the connected format. BGR24 is preferred; a camera without it is
// taken in YUYV (packed 4:2:2, handed on as it is) or in Motion-JPEG
// (decoded into 24-bit frames).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_driver.h"
#include "capture/video_device.h"

class V4l2Driver final : public CaptureDriver {
 public:
  V4l2Driver(std::unique_ptr<VideoDevice> device, std::string path);
  ~V4l2Driver() override;
  V4l2Driver(const V4l2Driver&) = delete;
  V4l2Driver& operator=(const V4l2Driver&) = delete;

  bool Connect(const CaptureRequest& request, BITMAPINFOHEADER& format) override;
  bool StartStreaming(FrameSink sink) override;
  void Disconnect() override;
  std::string Error() const override { return m_error; }

  // The camera's own pixel format (a V4L2 fourcc) once connected.
  std::uint32_t PixelFormat() const { return m_pixelFormat; }

 private:
  struct MappedBuffer {
    void* address = nullptr;
    std::size_t length = 0;
  };

  bool Fail(const std::string& what, int error = 0);
  bool CheckCapabilities();
  bool ChoosePixelFormat();
  bool SetFormat(const CaptureRequest& request);
  void RequestFrameInterval();
  bool MapBuffers();
  void Release();
  void CaptureLoop();
  bool ConvertFrame(const std::uint8_t* data, std::size_t length);

  std::unique_ptr<VideoDevice> m_device;
  std::string m_path;
  std::string m_error;
  bool m_bOpen = false;
  bool m_bBuffersRequested = false;
  bool m_bStreaming = false;

  std::uint32_t m_pixelFormat = 0;
  std::int32_t m_width = 0;
  std::int32_t m_height = 0;
  std::size_t m_bytesPerLine = 0;
  BITMAPINFOHEADER m_format{};
  std::vector<MappedBuffer> m_buffers;
  std::vector<std::uint8_t> m_frame;  // the converted frame handed to the sink

  FrameSink m_sink;
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
};
