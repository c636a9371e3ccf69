// SPDX-License-Identifier: Apache-2.0
// "replay:DIR": plays the frames of a folder in name order, looping, at the
// requested frame rate on a thread of its own, as a camera of the capture
// size would deliver them (24-bit, or 4:2:2 for raw ".yuyv" frames).
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_driver.h"
#include "capture/replay_folder.h"

class ReplayDriver final : public CaptureDriver {
 public:
  explicit ReplayDriver(std::filesystem::path folder);
  ~ReplayDriver() override;
  ReplayDriver(const ReplayDriver&) = delete;
  ReplayDriver& operator=(const ReplayDriver&) = delete;

  bool Connect(const CaptureRequest& request, BITMAPINFOHEADER& format) override;
  bool StartStreaming(FrameSink sink) override;
  void Disconnect() override;
  std::string Error() const override { return m_error; }

 private:
  void PlayLoop();

  std::filesystem::path m_folderPath;
  std::string m_error;
  ReplayFolder m_folder;
  BITMAPINFOHEADER m_format{};
  int m_nFrameRate = 30;
  std::size_t m_first = 0;  // the first file that loads
  bool m_bConnected = false;
  std::vector<std::uint8_t> m_frame;

  FrameSink m_sink;
  std::thread m_thread;
  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_bStop = false;
};
