// SPDX-License-Identifier: Apache-2.0
// Collects what a capture driver hands to its sink on the capture thread,
// and lets a test wait for it with a generous bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_driver.h"

class FrameCollector {
 public:
  FrameSink Sink() {
    FrameSink sink;
    sink.frame = [this](std::span<const std::uint8_t> frame) {
      std::lock_guard lock(m_lock);
      m_frames.emplace_back(frame.begin(), frame.end());
      m_changed.notify_all();
    };
    sink.lost = [this](const std::string& reason) {
      std::lock_guard lock(m_lock);
      m_lost = reason;
      m_bLost = true;
      m_changed.notify_all();
    };
    return sink;
  }

  // True once count frames have arrived (false after the bound).
  bool WaitForFrames(std::size_t count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kBound, [&] { return m_frames.size() >= count; });
  }
  bool WaitForLoss() {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kBound, [&] { return m_bLost; });
  }

  std::vector<std::vector<std::uint8_t>> Frames() {
    std::lock_guard lock(m_lock);
    return m_frames;
  }
  std::string LostReason() {
    std::lock_guard lock(m_lock);
    return m_lost;
  }

 private:
  static constexpr std::chrono::seconds kBound{20};  // only reached when the code under test is broken
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::vector<std::uint8_t>> m_frames;
  std::string m_lost;
  bool m_bLost = false;
};
