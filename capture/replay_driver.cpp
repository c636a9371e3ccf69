// SPDX-License-Identifier: Apache-2.0
#include "capture/replay_driver.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

// Plays a folder's files as timed frames from one worker thread. Connect lists the folder, settles
// the format and finds the first file that loads; StartStreaming starts PlayLoop, which hands each
// loaded frame to the sink; Disconnect stops and joins it. The loop reads the folder, format,
// frame buffer and sink without a lock, so these may change only while no thread runs.
ReplayDriver::ReplayDriver(std::filesystem::path folder) : m_folderPath(std::move(folder)) {}

ReplayDriver::~ReplayDriver() { Disconnect(); }

bool ReplayDriver::Connect(const CaptureRequest& request, BITMAPINFOHEADER& format) {
  // Joins a running thread first, since the lines below rewrite what PlayLoop reads. It also
  // leaves m_bConnected false for the failing returns.
  Disconnect();
  m_error.clear();
  if (!ListReplayFolder(m_folderPath, m_folder, m_error)) return false;
  m_format = ReplayFrameFormat(m_folder.kind, request.width, request.height);
  if (!FrameFormatIsSound(m_format)) {
    m_error = "replay frames of " + std::to_string(request.width) + " x " + std::to_string(request.height) +
              " do not fit the frame buffer";
    return false;
  }
  m_nFrameRate = request.frameRate > 0 ? std::min(request.frameRate, 1000) : 30;
  try {
    m_frame.assign(m_format.biSizeImage, 0);
  } catch (const std::bad_alloc&) {
    m_error = "no memory for the replay frame";
    return false;
  }
  // Refuse a folder none of whose files can be played, rather than stream nothing.
  m_first = m_folder.files.size();
  for (std::size_t i = 0; i < m_folder.files.size(); ++i) {
    if (LoadReplayFrame(m_folder.files[i], m_folder.kind, m_format, m_frame)) {
      m_first = i;
      break;
    }
  }
  if (m_first == m_folder.files.size()) {
    m_error = m_folder.kind == ReplayKind::Raw422
                  ? "no .yuyv frame in " + m_folderPath.string() + " is " + std::to_string(m_format.biSizeImage) +
                        " bytes (" + std::to_string(request.width) + " x " + std::to_string(request.height) + " x 2)"
                  : "no picture in " + m_folderPath.string() + " can be read";
    return false;
  }
  m_bConnected = true;
  format = m_format;
  return true;
}

bool ReplayDriver::StartStreaming(FrameSink sink) {
  if (!m_bConnected) {
    m_error = "the replay folder is not connected";
    return false;
  }
  if (m_thread.joinable()) return true;
  m_sink = std::move(sink);
  m_bStop = false;
  try {
    m_thread = std::thread(&ReplayDriver::PlayLoop, this);
  } catch (const std::system_error& e) {
    m_error = std::string("cannot start the replay thread: ") + e.what();
    return false;
  }
  return true;
}

void ReplayDriver::Disconnect() {
  if (m_thread.joinable()) {
    {
      // Held so that the flag cannot change between the loop's test of it and its wait, which
      // would lose the wake-up. Released before the join, because the loop needs the lock to wake.
      std::lock_guard lock(m_stopLock);
      m_bStop = true;
    }
    m_stopSignal.notify_all();
    m_thread.join();
  }
  m_bConnected = false;
  m_sink = {};
}

void ReplayDriver::PlayLoop() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / m_nFrameRate;
  const std::size_t count = m_folder.files.size();
  std::size_t index = m_first;
  std::size_t misses = 0;
  auto due = Clock::now();
  for (;;) {
    if (LoadReplayFrame(m_folder.files[index], m_folder.kind, m_format, m_frame)) {
      // Only an unbroken run of failures as long as the list ends the replay: with 3 files, 3
      // misses in a row.
      misses = 0;
      // The span shows m_frame itself, which the next load overwrites.
      if (m_sink.frame) m_sink.frame(std::span<const std::uint8_t>(m_frame));
    } else if (++misses == count) {
      if (m_sink.lost) m_sink.lost("no frame of the replay folder " + m_folderPath.string() + " can be read any more");
      return;
    }
    index = (index + 1) % count;
    due += period;
    const auto now = Clock::now();
    // If the frame was due at 100 ms and it is now 130 ms, it plays at once and the following ones
    // count from 130.
    if (due < now) due = now;  // fell behind: do not rush to catch up
    std::unique_lock lock(m_stopLock);
    if (m_stopSignal.wait_until(lock, due, [this] { return m_bStop; })) return;
  }
}
