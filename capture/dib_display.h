// SPDX-License-Identifier: Apache-2.0
// Draws camera frames into a preview widget. Draw runs on the capture thread,
// where a Qt widget must not be painted: it converts the frame into an image
// and queues a repaint, and the widget's thread paints the newest image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/frame_format.h"

class QWidget;
struct PreviewSlot;

struct DisplayBlock {
  BITMAPINFOHEADER format{};  // frames as they are drawn
  QWidget* target = nullptr;  // preview widget
  int x = 0;
  int y = 0;
  int width = 0;  // destination size; 0: the frame fitted to the widget, shape kept
  int height = 0;
};

class CDibDisplay {
 public:
  CDibDisplay();
  ~CDibDisplay();
  CDibDisplay(const CDibDisplay&) = delete;
  CDibDisplay& operator=(const CDibDisplay&) = delete;

  void SetTarget(const DisplayBlock& block);
  // Only while not begun.
  void SetFormat(const BITMAPINFOHEADER& format);
  void Begin();
  void Draw(const std::uint8_t* frame, std::size_t length);
  void End();
  void SetDestSize(int width, int height);

  bool IsBegun() const { return m_bBegun; }

 private:
  DisplayBlock m_block;
  BITMAPINFOHEADER m_source{};
  bool m_bBegun = false;
  bool m_bConvert = false;  // 24-bit frames are drawn as 32-bit
  std::vector<std::uint8_t> m_frameCopy;  // the frame as it is being drawn
  std::shared_ptr<PreviewSlot> m_slot;  // shared with the widget's painter
};
