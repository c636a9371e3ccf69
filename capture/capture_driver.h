// SPDX-License-Identifier: Apache-2.0
// A source of frames behind CVideoCapture: a Video4Linux2 camera or a replay
// folder. Each streams on a thread of its own into the sink.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "capture/frame_format.h"

struct CaptureRequest {
  std::int32_t width = 640;
  std::int32_t height = 480;
  int frameRate = 30;  // frames a second; the replay driver plays at this rate
};

struct FrameSink {
  // One complete frame of the connected format, called on the capture thread.
  std::function<void(std::span<const std::uint8_t> frame)> frame;
  // The source failed while streaming; the capture thread ends after this call.
  std::function<void(const std::string& reason)> lost;
};

class CaptureDriver {
 public:
  virtual ~CaptureDriver() = default;

  // Opens the source and agrees on a frame format near the request.
  // False, with the reason in Error(), when the source cannot be used.
  virtual bool Connect(const CaptureRequest& request, BITMAPINFOHEADER& format) = 0;

  // Starts the capture thread. False, with the reason in Error(), on failure.
  virtual bool StartStreaming(FrameSink sink) = 0;

  // Ends the capture thread (waiting for it) and releases the source.
  // Safe to call more than once, and after the source was lost.
  virtual void Disconnect() = 0;

  // Why the last Connect or StartStreaming failed.
  virtual std::string Error() const = 0;
};
