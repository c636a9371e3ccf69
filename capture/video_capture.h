// SPDX-License-Identifier: Apache-2.0
// The camera: one capture source streaming on its own thread into
// OnVideoFrame, which keeps the newest frame in a 1 MiB buffer and draws it
// into the preview. GrabFrame hands that frame out as a 24-bit DibImage.
//
// Threads: every member except OnVideoFrame is called on the dialog's
// thread. The frame lock guards the frame buffer, its format, the preview
// flags and the display.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_driver.h"
#include "capture/dib_display.h"
#include "capture/frame_format.h"
#include "image/dib_image.h"

using namespace qr2d::engine;

class QWidget;

class CVideoCapture {
 public:
  // Makes the driver for a device name: "/dev/videoN" or "replay:DIR".
  using DriverFactory = std::function<std::unique_ptr<CaptureDriver>(const std::string& device)>;

  CVideoCapture();
  explicit CVideoCapture(DriverFactory factory);
  ~CVideoCapture();
  CVideoCapture(const CVideoCapture&) = delete;
  CVideoCapture& operator=(const CVideoCapture&) = delete;

  // size: width in the low 16 bits, height in the high 16 bits (CaptureSize).
  // frameRate paces the replay driver; a camera runs at its own rate.
  // driverIndex N names /dev/videoN unless SetDevice chose another device.
  void Init(QWidget* parent, int frameRate, std::uint32_t size, int driverIndex);

  // The device to open instead of the driver index: a device path such as
  // "/dev/video2", a number N for /dev/videoN, or "replay:DIR"
  // (barcode2d --camera). Empty: the driver index.
  void SetDevice(const std::string& device);

  // 0 success, 2 not enabled, 8 the device could not be opened or set up.
  int Start();
  void Stop();
  // False once Stop was called or the device failed while streaming.
  bool IsRunning() const;

  // The preview widget must outlive the preview: switch it off (SetPreview
  // or Stop) before the widget is destroyed.
  void SetPreviewWindow(QWidget* window);
  void SetDisplaySize(int width, int height);
  void SetPreview(bool on);

  // Copies the newest frame into out as a 24-bit DibImage of exactly
  // 40 + 3 x width x height bytes (4:2:2 frames become grey). False when no
  // frame has arrived since the preview was switched on.
  bool GrabFrame(DibImage& out);

  // The stream callback (capture thread): keeps and draws one frame.
  void OnVideoFrame(const BITMAPINFOHEADER& format, std::span<const std::uint8_t> frame);

  // Why the last Start failed, or why the device stopped streaming.
  std::string ErrorText() const;

  // The frame format the device agreed on at the last successful Start. A
  // camera may answer with another size than the one asked for.
  BITMAPINFOHEADER FrameFormat() const;

  static constexpr std::uint32_t CaptureSize(int width, int height) {
    return (static_cast<std::uint32_t>(height) << 16) | (static_cast<std::uint32_t>(width) & 0xFFFFu);
  }
  static std::string DeviceForIndex(int driverIndex);

 private:
  std::string DeviceName() const;
  void ReleaseDriver();
  void SetErrorText(const std::string& text);

  DriverFactory m_factory;
  QWidget* m_hParent = nullptr;  // kept for the dialog; no capture window is needed
  std::uint16_t m_wCaptureWidth = 640;
  std::uint16_t m_wCaptureHeight = 480;
  int m_nFrameRate = 30;
  int m_nDriverIndex = 0;
  std::string m_strDevice;

  mutable std::mutex m_frameLock;
  std::vector<std::uint8_t> m_frameBuffer;  // kFrameBufferSize bytes, newest frame
  BITMAPINFOHEADER m_frameFormat{};         // format of the frame in the buffer
  DisplayBlock m_displayBlock;
  CDibDisplay m_display;
  bool m_bFrameSeen = false;
  std::atomic<bool> m_bPreview{false};
  std::string m_strError;

  std::unique_ptr<CaptureDriver> m_driver;
  bool m_bConnected = false;
  bool m_bRunning = false;
  bool m_bEnabled = true;
  std::atomic<bool> m_bLost{false};
};
