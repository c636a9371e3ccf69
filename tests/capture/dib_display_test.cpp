// SPDX-License-Identifier: Apache-2.0
// The preview: frames drawn from another thread show upright, in their own
// colours, on the widget's thread; switching the preview off gives the widget
// back its own face.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "capture/frame_format.h"
#include "capture/video_capture.h"

namespace {

std::unique_ptr<CaptureDriver> NoDevice(const std::string&) { return nullptr; }

class DibDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "capture_tests";
      static char* argv[] = {name, nullptr};
      static QApplication app(argc, argv);
    }
  }

  void SetUp() override {
    m_widget.setFixedSize(8, 6);
    QPalette palette = m_widget.palette();
    palette.setColor(QPalette::Window, Qt::green);
    m_widget.setPalette(palette);
    m_widget.setAutoFillBackground(true);
  }

  // Delivers the frame on a capture thread of its own, then lets the
  // widget's thread run the queued repaint.
  void Deliver(const BITMAPINFOHEADER& format, const std::vector<std::uint8_t>& frame) {
    std::thread capture([&] { m_capture.OnVideoFrame(format, frame); });
    capture.join();
    QCoreApplication::processEvents();
  }

  QRgb Shown(int x, int y) { return m_widget.grab().toImage().pixel(x, y); }

  QWidget m_widget;
  CVideoCapture m_capture{NoDevice};  // switched off before the widget goes
};

}  // namespace

TEST_F(DibDisplayTest, A24BitFrameShowsUprightInItsColours) {
  // Bottom-up rows: the last three rows of the frame are the picture's top (red).
  const BITMAPINFOHEADER format = MakeRgbFrameFormat(8, 6);
  std::vector<std::uint8_t> frame(format.biSizeImage);
  for (int row = 0; row < 6; ++row) {
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = &frame[row * Rgb24RowBytes(8) + 3 * x];
      p[0] = row < 3 ? 255 : 0;  // blue below
      p[2] = row < 3 ? 0 : 255;  // red above
    }
  }
  m_capture.SetPreviewWindow(&m_widget);
  m_capture.SetDisplaySize(8, 6);
  m_capture.SetPreview(true);
  Deliver(format, frame);
  EXPECT_EQ(Shown(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(Shown(7, 5), qRgb(0, 0, 255));

  m_capture.SetPreview(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown(0, 0), qRgb(0, 255, 0));
}

TEST_F(DibDisplayTest, A422FrameShowsItsLumaInTheDestinationSize) {
  const BITMAPINFOHEADER format = MakePackedFrameFormat(4, 2, 16, kCompressionYuy2);
  std::vector<std::uint8_t> frame(format.biSizeImage, 0x80);
  for (int x = 0; x < 4; ++x) frame[2 * x] = 200;         // top row light
  for (int x = 0; x < 4; ++x) frame[8 + 2 * x] = 40;      // bottom row dark
  m_capture.SetPreviewWindow(&m_widget);
  m_capture.SetDisplaySize(4, 2);  // drawn at the top left, the rest black
  m_capture.SetPreview(true);
  Deliver(format, frame);
  EXPECT_EQ(Shown(1, 0), qRgb(200, 200, 200));
  EXPECT_EQ(Shown(1, 1), qRgb(40, 40, 40));
  EXPECT_EQ(Shown(6, 4), qRgb(0, 0, 0));
}

// Without a destination size the frame fills the widget as far as its shape
// allows: scaled, centred, black beside it.
TEST_F(DibDisplayTest, AFrameIsFittedToTheWidgetWithItsShapeKept) {
  m_widget.setFixedSize(16, 6);
  const BITMAPINFOHEADER format = MakeRgbFrameFormat(8, 6);
  std::vector<std::uint8_t> frame(format.biSizeImage);
  for (std::size_t i = 2; i < frame.size(); i += 3) frame[i] = 255;  // red all over
  m_capture.SetPreviewWindow(&m_widget);
  m_capture.SetDisplaySize(0, 0);
  m_capture.SetPreview(true);
  Deliver(format, frame);
  EXPECT_EQ(Shown(1, 3), qRgb(0, 0, 0));
  EXPECT_EQ(Shown(4, 0), qRgb(255, 0, 0));
  EXPECT_EQ(Shown(11, 5), qRgb(255, 0, 0));
  EXPECT_EQ(Shown(14, 3), qRgb(0, 0, 0));
  m_capture.SetPreview(false);
}
