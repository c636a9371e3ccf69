// SPDX-License-Identifier: Apache-2.0
#include "capture/v4l2_driver.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>

#include "capture/mjpeg_decoder.h"

namespace {

// Streams frames from a Video4Linux2 camera through driver buffers mapped into this process.
// Connect opens the device, picks a pixel format, agrees on a size, then maps and queues the
// buffers; StartStreaming turns the stream on and starts CaptureLoop. That thread takes a filled
// buffer, converts it into m_frame, passes it to the sink and queues the buffer again. Disconnect
// undoes the setup, guided by flags that record how far it got. The driver may grant another
// number of buffers than the four asked for here.
constexpr std::uint32_t kBufferCount = 4;
constexpr int kPollTimeoutMs = 2000;  // a stalled camera only loops; Interrupt ends the wait
constexpr std::uint32_t kFramesPerSecond = 50;  // 20000 us a frame, when the camera allows it

std::string ErrorMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

bool IsJpegFormat(std::uint32_t fourcc) { return fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG; }

bool IsSupportedFormat(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_BGR24 || fourcc == V4L2_PIX_FMT_YUYV || IsJpegFormat(fourcc);
}

// Lower is better: 24-bit first, then the camera's 4:2:2, then Motion-JPEG.
int FormatRank(std::uint32_t fourcc) {
  // A 24-bit frame needs just a row flip and 4:2:2 a row copy, while JPEG has to be decoded.
  if (fourcc == V4L2_PIX_FMT_BGR24) return 0;
  if (fourcc == V4L2_PIX_FMT_YUYV) return 1;
  if (fourcc == V4L2_PIX_FMT_MJPEG) return 2;
  if (fourcc == V4L2_PIX_FMT_JPEG) return 3;
  return 99;
}

}  // namespace

V4l2Driver::V4l2Driver(std::unique_ptr<VideoDevice> device, std::string path)
    : m_device(std::move(device)), m_path(std::move(path)) {}

V4l2Driver::~V4l2Driver() { Disconnect(); }

// Writes the reason, then tears the connection down; error 0 adds no system text. It joins the
// capture thread through Disconnect, so CaptureLoop must not call it and reports through the sink
// instead.
bool V4l2Driver::Fail(const std::string& what, int error) {
  m_error = m_path + ": " + what;
  if (error != 0) m_error += " (" + ErrorMessage(error) + ")";
  Disconnect();
  return false;
}

bool V4l2Driver::Connect(const CaptureRequest& request, BITMAPINFOHEADER& format) {
  Disconnect();
  m_error.clear();
  if (const int e = m_device->Open(m_path); e != 0) return Fail("cannot open the device", e);
  m_bOpen = true;
  // Each step has already called Fail when it returns false. The format is set before MapBuffers,
  // as drivers may refuse to change it once buffers are allocated.
  if (!CheckCapabilities() || !ChoosePixelFormat() || !SetFormat(request)) return false;
  RequestFrameInterval();
  if (!MapBuffers()) return false;
  try {
    m_frame.assign(m_format.biSizeImage, 0);
  } catch (const std::bad_alloc&) {
    return Fail("no memory for the frame");
  }
  format = m_format;
  return true;
}

bool V4l2Driver::CheckCapabilities() {
  v4l2_capability cap{};
  if (const int e = m_device->Ioctl(VIDIOC_QUERYCAP, &cap); e != 0) return Fail("not a Video4Linux2 device", e);
  // capabilities describes the whole physical device, device_caps just this node. A camera's
  // metadata node can list video capture in the first but not in the second.
  const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) return Fail("not a video capture device");
  if (!(caps & V4L2_CAP_STREAMING)) return Fail("the device cannot stream");
  return true;
}

bool V4l2Driver::ChoosePixelFormat() {
  m_pixelFormat = 0;
  // The limit ends the loop even if a driver never answers EINVAL.
  for (std::uint32_t index = 0; index < 256; ++index) {
    v4l2_fmtdesc desc{};
    desc.index = index;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const int e = m_device->Ioctl(VIDIOC_ENUM_FMT, &desc);
    if (e == EINVAL) break;  // end of the list
    if (e != 0) return Fail("cannot list the pixel formats", e);
    // The strict comparison keeps the earlier entry on a tie. With MJPEG (rank 2) listed before
    // YUYV (rank 1), YUYV replaces it.
    if (IsSupportedFormat(desc.pixelformat) &&
        (m_pixelFormat == 0 || FormatRank(desc.pixelformat) < FormatRank(m_pixelFormat))) {
      m_pixelFormat = desc.pixelformat;
    }
  }
  if (m_pixelFormat == 0) return Fail("the camera offers none of BGR24, YUYV and Motion-JPEG");
  return true;
}

bool V4l2Driver::SetFormat(const CaptureRequest& request) {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.width = static_cast<std::uint32_t>(request.width);
  fmt.fmt.pix.height = static_cast<std::uint32_t>(request.height);
  fmt.fmt.pix.pixelformat = m_pixelFormat;
  fmt.fmt.pix.field = V4L2_FIELD_NONE;
  if (const int e = m_device->Ioctl(VIDIOC_S_FMT, &fmt); e != 0) return Fail("cannot set the capture format", e);

  // The camera may answer with another size, or even another format.
  const v4l2_pix_format& pix = fmt.fmt.pix;
  if (!IsSupportedFormat(pix.pixelformat)) return Fail("the camera changed the pixel format to one it cannot hand on");
  if (pix.width == 0 || pix.height == 0 || pix.width > 0x4000 || pix.height > 0x4000) {
    return Fail("the camera answered with an unusable frame size");
  }
  m_pixelFormat = pix.pixelformat;
  m_width = static_cast<std::int32_t>(pix.width);
  m_height = static_cast<std::int32_t>(pix.height);
  if (m_pixelFormat == V4L2_PIX_FMT_YUYV) {
    m_format = MakePackedFrameFormat(m_width, m_height, 16, kCompressionYuy2);
    // Rows may be padded, and a driver may report 0. At width 640, 0 becomes 1280, while 1344 is
    // kept and leaves 64 bytes to skip after a row.
    m_bytesPerLine = std::max<std::size_t>(pix.bytesperline, 2u * pix.width);
  } else {
    m_format = MakeRgbFrameFormat(m_width, m_height);
    m_bytesPerLine = std::max<std::size_t>(pix.bytesperline, 3u * pix.width);
  }
  if (!FrameFormatIsSound(m_format)) {
    return Fail("frames of " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                " do not fit the frame buffer");
  }
  return true;
}

void V4l2Driver::RequestFrameInterval() {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  parm.parm.capture.timeperframe.numerator = 1;
  parm.parm.capture.timeperframe.denominator = kFramesPerSecond;
  m_device->Ioctl(VIDIOC_S_PARM, &parm);  // a camera that keeps its own rate is fine
}

bool V4l2Driver::MapBuffers() {
  v4l2_requestbuffers req{};
  req.count = kBufferCount;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  if (const int e = m_device->Ioctl(VIDIOC_REQBUFS, &req); e != 0) return Fail("cannot get capture buffers", e);
  // Set before the count is tested, so that Fail also releases the request.
  m_bBuffersRequested = true;
  if (req.count == 0) return Fail("the camera gave no capture buffers");
  for (std::uint32_t i = 0; i < req.count; ++i) {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = i;
    if (const int e = m_device->Ioctl(VIDIOC_QUERYBUF, &buf); e != 0) return Fail("cannot query a capture buffer", e);
    void* address = m_device->Mmap(buf.length, buf.m.offset);
    if (address == nullptr) return Fail("cannot map a capture buffer");
    // Stored at once, so a failure in a later round still unmaps this one. The position equals the
    // driver's index, which CaptureLoop relies on.
    m_buffers.push_back({address, buf.length});
  }
  // The buffers are handed to the driver before streaming starts, so that the camera has somewhere
  // to write its first frames.
  for (std::uint32_t i = 0; i < m_buffers.size(); ++i) {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = i;
    if (const int e = m_device->Ioctl(VIDIOC_QBUF, &buf); e != 0) return Fail("cannot queue a capture buffer", e);
  }
  return true;
}

bool V4l2Driver::StartStreaming(FrameSink sink) {
  if (!m_bOpen || m_buffers.empty()) {
    m_error = m_path + ": not connected";
    return false;
  }
  if (m_thread.joinable()) return true;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (const int e = m_device->Ioctl(VIDIOC_STREAMON, &type); e != 0) return Fail("cannot start streaming", e);
  // Set before the thread is created, so that Fail turns the stream off if the thread cannot
  // start.
  m_bStreaming = true;
  m_sink = std::move(sink);
  m_bStop = false;
  try {
    m_thread = std::thread(&V4l2Driver::CaptureLoop, this);
  } catch (const std::system_error& e) {
    return Fail(std::string("cannot start the capture thread: ") + e.what());
  }
  return true;
}

void V4l2Driver::Disconnect() {
  if (m_thread.joinable()) {
    // The flag comes first: the loop tests it again once Interrupt wakes it. Without the wake-up,
    // the join could wait out the 2000 ms poll timeout.
    m_bStop = true;
    m_device->Interrupt();
    m_thread.join();
  }
  // Stopping the stream makes the driver let go of the buffers, so it comes before unmapping them.
  if (m_bStreaming) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    m_device->Ioctl(VIDIOC_STREAMOFF, &type);  // fails harmlessly on a vanished camera
    m_bStreaming = false;
  }
  Release();
}

void V4l2Driver::Release() {
  // Unmapped before the request for 0 buffers, which frees them; a driver may answer EBUSY while a
  // mapping remains.
  for (const MappedBuffer& b : m_buffers) m_device->Munmap(b.address, b.length);
  m_buffers.clear();
  if (m_bBuffersRequested) {
    v4l2_requestbuffers req{};
    req.count = 0;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    m_device->Ioctl(VIDIOC_REQBUFS, &req);
    m_bBuffersRequested = false;
  }
  if (m_bOpen) {
    m_device->Close();
    m_bOpen = false;
  }
  m_sink = {};
}

void V4l2Driver::CaptureLoop() {
  // Reports through the sink on this thread; the callers then leave the loop, and the device stays
  // open until Disconnect. The callback must not call Disconnect, as the thread would then join
  // itself.
  const auto lose = [this](const std::string& why, int error) {
    std::string reason = m_path + ": " + why;
    if (error != 0) reason += " (" + ErrorMessage(error) + ")";
    if (m_sink.lost) m_sink.lost(reason);
  };
  while (!m_bStop) {
    const PollResult ready = m_device->Poll(kPollTimeoutMs);
    if (ready == PollResult::Interrupted || ready == PollResult::TimedOut) continue;
    if (ready == PollResult::Failed) return lose("the camera stopped delivering frames", 0);

    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    const int e = m_device->Ioctl(VIDIOC_DQBUF, &buf);
    // V4l2Device opens the node non-blocking, so a dequeue with nothing ready gives EAGAIN; the
    // loop goes back to waiting.
    if (e == EAGAIN || e == EINTR) continue;
    if (e != 0) return lose("cannot take a frame from the camera", e);
    if (buf.index >= m_buffers.size()) return lose("the camera returned an unknown buffer", 0);

    const MappedBuffer& mapped = m_buffers[buf.index];
    const std::size_t used = std::min<std::size_t>(buf.bytesused, mapped.length);
    // Frames the camera marks as damaged, or that are cut short, are skipped.
    if (!(buf.flags & V4L2_BUF_FLAG_ERROR) && ConvertFrame(static_cast<const std::uint8_t*>(mapped.address), used)) {
      if (m_sink.frame) m_sink.frame(std::span<const std::uint8_t>(m_frame));
    }
    // Queued again only after the conversion, since the camera may then overwrite it. Skipped
    // frames come here too; otherwise they would use up the buffers until none was left to fill.
    if (const int q = m_device->Ioctl(VIDIOC_QBUF, &buf); q != 0) return lose("cannot give a buffer back to the camera", q);
  }
}

bool V4l2Driver::ConvertFrame(const std::uint8_t* data, std::size_t length) {
  const auto width = static_cast<std::size_t>(m_width);
  const auto height = static_cast<std::size_t>(m_height);
  if (IsJpegFormat(m_pixelFormat)) {
    return DecodeMjpegFrame(std::span(data, length), m_width, m_height, std::span(m_frame));
  }
  const std::size_t pixelBytes = m_pixelFormat == V4L2_PIX_FMT_YUYV ? 2 : 3;
  const std::size_t rowBytes = pixelBytes * width;
  // The last row may lack its padding: 640 x 480 in 4:2:2 with 1344-byte lines needs 1344 x 479 +
  // 1280 = 645,056 bytes. SetFormat rules out height 0, so height - 1 cannot wrap.
  if (length < m_bytesPerLine * (height - 1) + rowBytes) return false;
  if (m_pixelFormat == V4L2_PIX_FMT_YUYV) {
    // 4:2:2 frames stay top-down, rows packed to 2 x width bytes.
    for (std::size_t r = 0; r < height; ++r) std::memcpy(&m_frame[r * rowBytes], data + r * m_bytesPerLine, rowBytes);
  } else {
    // The camera's rows are top-down; a 24-bit frame is bottom-up.
    const std::size_t stride = Rgb24RowBytes(m_width);
    // At height 480, camera row 0 goes to frame row 479. Padding bytes at the row ends keep the
    // zeros written by Connect.
    for (std::size_t r = 0; r < height; ++r) {
      std::memcpy(&m_frame[(height - 1 - r) * stride], data + r * m_bytesPerLine, rowBytes);
    }
  }
  return true;
}
