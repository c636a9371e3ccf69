// SPDX-License-Identifier: Apache-2.0
// The device calls of a Video4Linux2 camera, behind an interface so that the
// driver's negotiation and buffer cycle run against a scripted device in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PollResult {
  Ready,        // a filled buffer can be dequeued
  Interrupted,  // Interrupt was called
  Failed,       // the device reported an error or hung up
  TimedOut,
};

class VideoDevice {
 public:
  virtual ~VideoDevice() = default;

  // Each returns 0 on success or an errno value.
  virtual int Open(const std::string& path) = 0;
  virtual int Ioctl(unsigned long request, void* argument) = 0;
  virtual void Close() = 0;

  // Maps a driver buffer; null on failure.
  virtual void* Mmap(std::size_t length, std::int64_t offset) = 0;
  virtual void Munmap(void* address, std::size_t length) = 0;

  // Waits for a filled buffer. timeoutMs < 0 waits without limit.
  virtual PollResult Poll(int timeoutMs) = 0;
  // Any thread: wakes the Poll in progress, or the next one.
  virtual void Interrupt() = 0;
};
