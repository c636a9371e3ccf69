// SPDX-License-Identifier: Apache-2.0
#include "support/scripted_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Plays a V4L2 camera in memory, following a script of formats, frames and failures. Ioctl
// negotiates the format and manages the buffers, Mmap hands out their memory, and Poll blocks
// until a frame, the script's end or an interrupt is due. A frame is delivered only while
// streaming and into a queued buffer. m_lock guards the device's state and the record's own lock
// guards what the tests read; where both are needed, m_lock is taken first.
constexpr std::int64_t kOffsetStep = 0x10000;  // fake mmap offsets: index x step
}

ScriptedDevice::ScriptedDevice(CameraScript script, std::shared_ptr<DeviceRecord> record)
    : m_script(std::move(script)), m_record(std::move(record)) {}

int ScriptedDevice::Open(const std::string&) {
  // A scripted failure returns before the record is touched, so it does not count as an open.
  if (m_script.openError != 0) return m_script.openError;
  std::lock_guard lock(m_record->lock);
  ++m_record->opens;
  return 0;
}

void ScriptedDevice::Close() {
  std::lock_guard lock(m_record->lock);
  ++m_record->closes;
}

// Returns 0 or the error number itself, not -1 with errno set.
int ScriptedDevice::Ioctl(unsigned long request, void* argument) {
  if (request == m_script.failRequest) return m_script.failError;
  std::lock_guard lock(m_lock);
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& cap = *static_cast<v4l2_capability*>(argument);
      cap.capabilities = m_script.capabilities | V4L2_CAP_DEVICE_CAPS;
      cap.device_caps = m_script.capabilities;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto& desc = *static_cast<v4l2_fmtdesc*>(argument);
      // EINVAL past the last format is how V4L2 tells the caller that the enumeration is over.
      if (desc.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc.index >= m_script.formats.size()) return EINVAL;
      desc.pixelformat = m_script.formats[desc.index];
      return 0;
    }
    case VIDIOC_S_FMT:
      return SetFormat(*static_cast<v4l2_format*>(argument));
    case VIDIOC_S_PARM:
      return ENOTTY;  // a camera with a fixed rate
    case VIDIOC_REQBUFS: {
      auto& req = *static_cast<v4l2_requestbuffers*>(argument);
      if (req.memory != V4L2_MEMORY_MMAP) return EINVAL;
      // A count of zero frees the buffers, so pointers obtained from Mmap are no longer valid
      // after this.
      if (req.count == 0) {
        std::lock_guard record(m_record->lock);
        m_record->buffersReleased = true;
        m_buffers.clear();
        m_queued.clear();
        return 0;
      }
      // The count is lowered in the caller's struct, which therefore has to be read back after the
      // call.
      req.count = std::min(req.count, m_script.bufferCount);
      std::size_t length = m_sizeImage;
      // A scripted frame may be longer than the image size; sizing for the longest one keeps the
      // copy in Dequeue inside the buffer.
      for (const ScriptedFrame& f : m_script.frames) length = std::max(length, f.data.size());
      m_buffers.assign(req.count, std::vector<std::uint8_t>(length, 0));
      return 0;
    }
    case VIDIOC_QUERYBUF: {
      auto& buf = *static_cast<v4l2_buffer*>(argument);
      if (buf.index >= m_buffers.size()) return EINVAL;
      buf.length = static_cast<std::uint32_t>(m_buffers[buf.index].size());
      buf.m.offset = static_cast<std::uint32_t>(buf.index * kOffsetStep);
      return 0;
    }
    case VIDIOC_QBUF: {
      const auto& buf = *static_cast<v4l2_buffer*>(argument);
      if (buf.index >= m_buffers.size()) return EINVAL;
      m_queued.push_back(buf.index);
      // Poll may be waiting just because no buffer was queued.
      m_wake.notify_all();
      return 0;
    }
    case VIDIOC_DQBUF:
      return Dequeue(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
      m_bStreaming = request == VIDIOC_STREAMON;
      std::lock_guard record(m_record->lock);
      m_record->streaming = m_bStreaming;
      m_wake.notify_all();
      return 0;
    }
    default:
      return ENOTTY;
  }
}

int ScriptedDevice::SetFormat(v4l2_format& format) {
  if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
  v4l2_pix_format& pix = format.fmt.pix;
  {
    // Noted before the lines below overwrite the size, so the record keeps what the driver asked
    // for.
    std::lock_guard record(m_record->lock);
    m_record->askedWidth = pix.width;
    m_record->askedHeight = pix.height;
  }
  // Like a real driver: an unknown format becomes the first one offered.
  if (std::find(m_script.formats.begin(), m_script.formats.end(), pix.pixelformat) == m_script.formats.end()) {
    pix.pixelformat = m_script.formats.empty() ? 0 : m_script.formats.front();
  }
  // Zero in the script means that the requested size is accepted.
  if (m_script.width != 0) pix.width = m_script.width;
  if (m_script.height != 0) pix.height = m_script.height;
  std::uint32_t bpp = 0;
  if (pix.pixelformat == V4L2_PIX_FMT_BGR24) bpp = 3;
  if (pix.pixelformat == V4L2_PIX_FMT_YUYV) bpp = 2;
  // With 3 bytes per pixel, a width of 40 and a padding of 8, a row takes 128 bytes. Formats other
  // than these two report no row length and get two bytes per pixel as their image size.
  pix.bytesperline = bpp == 0 ? 0 : bpp * pix.width + m_script.rowPadding;
  pix.sizeimage = bpp == 0 ? pix.width * pix.height * 2 : pix.bytesperline * pix.height;
  m_pixelFormat = pix.pixelformat;
  m_bytesPerLine = pix.bytesperline;
  m_sizeImage = pix.sizeimage;
  return 0;
}

bool ScriptedDevice::FrameWaiting() const {
  // Once the frames are used up, any ending but Wait counts as something to report, so that Poll
  // returns instead of blocking.
  return m_bStreaming && !m_queued.empty() && (m_nextFrame < m_script.frames.size() || m_script.end != ScriptEnd::Wait);
}

int ScriptedDevice::Dequeue(v4l2_buffer& buffer) {
  if (!m_bStreaming) return EINVAL;
  // The script's end is checked before the queue, so a lost device is reported even when no buffer
  // is queued.
  if (m_nextFrame >= m_script.frames.size()) {
    return m_script.end == ScriptEnd::DeviceGone ? m_script.goneError : EAGAIN;
  }
  if (m_queued.empty()) return EAGAIN;
  const ScriptedFrame& frame = m_script.frames[m_nextFrame++];
  const std::uint32_t index = m_queued.front();
  // Buffers are filled in the order they were queued, and this one stays out of use until it is
  // queued again.
  m_queued.pop_front();
  std::vector<std::uint8_t>& memory = m_buffers[index];
  std::copy(frame.data.begin(), frame.data.end(), memory.begin());
  buffer.index = index;
  buffer.flags = frame.flags;
  // A negative value means the real size; any other is reported as it is, so a script can claim a
  // length that differs from the data.
  buffer.bytesused = static_cast<std::uint32_t>(frame.bytesUsed < 0 ? frame.data.size() : frame.bytesUsed);
  return 0;
}

void* ScriptedDevice::Mmap(std::size_t length, std::int64_t offset) {
  std::lock_guard lock(m_lock);
  const auto index = static_cast<std::size_t>(offset / kOffsetStep);
  // Offset 0x20000 is buffer 2. An offset between two steps, an unknown buffer or too great a
  // length gives null.
  if (offset % kOffsetStep != 0 || index >= m_buffers.size() || length > m_buffers[index].size()) return nullptr;
  std::lock_guard record(m_record->lock);
  ++m_record->maps;
  return m_buffers[index].data();
}

void ScriptedDevice::Munmap(void*, std::size_t) {
  std::lock_guard record(m_record->lock);
  ++m_record->unmaps;
}

PollResult ScriptedDevice::Poll(int) {
  std::unique_lock lock(m_lock);
  // Waits without a time limit, as a real camera with no frames would; the
  // driver's Interrupt ends it.
  m_wake.wait(lock, [this] { return m_bInterrupted || FrameWaiting(); });
  if (m_bInterrupted) {
    // Clearing the flag makes one interrupt end one Poll. An interrupt that arrives before Poll is
    // kept and ends the next call at once.
    m_bInterrupted = false;
    return PollResult::Interrupted;
  }
  if (m_nextFrame >= m_script.frames.size() && m_script.end == ScriptEnd::PollError) return PollResult::Failed;
  return PollResult::Ready;
}

void ScriptedDevice::Interrupt() {
  std::lock_guard lock(m_lock);
  // Set under the lock, so it cannot fall between Poll's check and its sleep and be missed.
  m_bInterrupted = true;
  m_wake.notify_all();
}
