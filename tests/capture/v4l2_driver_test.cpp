// SPDX-License-Identifier: Apache-2.0
// The Video4Linux2 driver against a scripted camera: format and size
// negotiation, the failures of setting up, the buffer cycle for each pixel
// format, frames to skip, and a camera that vanishes while streaming.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "capture/frame_format.h"
#include "capture/v4l2_driver.h"
#include "support/frame_collector.h"
#include "support/scripted_device.h"
#include "support/test_pictures.h"

namespace {

// Scripts a camera, runs a V4l2Driver against it and compares the delivered frames, the error text
// and the device's bookkeeping with what the script implies. A CameraScript has to be complete
// before Camera is built from it, because the constructor moves it into the device. The streaming
// tests then go through Connect, StartStreaming with a collector's sink, a wait for a known number
// of frames or for the loss, and Disconnect. Expected pixels are computed again from the same
// formula that filled the camera's rows.
constexpr char kPath[] = "/dev/video7";

// The order of the members matters: record is initialised first because the initialiser of driver
// passes it on to the device. The driver owns the device, while the record is shared, so the
// counts can still be read once the driver has let the device go.
struct Camera {
  std::shared_ptr<DeviceRecord> record = std::make_shared<DeviceRecord>();
  std::unique_ptr<V4l2Driver> driver;

  explicit Camera(CameraScript script)
      : driver(std::make_unique<V4l2Driver>(std::make_unique<ScriptedDevice>(std::move(script), record), kPath)) {}

  // Everything the driver took from the device was given back.
  void ExpectReleased() {
    std::lock_guard lock(record->lock);
    // Comparing the counts with each other, not with fixed numbers, lets one check serve every
    // stage of setup: a run that mapped nothing passes with 0 and 0, and a run that mapped four
    // buffers needs four unmaps.
    EXPECT_EQ(record->opens, record->closes);
    EXPECT_EQ(record->maps, record->unmaps);
    EXPECT_FALSE(record->streaming);
  }
};

CaptureRequest Request(int width, int height) {
  CaptureRequest r;
  r.width = width;
  r.height = height;
  return r;
}

// Top-down camera rows of width x bpp bytes plus padding; byte value from f.
std::vector<std::uint8_t> CameraRows(int width, int height, int bpp, int padding,
                                     const std::function<std::uint8_t(int x, int y, int c)>& f) {
  // For 6 x 4 pixels of 3 bytes with 8 bytes of padding, each row takes 18 + 8 = 26 bytes and the
  // whole frame 104.
  std::vector<std::uint8_t> data;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < bpp; ++c) data.push_back(f(x, y, c));
    }
    // The filler does not follow f, so padding copied into a picture shows up as wrong bytes.
    data.insert(data.end(), padding, 0xEE);
  }
  return data;
}

// The three factors differ so that neighbouring columns, rows and channels get different bytes,
// which exposes a shifted row or swapped channels. Sums wrap at 256: (5, 3, 2) gives 35 + 93 + 202
// = 330, stored as 74.
std::uint8_t Pattern(int x, int y, int c) { return static_cast<std::uint8_t>(x * 7 + y * 31 + c * 101); }

}  // namespace

TEST(V4l2DriverTest, NegotiatesThePreferredFormatAndTheCameraSize) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> offered;
    std::uint32_t camWidth, camHeight;
    std::uint32_t chosen;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::int32_t width, height;
    // The size of the frame handed on, not of the camera's data: 320 * 3 * 240 = 230400 for 24
    // bits and 320 * 2 * 240 = 153600 for YUYV. MJPEG counts as 24-bit because its frames are
    // decoded before delivery.
    std::uint32_t sizeImage;
  };
  // Where several formats are offered, the expected one stands last, so a driver that simply took
  // the first would fail.
  const Case cases[] = {
      {"BGR24", {V4L2_PIX_FMT_BGR24}, 0, 0, V4L2_PIX_FMT_BGR24, 24, kCompressionRgb, 320, 240, 230400},
      {"BGR24 listed after YUYV", {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_BGR24}, 0, 0, V4L2_PIX_FMT_BGR24, 24, kCompressionRgb, 320, 240, 230400},
      {"only YUYV", {V4L2_PIX_FMT_YUYV}, 0, 0, V4L2_PIX_FMT_YUYV, 16, kCompressionYuy2, 320, 240, 153600},
      {"YUYV before MJPEG", {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}, 0, 0, V4L2_PIX_FMT_YUYV, 16, kCompressionYuy2, 320, 240, 153600},
      {"only MJPEG", {V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_MJPEG}, 0, 0, V4L2_PIX_FMT_MJPEG, 24, kCompressionRgb, 320, 240, 230400},
      {"camera's own size", {V4L2_PIX_FMT_BGR24}, 176, 144, V4L2_PIX_FMT_BGR24, 24, kCompressionRgb, 176, 144, 76032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraScript script;
    script.formats = c.offered;
    script.width = c.camWidth;
    script.height = c.camHeight;
    Camera camera(script);
    BITMAPINFOHEADER format;
    ASSERT_TRUE(camera.driver->Connect(Request(320, 240), format)) << camera.driver->Error();
    EXPECT_EQ(camera.driver->PixelFormat(), c.chosen);
    EXPECT_EQ(format.biSize, 40u);
    EXPECT_EQ(format.biBitCount, c.bitCount);
    EXPECT_EQ(format.biCompression, c.compression);
    EXPECT_EQ(format.biWidth, c.width);
    EXPECT_EQ(format.biHeight, c.height);
    EXPECT_EQ(format.biSizeImage, c.sizeImage);
    // The request must reach the camera unchanged even when it answers with 176 x 144; only the
    // reported header follows the answer.
    EXPECT_EQ(camera.record->askedWidth, 320u);
    EXPECT_EQ(camera.record->askedHeight, 240u);
    // Opens and closes can balance only after this call has closed the device.
    camera.driver->Disconnect();
    camera.ExpectReleased();
  }
}

TEST(V4l2DriverTest, RefusesACameraItCannotUseAndReleasesIt) {
  struct Case {
    const char* name;
    // Breaks one thing in a script that would otherwise connect, so the failure has a single
    // cause.
    std::function<void(CameraScript&)> spoil;
    const char* words;  // part of the error text
  };
  // The cases run in the order of setup, from opening to queueing. ENOTTY is what a file answers
  // to an ioctl it does not support, which is how something other than a camera shows itself; the
  // other failing requests keep the default EIO. The camera answering 1920 x 1080 would need
  // 6220800 bytes per 24-bit frame, although only 640 x 480 was asked for.
  const Case cases[] = {
      {"no such device", [](CameraScript& s) { s.openError = ENOENT; }, "cannot open"},
      {"not a camera", [](CameraScript& s) { s.failRequest = VIDIOC_QUERYCAP; s.failError = ENOTTY; }, "not a Video4Linux2"},
      {"no capture", [](CameraScript& s) { s.capabilities = V4L2_CAP_STREAMING; }, "not a video capture"},
      {"no streaming", [](CameraScript& s) { s.capabilities = V4L2_CAP_VIDEO_CAPTURE; }, "cannot stream"},
      {"no usable format", [](CameraScript& s) { s.formats = {V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_RGB565}; }, "offers none"},
      {"format refused", [](CameraScript& s) { s.failRequest = VIDIOC_S_FMT; }, "cannot set the capture format"},
      {"frames too large", [](CameraScript& s) { s.width = 1920; s.height = 1080; }, "do not fit"},
      {"no buffers at all", [](CameraScript& s) { s.failRequest = VIDIOC_REQBUFS; }, "cannot get capture buffers"},
      {"zero buffers", [](CameraScript& s) { s.bufferCount = 0; }, "no capture buffers"},
      {"buffer query fails", [](CameraScript& s) { s.failRequest = VIDIOC_QUERYBUF; }, "cannot query"},
      {"queueing fails", [](CameraScript& s) { s.failRequest = VIDIOC_QBUF; }, "cannot queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraScript script;
    script.formats = {V4L2_PIX_FMT_BGR24};
    c.spoil(script);
    Camera camera(script);
    BITMAPINFOHEADER format;
    EXPECT_FALSE(camera.driver->Connect(Request(640, 480), format));
    // The text has to name the device as well as the step that failed.
    EXPECT_NE(camera.driver->Error().find(kPath), std::string::npos) << camera.driver->Error();
    EXPECT_NE(camera.driver->Error().find(c.words), std::string::npos) << camera.driver->Error();
    // There is no Disconnect before this check: a failed Connect has to give back by itself
    // whatever it had taken.
    camera.ExpectReleased();
  }
}

TEST(V4l2DriverTest, StreamingFailureToStartIsReported) {
  CameraScript script;
  script.formats = {V4L2_PIX_FMT_BGR24};
  // Connect does not start the stream, so this failure appears only in StartStreaming, when the
  // buffers are already set up.
  script.failRequest = VIDIOC_STREAMON;
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(160, 120), format));
  FrameCollector frames;
  EXPECT_FALSE(camera.driver->StartStreaming(frames.Sink()));
  EXPECT_NE(camera.driver->Error().find("cannot start streaming"), std::string::npos);
  // As with a failed Connect, the release must have happened without a call to Disconnect.
  camera.ExpectReleased();
}

// An odd width keeps the 24-bit frame's rows padded (3 x 6 = 18 -> 20 bytes),
// and the camera pads its own rows as well.
TEST(V4l2DriverTest, Bgr24FramesBecomeBottomUpPaddedRows) {
  // A camera row is 18 + 8 = 26 bytes and a delivered row 20, so neither a copy of the whole block
  // nor one stride for both sides can pass.
  constexpr int kWidth = 6, kHeight = 4, kCameraPadding = 8;
  CameraScript script;
  script.formats = {V4L2_PIX_FMT_BGR24};
  script.rowPadding = kCameraPadding;
  script.frames = {{CameraRows(kWidth, kHeight, 3, kCameraPadding, Pattern)}};
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(kWidth, kHeight), format));
  ASSERT_EQ(format.biSizeImage, 20u * kHeight);
  FrameCollector frames;
  ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(1));
  camera.driver->Disconnect();
  camera.ExpectReleased();

  const std::vector<std::uint8_t> frame = frames.Frames().at(0);
  ASSERT_EQ(frame.size(), format.biSizeImage);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The top row is stored last: pixel (0, 0) is read at 3 * 20 = 60 of the 80 bytes.
      const Bgr p = PixelOfBottomUp(frame, kHeight, 20, x, y);
      EXPECT_EQ(p.b, Pattern(x, y, 0));
      EXPECT_EQ(p.g, Pattern(x, y, 1));
      EXPECT_EQ(p.r, Pattern(x, y, 2));
    }
  }
}

TEST(V4l2DriverTest, YuyvFramesStayTopDownWithPackedRows) {
  constexpr int kWidth = 4, kHeight = 3;
  CameraScript script;
  script.formats = {V4L2_PIX_FMT_YUYV};
  script.rowPadding = 4;
  script.frames = {{CameraRows(kWidth, kHeight, 2, 4, Pattern)}};
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(kWidth, kHeight), format));
  FrameCollector frames;
  ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(1));
  camera.driver->Disconnect();

  // The same pattern without padding is the expected frame: the camera's 12-byte rows shrink to 8
  // bytes, 24 in all, and keep their order.
  EXPECT_EQ(frames.Frames().at(0), CameraRows(kWidth, kHeight, 2, 0, Pattern));
}

TEST(V4l2DriverTest, MotionJpegFramesAreDecodedInto24BitFrames) {
  constexpr int kWidth = 32, kHeight = 16;
  // Bgr lists blue first, so {0, 0, 255} is red.
  const Bgr red{0, 0, 255}, blue{255, 0, 0}, white{255, 255, 255}, black{0, 0, 0};
  // Quadrants: the top-left red, top-right blue, bottom-left white, bottom-right black.
  const DibImage picture = MakePicture(kWidth, kHeight, [&](int x, int y) {
    if (y < kHeight / 2) return x < kWidth / 2 ? red : blue;
    return x < kWidth / 2 ? white : black;
  });
  // A sound JPEG of 16 x 16 pixels, to be refused for its size alone.
  const DibImage wrongSize = MakePicture(kWidth / 2, kHeight, [&](int, int) { return red; });
  std::vector<std::uint8_t> cutShort = EncodeJpeg(picture);
  // Twenty bytes end before any image data.
  cutShort.resize(20);

  CameraScript script;
  script.formats = {V4L2_PIX_FMT_MJPEG};
  // Frames that cannot be decoded into this size are skipped; the last one is good.
  script.frames = {{cutShort}, {EncodeJpeg(wrongSize)}, {{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}}, {EncodeJpeg(picture)}};
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(kWidth, kHeight), format));
  FrameCollector frames;
  ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(1));
  camera.driver->Disconnect();

  const auto all = frames.Frames();
  // The good frame comes last, so a count of one also shows that the three before it were dropped
  // and not merely late.
  ASSERT_EQ(all.size(), 1u);
  // 32 * 3 = 96 is a multiple of four already, so these rows carry no padding.
  const std::size_t stride = Rgb24RowBytes(kWidth);
  ASSERT_EQ(all[0].size(), stride * kHeight);
  struct Probe {
    int x, y;
    Bgr colour;
  };
  // JPEG blurs colours near an edge, so the probes stay at least four pixels away from the borders
  // at x = 16 and y = 8; the tolerance of 12 covers the remaining loss.
  for (const Probe& p : {Probe{4, 3, red}, Probe{27, 3, blue}, Probe{4, 12, white}, Probe{27, 12, black}}) {
    EXPECT_TRUE(Near(PixelOfBottomUp(all[0], kHeight, stride, p.x, p.y), p.colour, 12)) << p.x << "," << p.y;
  }
}

TEST(V4l2DriverTest, DamagedAndShortFramesAreSkipped) {
  constexpr int kWidth = 4, kHeight = 2;
  const auto full = CameraRows(kWidth, kHeight, 3, 0, Pattern);
  const auto other = CameraRows(kWidth, kHeight, 3, 0, [](int, int, int) { return std::uint8_t{9}; });
  CameraScript script;
  script.formats = {V4L2_PIX_FMT_BGR24};
  // The three bad frames carry the same bytes as the good last one, so only the error flag or the
  // used length (23 or 0 of 24 bytes) can give them away.
  script.frames = {
      {full, V4L2_BUF_FLAG_ERROR},
      {full, 0, static_cast<long>(full.size() - 1)},
      {other},
      {full, 0, 0},
      {full},
  };
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(kWidth, kHeight), format));
  FrameCollector frames;
  ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(2));
  camera.driver->Disconnect();

  const auto all = frames.Frames();
  ASSERT_EQ(all.size(), 2u);
  // The constant 9 marks the first good frame, which shows that the order is kept; the pattern
  // would have 0 here.
  EXPECT_EQ(PixelOfBottomUp(all[0], kHeight, 12, 0, 0).b, 9);
  EXPECT_EQ(PixelOfBottomUp(all[1], kHeight, 12, 1, 1).g, Pattern(1, 1, 1));
}

// More frames than buffers: every buffer goes back to the camera.
TEST(V4l2DriverTest, BuffersAreRequeuedForALongStream) {
  CameraScript script;
  script.formats = {V4L2_PIX_FMT_YUYV};
  // With two buffers, the third and later frames can arrive only in a buffer the driver has queued
  // again.
  script.bufferCount = 2;
  for (int i = 0; i < 9; ++i) {
    script.frames.push_back({CameraRows(2, 2, 2, 0, [i](int, int, int) { return static_cast<std::uint8_t>(i); })});
  }
  Camera camera(script);
  BITMAPINFOHEADER format;
  ASSERT_TRUE(camera.driver->Connect(Request(2, 2), format));
  FrameCollector frames;
  ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
  ASSERT_TRUE(frames.WaitForFrames(9));
  camera.driver->Disconnect();
  camera.ExpectReleased();
  const auto all = frames.Frames();
  // Each frame is filled with its own number, so a lost, repeated or reordered frame breaks the
  // sequence.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(all[i][0], i);
}

TEST(V4l2DriverTest, ACameraThatVanishesMidStreamIsReportedOnce) {
  struct Case {
    const char* name;
    ScriptEnd end;
    const char* words;
  };
  // The failed dequeue returns ENODEV, whose system text is "No such device". A poll error brings
  // no such text, so the driver's own words are expected.
  for (const Case& c : {Case{"dequeue fails", ScriptEnd::DeviceGone, "No such device"},
                        Case{"poll reports an error", ScriptEnd::PollError, "stopped delivering"}}) {
    SCOPED_TRACE(c.name);
    CameraScript script;
    script.formats = {V4L2_PIX_FMT_BGR24};
    script.frames = {{CameraRows(2, 2, 3, 0, Pattern)}, {CameraRows(2, 2, 3, 0, Pattern)}};
    script.end = c.end;
    Camera camera(script);
    BITMAPINFOHEADER format;
    ASSERT_TRUE(camera.driver->Connect(Request(2, 2), format));
    FrameCollector frames;
    ASSERT_TRUE(camera.driver->StartStreaming(frames.Sink()));
    ASSERT_TRUE(frames.WaitForLoss());
    // Both frames sent before the loss must still have been delivered.
    EXPECT_EQ(frames.Frames().size(), 2u);
    EXPECT_NE(frames.LostReason().find(kPath), std::string::npos) << frames.LostReason();
    EXPECT_NE(frames.LostReason().find(c.words), std::string::npos) << frames.LostReason();
    camera.driver->Disconnect();
    camera.driver->Disconnect();  // twice is harmless
    // Equal counts after two calls also show that the second did not close or unmap anything
    // again.
    camera.ExpectReleased();
  }
}
