// SPDX-License-Identifier: Apache-2.0
#include "capture/video_capture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "capture/driver_factory.h"
#include "image/bitmap_header.h"

using namespace qr2d::engine;

namespace {

// Packed 4:2:2 (Y0 U Y1 V, top-down) into bottom-up grey 24-bit rows, in
// place: pixels is the copied frame, with room for 3 bytes a pixel.
void Yuy2ToGrey24(std::uint8_t* pixels, std::size_t sizeImage, std::size_t width, std::size_t height) {
  const std::size_t count = width * height;
  // From the end, so that no luma byte is overwritten before it is read.
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t p = count - 1 - k;
    const std::uint8_t y = pixels[sizeImage - 2 - 2 * k];
    pixels[3 * p] = y;
    pixels[3 * p + 1] = y;
    pixels[3 * p + 2] = y;
  }
  // The camera's rows are top-down; a DibImage is bottom-up. Swapped in
  // place, so that no row buffer limits the width.
  const std::size_t rowBytes = 3 * width;
  for (std::size_t i = 0; i < height / 2; ++i) {
    std::uint8_t* a = pixels + i * rowBytes;
    std::swap_ranges(a, a + rowBytes, pixels + (height - 1 - i) * rowBytes);
  }
}

// 24-bit rows padded to four bytes become the DibImage's unpadded rows.
void DropRowPadding(std::uint8_t* pixels, std::size_t width, std::size_t height, std::size_t stride) {
  const std::size_t rowBytes = 3 * width;
  for (std::size_t r = 1; r < height; ++r) std::memmove(pixels + r * rowBytes, pixels + r * stride, rowBytes);
}

}  // namespace

CVideoCapture::CVideoCapture() : CVideoCapture(MakeCaptureDriver) {}

CVideoCapture::CVideoCapture(DriverFactory factory)
    : m_factory(std::move(factory)), m_frameBuffer(kFrameBufferSize, 0) {}

CVideoCapture::~CVideoCapture() { Stop(); }

std::string CVideoCapture::DeviceForIndex(int driverIndex) { return "/dev/video" + std::to_string(driverIndex); }

void CVideoCapture::Init(QWidget* parent, int frameRate, std::uint32_t size, int driverIndex) {
  m_hParent = parent;
  m_nFrameRate = frameRate;
  m_wCaptureWidth = static_cast<std::uint16_t>(size & 0xFFFFu);
  m_wCaptureHeight = static_cast<std::uint16_t>(size >> 16);
  m_nDriverIndex = driverIndex;
}

void CVideoCapture::SetDevice(const std::string& device) { m_strDevice = device; }

std::string CVideoCapture::DeviceName() const {
  if (m_strDevice.empty()) return DeviceForIndex(m_nDriverIndex);
  const bool number = m_strDevice.size() <= 4 && std::all_of(m_strDevice.begin(), m_strDevice.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  return number ? DeviceForIndex(std::stoi(m_strDevice)) : m_strDevice;
}

int CVideoCapture::Start() {
  if (m_bRunning && !m_bLost) return 0;
  if (!m_bEnabled) return 2;
  if (m_bLost) ReleaseDriver();  // the device went away: open it afresh
  if (m_bConnected) {
    m_bRunning = true;
    return 0;
  }
  const std::string device = DeviceName();
  std::unique_ptr<CaptureDriver> driver = m_factory ? m_factory(device) : nullptr;
  if (!driver) {
    SetErrorText(device + ": no driver for this device");
    return 8;
  }
  CaptureRequest request;
  request.width = m_wCaptureWidth;
  request.height = m_wCaptureHeight;
  request.frameRate = m_nFrameRate;
  BITMAPINFOHEADER format = MakeRgbFrameFormat(request.width, request.height);
  if (!driver->Connect(request, format)) {
    SetErrorText(driver->Error());
    return 8;
  }
  {
    std::lock_guard lock(m_frameLock);
    m_frameFormat = format;
    m_strError.clear();
  }
  m_bLost = false;
  FrameSink sink;
  sink.frame = [this, format](std::span<const std::uint8_t> frame) { OnVideoFrame(format, frame); };
  sink.lost = [this](const std::string& reason) {
    SetErrorText(reason);
    m_bLost = true;
  };
  if (!driver->StartStreaming(std::move(sink))) {
    SetErrorText(driver->Error());
    return 8;
  }
  m_driver = std::move(driver);
  m_bConnected = true;
  m_bRunning = true;
  return 0;
}

void CVideoCapture::ReleaseDriver() {
  // Waits for the capture thread, which may be in OnVideoFrame: the frame
  // lock must not be held here.
  if (m_driver) m_driver->Disconnect();
  m_driver.reset();
  m_bRunning = false;
  m_bConnected = false;
  m_bLost = false;
}

void CVideoCapture::Stop() {
  ReleaseDriver();
  SetPreview(false);
}

bool CVideoCapture::IsRunning() const { return m_bRunning && !m_bLost; }

void CVideoCapture::SetPreviewWindow(QWidget* window) {
  std::lock_guard lock(m_frameLock);
  m_displayBlock.target = window;
}

void CVideoCapture::SetDisplaySize(int width, int height) {
  std::lock_guard lock(m_frameLock);
  m_displayBlock.width = width;
  m_displayBlock.height = height;
  m_display.SetDestSize(width, height);
}

void CVideoCapture::SetPreview(bool on) {
  // Under the lock, so that a frame being drawn cannot turn the display back
  // on after it was switched off.
  std::lock_guard lock(m_frameLock);
  if (!on) {
    m_bFrameSeen = false;
    m_display.End();
  }
  m_bPreview = on;
}

void CVideoCapture::OnVideoFrame(const BITMAPINFOHEADER& format, std::span<const std::uint8_t> frame) {
  if (!m_bPreview) return;
  // A frame longer than the buffer, or shorter than its format says, is
  // dropped rather than kept in part.
  if (frame.size() > m_frameBuffer.size() || !FrameFormatIsSound(format) || frame.size() < format.biSizeImage) return;
  std::lock_guard lock(m_frameLock);
  if (!m_bPreview) return;
  std::memcpy(m_frameBuffer.data(), frame.data(), format.biSizeImage);
  m_frameFormat = format;
  if (!m_bFrameSeen) {
    m_display.SetTarget(m_displayBlock);
    m_display.SetFormat(format);
    m_display.Begin();
    m_bFrameSeen = true;
  }
  m_display.Draw(m_frameBuffer.data(), format.biSizeImage);
}

bool CVideoCapture::GrabFrame(DibImage& out) {
  try {
    BITMAPINFOHEADER format;
    {
      std::lock_guard lock(m_frameLock);
      if (!m_bFrameSeen) return false;
      format = m_frameFormat;
      const std::size_t pixelBytes =
          3u * static_cast<std::size_t>(format.biWidth) * static_cast<std::size_t>(format.biHeight);
      out.block.resize(kDibHeaderSize + std::max<std::size_t>(pixelBytes, format.biSizeImage));
      StoreBitmapInfoHeader(format, out.block);
      std::memcpy(out.block.data() + kDibHeaderSize, m_frameBuffer.data(), format.biSizeImage);
    }
    const auto width = static_cast<std::size_t>(format.biWidth);
    const auto height = static_cast<std::size_t>(format.biHeight);
    std::uint8_t* pixels = out.block.data() + kDibHeaderSize;
    if (format.biCompression != kCompressionRgb) {
      Yuy2ToGrey24(pixels, format.biSizeImage, width, height);
    } else if (Rgb24RowBytes(format.biWidth) != 3 * width) {
      DropRowPadding(pixels, width, height, Rgb24RowBytes(format.biWidth));
    }
    format.biBitCount = 24;
    format.biCompression = kCompressionRgb;
    format.biSizeImage = static_cast<std::uint32_t>(3 * width * height);
    StoreBitmapInfoHeader(format, out.block);
    out.block.resize(kDibHeaderSize + 3 * width * height);
  } catch (const std::bad_alloc&) {
    return false;  // out is as it was
  }
  return true;
}

BITMAPINFOHEADER CVideoCapture::FrameFormat() const {
  std::lock_guard lock(m_frameLock);
  return m_frameFormat;
}

std::string CVideoCapture::ErrorText() const {
  std::lock_guard lock(m_frameLock);
  return m_strError;
}

void CVideoCapture::SetErrorText(const std::string& text) {
  std::lock_guard lock(m_frameLock);
  m_strError = text;
}
