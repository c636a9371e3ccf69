// SPDX-License-Identifier: Apache-2.0
#include "capture/dib_display.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QImage>
#include <QRect>

#include "capture/preview_painter.h"
#include "image/pixel_convert.h"

using namespace qr2d::engine;

// Converts camera frames to 32-bit images and publishes them for the preview widget. SetTarget and
// then SetFormat come before Begin, which sizes the frame buffer; until Begin succeeds, Draw does
// nothing. End clears the preview and forgets target and format, so both must be set again before
// the next Begin.
CDibDisplay::CDibDisplay() = default;

CDibDisplay::~CDibDisplay() { End(); }

// Replaces the whole block, its format included, so a format set earlier is lost.
void CDibDisplay::SetTarget(const DisplayBlock& block) { m_block = block; }

void CDibDisplay::SetFormat(const BITMAPINFOHEADER& format) {
  // Begin derives the buffer size and m_bConvert from the format, so it must not change while
  // drawing.
  if (m_bBegun) return;
  m_source = format;
  m_block.format = format;
}

void CDibDisplay::SetDestSize(int width, int height) {
  m_block.width = width;
  m_block.height = height;
}

void CDibDisplay::Begin() {
  if (m_bBegun || m_block.target == nullptr) return;
  // Only the block's format is rewritten below; m_source keeps the incoming layout, which Draw
  // reads by.
  BITMAPINFOHEADER& shown = m_block.format;
  if (shown.biWidth <= 0 || shown.biHeight <= 0) return;
  try {
    if (shown.biBitCount == 24) {
      shown.biBitCount = 32;
      shown.biCompression = kCompressionRgb;
      // 640 x 480 gives 1228800 bytes, enough for the 921600 of the 24-bit frame copied in.
      shown.biSizeImage = static_cast<std::uint32_t>(shown.biWidth) * static_cast<std::uint32_t>(shown.biHeight) * 4u;
      m_bConvert = true;
    }
    m_frameCopy.assign(shown.biSizeImage, 0);
    if (!m_slot) m_slot = std::make_shared<PreviewSlot>();
  } catch (const std::bad_alloc&) {
    m_frameCopy = {};
    m_bConvert = false;
    return;  // the preview stays blank; capture goes on
  }
  m_bBegun = true;
}

void CDibDisplay::Draw(const std::uint8_t* frame, std::size_t length) {
  if (!m_bBegun) return;
  // A longer frame is cut to the buffer; a shorter one leaves the end of the previous frame in
  // place.
  std::memcpy(m_frameCopy.data(), frame, std::min(length, m_frameCopy.size()));
  const int width = m_source.biWidth;
  const int height = m_source.biHeight;
  // A new image each frame: the widget may still be painting the last one.
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return;
  const auto w = static_cast<std::size_t>(width);
  if (m_bConvert) {
    // Bottom-up 24-bit rows become top-down 32-bit ones.
    const std::size_t srcStride = Rgb24RowBytes(width);
    for (int r = 0; r < height; ++r) {
      std::uint8_t* dst = image.scanLine(height - 1 - r);
      Expand24To32(std::span(dst, 4 * w), 4 * w, std::span<const std::uint8_t>(&m_frameCopy[r * srcStride], 3 * w),
                   3 * w, width, 1);
    }
  } else {
    // Packed 4:2:2, top-down: the preview shows its luma.
    for (int r = 0; r < height; ++r) {
      const std::uint8_t* src = &m_frameCopy[static_cast<std::size_t>(r) * 2 * w];
      auto* dst = reinterpret_cast<QRgb*>(image.scanLine(r));
      // Luma is in the even bytes, so pixel x reads byte 2 * x and repeats it as red, green and
      // blue.
      for (std::size_t x = 0; x < w; ++x) dst[x] = qRgb(src[2 * x], src[2 * x], src[2 * x]);
    }
  }
  PublishPreview(m_slot, m_block.target, image, QRect(m_block.x, m_block.y, m_block.width, m_block.height));
}

void CDibDisplay::End() {
  if (!m_bBegun) return;
  m_bBegun = false;
  // The widget goes back to painting itself.
  PublishPreview(m_slot, m_block.target, QImage(), QRect());
  m_frameCopy = {};
  m_bConvert = false;
  m_block = DisplayBlock{};
  m_source = BITMAPINFOHEADER{};
}
