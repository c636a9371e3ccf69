// SPDX-License-Identifier: Apache-2.0
// CVideoCapture: the grabbed picture for each frame format, the frames it
// must drop, the preview switch, and starting and losing the device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/frame_format.h"
#include "capture/v4l2_driver.h"
#include "capture/video_capture.h"
#include "image/bitmap_header.h"
#include "support/eventually.h"
#include "support/scripted_device.h"
#include "support/test_pictures.h"

using namespace qr2d::engine;

namespace {

// Feeds CVideoCapture from a replay folder, from direct calls to OnVideoFrame and from scripted
// cameras, and checks what GrabFrame then returns. The preview has to be on before the frame that
// is to be grabbed arrives, since frames are dropped while it is off. Whatever the frame format, a
// grabbed picture is a 40-byte header followed by bottom-up 24-bit rows without padding. Frames
// from a started device arrive in their own time, so those tests retry with Eventually, while a
// direct call can be checked at once.
BITMAPINFOHEADER HeaderOf(const DibImage& image) { return ParseBitmapInfoHeader(image.block); }

// No device behind the capture object: frames come through OnVideoFrame.
std::unique_ptr<CaptureDriver> NoDevice(const std::string&) { return nullptr; }

// The bytes depend only on position and seed, so a test can compute them again instead of keeping
// them. They wrap at 256: with seed 5, byte 20 is 260 + 5 = 265, stored as 9.
std::vector<std::uint8_t> Bytes(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return v;
}

}  // namespace

TEST(VideoCaptureTest, A422ReplayFrameGrabsAsGreyBottomUpRows) {
  constexpr int kWidth = 320, kHeight = 240;
  // Y0 U Y1 V, top-down; luma depends on the place, chroma is noise.
  std::vector<std::uint8_t> raw(2 * kWidth * kHeight);
  // Wraps at 256 as well: (100, 60) gives 280, stored as 24.
  const auto luma = [](int x, int y) { return static_cast<std::uint8_t>(x + 3 * y); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      raw[2 * (y * kWidth + x)] = luma(x, y);
      // Chroma far from the neutral 0x80 would tint the picture if the conversion used it, and the
      // three channels would no longer be equal.
      raw[2 * (y * kWidth + x) + 1] = static_cast<std::uint8_t>(0x80 ^ x);
    }
  }
  TempFolder folder;
  folder.WriteFile("frame.yuyv", raw);

  CVideoCapture capture;
  // The raw file does not state its dimensions, so the size given here must be the one it was
  // written with: 2 * 320 * 240 = 153600 bytes.
  capture.Init(nullptr, 200, CVideoCapture::CaptureSize(kWidth, kHeight), 0);
  capture.SetDevice("replay:" + folder.Path().string());
  ASSERT_EQ(capture.Start(), 0) << capture.ErrorText();
  EXPECT_TRUE(capture.IsRunning());
  // Frames replayed before this line are dropped, so the grab depends on one that arrives
  // afterwards.
  capture.SetPreview(true);
  DibImage grabbed;
  ASSERT_TRUE(Eventually([&] { return capture.GrabFrame(grabbed); }));
  capture.Stop();
  EXPECT_FALSE(capture.IsRunning());

  ASSERT_EQ(grabbed.block.size(), 40u + 230400u);
  const BITMAPINFOHEADER h = HeaderOf(grabbed);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, kWidth);
  EXPECT_EQ(h.biHeight, kHeight);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, kCompressionRgb);
  EXPECT_EQ(h.biSizeImage, 230400u);
  const auto pixels = grabbed.Pixels();
  // Counting gives one result instead of a message for each of up to 76800 wrong pixels.
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Bgr p = PixelOfBottomUp(pixels, kHeight, 3 * kWidth, x, y);
      if (p.b != luma(x, y) || p.g != luma(x, y) || p.r != luma(x, y)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(VideoCaptureTest, GrabbedPicturesHaveUnpaddedRowsForEveryFormat) {
  struct Case {
    const char* name;
    BITMAPINFOHEADER format;
  };
  // The widths are chosen for their rows: 176 * 3 = 528 needs no padding, while 30 * 3 = 90 is
  // padded to 92 in the frame and must shrink back to 90 in the picture.
  const Case cases[] = {
      {"24-bit 176 x 144", MakeRgbFrameFormat(176, 144)},
      {"24-bit 30 wide, rows padded", MakeRgbFrameFormat(30, 5)},
      {"4:2:2 of odd height", MakePackedFrameFormat(6, 3, 16, kCompressionYuy2)},
      {"4:2:2 wider than 640 pixels", MakePackedFrameFormat(720, 4, 16, kCompressionYuy2)},
  };
  EXPECT_EQ(MakeRgbFrameFormat(176, 144).biSizeImage, 76032u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVideoCapture capture(NoDevice);
    capture.SetPreview(true);
    const std::vector<std::uint8_t> frame = Bytes(c.format.biSizeImage, 5);
    capture.OnVideoFrame(c.format, frame);
    DibImage grabbed;
    ASSERT_TRUE(capture.GrabFrame(grabbed));
    const int w = c.format.biWidth, h = c.format.biHeight;
    // For the 30 x 5 case the frame has 460 bytes, but the picture only 450 after its header.
    ASSERT_EQ(grabbed.block.size(), 40u + 3u * w * h);
    EXPECT_EQ(HeaderOf(grabbed).biBitCount, 24);
    EXPECT_EQ(HeaderOf(grabbed).biSizeImage, 3u * w * h);
    const auto pixels = grabbed.Pixels();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Bgr p = PixelOfBottomUp(pixels, h, 3 * w, x, y);
        if (c.format.biCompression == kCompressionRgb) {
          // Frame rows are bottom-up already, padded to four bytes.
          const std::size_t at = (h - 1 - y) * Rgb24RowBytes(w) + 3 * x;
          ASSERT_TRUE(p.b == frame[at] && p.g == frame[at + 1] && p.r == frame[at + 2]) << x << "," << y;
        } else {
          // 4:2:2 rows are top-down; the luma is every even byte.
          const std::uint8_t y0 = frame[2 * (y * w + x)];
          // Grey means that all three channels equal the luma. In the 6 x 3 case, pixel (2, 1)
          // takes it from byte 2 * (6 + 2) = 16.
          ASSERT_TRUE(p.b == y0 && p.g == y0 && p.r == y0) << x << "," << y;
        }
      }
    }
  }
}

TEST(VideoCaptureTest, FramesThatCannotBeKeptWholeAreDropped) {
  const BITMAPINFOHEADER good = MakeRgbFrameFormat(16, 8);
  BITMAPINFOHEADER unknown = good;
  // The other fields still describe a valid 24-bit frame, so the depth alone has to cause the
  // refusal.
  unknown.biBitCount = 32;
  BITMAPINFOHEADER lying = good;
  lying.biSizeImage = 16;  // smaller than its rows
  const BITMAPINFOHEADER huge = MakeRgbFrameFormat(1024, 768);
  struct Case {
    const char* name;
    BITMAPINFOHEADER format;
    std::size_t length;
  };
  // Each case breaks one rule. The oversized format comes with its full 1024 * 768 * 3 = 2359296
  // bytes, and the lying header with all the 384 bytes its rows need, so neither can be dropped
  // for being too short.
  const Case cases[] = {
      {"shorter than its format", good, good.biSizeImage - 1},
      {"longer than the frame buffer", good, kFrameBufferSize + 1},
      {"a format the capture does not know", unknown, good.biSizeImage},
      {"an image size that does not match", lying, good.biSizeImage},
      {"a format larger than the frame buffer", huge, huge.biSizeImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so no earlier frame is there to be grabbed.
    CVideoCapture capture(NoDevice);
    capture.SetPreview(true);
    capture.OnVideoFrame(c.format, Bytes(c.length, 1));
    DibImage grabbed;
    EXPECT_FALSE(capture.GrabFrame(grabbed));
  }
}

TEST(VideoCaptureTest, GrabNeedsAFrameSinceThePreviewWasSwitchedOn) {
  const BITMAPINFOHEADER format = MakeRgbFrameFormat(8, 4);
  CVideoCapture capture(NoDevice);
  DibImage grabbed;
  EXPECT_FALSE(capture.GrabFrame(grabbed));  // nothing yet
  capture.OnVideoFrame(format, Bytes(format.biSizeImage, 1));
  EXPECT_FALSE(capture.GrabFrame(grabbed));  // preview off: frames are dropped
  capture.SetPreview(true);
  // Switching the preview on does not bring back the frame that came while it was off.
  EXPECT_FALSE(capture.GrabFrame(grabbed));
  capture.OnVideoFrame(format, Bytes(format.biSizeImage, 2));
  ASSERT_TRUE(capture.GrabFrame(grabbed));
  // The first byte equals the seed, so 2 proves that this is the second frame and not the dropped
  // one.
  EXPECT_EQ(grabbed.Pixels()[0], Bytes(1, 2)[0]);
  capture.SetPreview(false);  // a still is shown
  // The frame grabbed a moment ago is no longer available once the preview is off.
  EXPECT_FALSE(capture.GrabFrame(grabbed));
}

TEST(VideoCaptureTest, ADeviceThatCannotBeOpenedFailsToStart) {
  struct Case {
    const char* name;
    std::string device;
    const char* words;
  };
  // /dev/null can be opened but is no camera, so it fails at a later step than a missing path;
  // only the device name is expected in its message.
  const Case cases[] = {
      {"no such camera", "/nonexistent/video9", "/nonexistent/video9: cannot open the device"},
      {"not a camera", "/dev/null", "/dev/null"},
      {"no such replay folder", "replay:/nonexistent/frames", "cannot read the replay folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVideoCapture capture;
    capture.Init(nullptr, 30, CVideoCapture::CaptureSize(640, 480), 0);
    capture.SetDevice(c.device);
    // Start returns 0 on success and 8 when the device cannot be started.
    EXPECT_EQ(capture.Start(), 8);
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_NE(capture.ErrorText().find(c.words), std::string::npos) << capture.ErrorText();
    // Stop is also called after a failed Start, when nothing is running.
    capture.Stop();
  }
  EXPECT_EQ(CVideoCapture::DeviceForIndex(0), "/dev/video0");
}

// The scripted camera behind CVideoCapture: each Start opens a fresh one.
class ScriptedCameras {
 public:
  explicit ScriptedCameras(std::vector<CameraScript> scripts) : m_scripts(std::move(scripts)) {}
  CVideoCapture::DriverFactory Factory() {
    // The lambda keeps a pointer to this object, so the ScriptedCameras must outlive the capture
    // that holds the factory; the tests declare it first.
    return [this](const std::string& device) -> std::unique_ptr<CaptureDriver> {
      devices.push_back(device);
      // The n-th opening gets the n-th script, and the last script serves all later ones: with two
      // scripts, the third opening uses index min(3, 2) - 1 = 1. The device is recorded
      // beforehand, so the count is at least 1 here.
      const CameraScript script = m_scripts.at(std::min(devices.size(), m_scripts.size()) - 1);
      return std::make_unique<V4l2Driver>(std::make_unique<ScriptedDevice>(script, std::make_shared<DeviceRecord>()),
                                          device);
    };
  }
  std::vector<std::string> devices;

 private:
  std::vector<CameraScript> m_scripts;
};

CameraScript Yuyv(int frames, ScriptEnd end) {
  CameraScript s;
  s.formats = {V4L2_PIX_FMT_YUYV};
  // 2 * 160 * 120 = 38400 bytes, a whole frame only if the test also asks Init for 160 x 120.
  for (int i = 0; i < frames; ++i) s.frames.push_back({std::vector<std::uint8_t>(2 * 160 * 120, 0x40)});
  s.end = end;
  return s;
}

TEST(VideoCaptureTest, StartWhileRunningDoesNotConnectAgain) {
  ScriptedCameras cameras({Yuyv(1, ScriptEnd::Wait)});
  CVideoCapture capture(cameras.Factory());
  // No device is set, so the index 3 decides the path, /dev/video3.
  capture.Init(nullptr, 30, CVideoCapture::CaptureSize(160, 120), 3);
  capture.SetPreview(true);  // before streaming: the script's one frame may come at once
  ASSERT_EQ(capture.Start(), 0);
  ASSERT_EQ(capture.Start(), 0);
  // One entry after two calls to Start: the second did not ask the factory for another driver.
  EXPECT_EQ(cameras.devices, std::vector<std::string>{"/dev/video3"});
  EXPECT_EQ(capture.FrameFormat().biCompression, kCompressionYuy2);
  DibImage grabbed;
  ASSERT_TRUE(Eventually([&] { return capture.GrabFrame(grabbed); }));
  EXPECT_EQ(grabbed.block.size(), 40u + 3u * 160 * 120);
  capture.Stop();
  EXPECT_FALSE(capture.IsRunning());
  EXPECT_FALSE(capture.GrabFrame(grabbed));  // Stop switches the preview off
  ASSERT_EQ(capture.Start(), 0);
  capture.Stop();
  // A bare number is taken as an index, here /dev/video5, and applies from the next Start.
  capture.SetDevice("5");
  ASSERT_EQ(capture.Start(), 0);
  EXPECT_EQ(cameras.devices, (std::vector<std::string>{"/dev/video3", "/dev/video3", "/dev/video5"}));
}

TEST(VideoCaptureTest, ACameraThatDisappearsStopsRunningAndCanBeStartedAgain) {
  // The first camera vanishes after its only frame; the second stays connected.
  ScriptedCameras cameras({Yuyv(1, ScriptEnd::DeviceGone), Yuyv(1, ScriptEnd::Wait)});
  CVideoCapture capture(cameras.Factory());
  capture.Init(nullptr, 30, CVideoCapture::CaptureSize(160, 120), 0);
  capture.SetPreview(true);
  ASSERT_EQ(capture.Start(), 0);
  // The loss is noticed while streaming, not inside Start, so the test has to wait for it.
  ASSERT_TRUE(Eventually([&] { return !capture.IsRunning(); }));
  EXPECT_NE(capture.ErrorText().find("No such device"), std::string::npos) << capture.ErrorText();
  // There is no Stop in between, so Start itself has to cope with what the lost camera left
  // behind.
  ASSERT_EQ(capture.Start(), 0);  // opens the camera afresh
  EXPECT_EQ(cameras.devices.size(), 2u);
  EXPECT_TRUE(capture.IsRunning());
  // A successful Start also clears the message of the earlier loss.
  EXPECT_EQ(capture.ErrorText(), "");
  capture.Stop();
}
