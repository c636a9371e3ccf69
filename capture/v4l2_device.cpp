// SPDX-License-Identifier: Apache-2.0
#include "capture/v4l2_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

// Wraps a device descriptor and an eventfd, which are opened and closed together. Poll waits on
// both at once, so Interrupt, called from another thread, can end a wait for a frame. Ioctl
// returns 0 or an errno value instead of -1. Close must not run while another thread is still in
// Poll.
V4l2Device::~V4l2Device() { Close(); }

int V4l2Device::Open(const std::string& path) {
  Close();
  // Non-blocking, so that a dequeue never waits outside Poll.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  m_fd = fd;
  m_wakeFd = wake;
  return 0;
}

int V4l2Device::Ioctl(unsigned long request, void* argument) {
  if (m_fd < 0) return EBADF;
  int r;
  do {
    r = ::ioctl(m_fd, request, argument);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? errno : 0;
}

void V4l2Device::Close() {
  if (m_fd >= 0) ::close(m_fd);
  if (m_wakeFd >= 0) ::close(m_wakeFd);
  m_fd = -1;
  m_wakeFd = -1;
}

void* V4l2Device::Mmap(std::size_t length, std::int64_t offset) {
  if (m_fd < 0) return nullptr;
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, static_cast<off_t>(offset));
  return p == MAP_FAILED ? nullptr : p;
}

void V4l2Device::Munmap(void* address, std::size_t length) {
  if (address != nullptr) ::munmap(address, length);
}

PollResult V4l2Device::Poll(int timeoutMs) {
  if (m_fd < 0) return PollResult::Failed;
  pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
  int r;
  do {
    r = ::poll(fds, 2, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return PollResult::Failed;
  if (r == 0) return PollResult::TimedOut;
  // Tested before the device, so a wake-up wins over a waiting frame. The read sets the counter
  // back to zero; otherwise later calls would return at once.
  if (fds[1].revents & POLLIN) {
    std::uint64_t count;
    [[maybe_unused]] const auto n = ::read(m_wakeFd, &count, sizeof count);
    return PollResult::Interrupted;
  }
  if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return PollResult::Failed;
  return PollResult::Ready;
}

void V4l2Device::Interrupt() {
  if (m_wakeFd < 0) return;
  const std::uint64_t one = 1;
  // The count stays until Poll reads it, so a wake-up sent just before the wait begins is not
  // lost.
  [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
}
