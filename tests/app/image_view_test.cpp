// The picture view: its bars appear for the sizes the dialog gives them, and
// scrolling moves one pixel per arrow click, never past 0 or the limit.
#include <QPainter>
#include <QTest>

#include "app/image_view.h"

namespace {

// A picture whose every column has its own colour, so a shift shows.
QPixmap Stripes(int width, int height) {
  // Red repeats every 256 columns and green rises by 40 with each repeat, so column 300 has red 44
  // and green 40. The widest picture used, 1400, reaches green 200, which still fits a byte.
  QImage image(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) image.setPixel(x, y, qRgb(x % 256, (x / 256) * 40, y % 256));
  }
  return QPixmap::fromImage(image);
}

struct View {
  CImageView view;
  View() {
    // The limits keep the view inside the picture: 656 + 656 = 1312 of 1400 columns, and 496 + 496
    // = 992 of 1000 rows.
    view.SetScrollRange(CImageView::SB_HORZ, {0, 656, 0, 0}, true);
    view.SetScrollRange(CImageView::SB_VERT, {0, 496, 0, 0}, true);
    view.SetBitmap(Stripes(1400, 1000));
    view.setGeometry(0, 0, 656, 496);  // the picture area, as the dialog places it
    // isVisible() on a child is false until its parent is shown, so the bar checks need this.
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) qWarning("view not exposed");
  }
};

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void barsFollowTheSize();
  void scrollLimits_data();
  void scrollLimits();
  void paintingFollowsThePosition();
};

void ImageViewTest::barsFollowTheSize() {
  View v;
  const QRect client = v.view.contentsRect();
  QVERIFY(v.view.HorizontalBar().isVisible());
  QVERIFY(v.view.VerticalBar().isVisible());
  // QRect::bottom() and right() name the last pixel inside, hence the + 1 before taking off the
  // bar's 17. Each bar also stops 17 short, leaving the shared corner free.
  QCOMPARE(v.view.HorizontalBar().geometry(),
           QRect(client.left(), client.bottom() + 1 - 17, client.width() - 17, 17));
  QCOMPARE(v.view.VerticalBar().geometry(), QRect(client.right() + 1 - 17, client.top(), 17, client.height() - 17));
  // Wider than the horizontal range: that bar goes, the other stays.
  v.view.resize(700, 496);
  // 700 exceeds the horizontal range of 656, while the height of 496 only equals the vertical one,
  // which isn't enough to hide that bar.
  QVERIFY(!v.view.HorizontalBar().isVisible());
  QVERIFY(v.view.VerticalBar().isVisible());
}

void ImageViewTest::scrollLimits_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("action");
  QTest::addColumn<int>("expected");
  using S = QAbstractSlider;
  QTest::newRow("left at 0 stays") << true << 0 << int(S::SliderSingleStepSub) << 0;
  QTest::newRow("right by one") << true << 0 << int(S::SliderSingleStepAdd) << 1;
  QTest::newRow("left by one") << true << 10 << int(S::SliderSingleStepSub) << 9;
  QTest::newRow("right at the limit stays") << true << 656 << int(S::SliderSingleStepAdd) << 656;
  QTest::newRow("page right leaves it") << true << 10 << int(S::SliderPageStepAdd) << 10;
  QTest::newRow("page left leaves it") << true << 10 << int(S::SliderPageStepSub) << 10;
  QTest::newRow("up at 0 stays") << false << 0 << int(S::SliderSingleStepSub) << 0;
  QTest::newRow("down at the limit stays") << false << 496 << int(S::SliderSingleStepAdd) << 496;
  // The limit itself can be reached: 495 steps to 496, and the row above shows that 496 goes no
  // further.
  QTest::newRow("down by one") << false << 495 << int(S::SliderSingleStepAdd) << 496;
}

void ImageViewTest::scrollLimits() {
  QFETCH(bool, horizontal);
  QFETCH(int, start);
  QFETCH(int, action);
  QFETCH(int, expected);
  View v;
  CViewScrollBar& bar = horizontal ? v.view.HorizontalBar() : v.view.VerticalBar();
  // Thumb tracking first brings the view to the start.
  bar.setSliderPosition(start);
  bar.triggerAction(QAbstractSlider::SliderMove);
  // Proves the start was reached, so a row that expects no movement can't pass from some other
  // position.
  QCOMPARE(horizontal ? v.view.GetHPos() : v.view.GetVPos(), start);
  bar.triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
  QCOMPARE(horizontal ? v.view.GetHPos() : v.view.GetVPos(), expected);
  // QAbstractSlider moves its own slider position for step and page actions, so the bar is checked
  // as well as the view. For page right from 10, both must end at 10.
  QCOMPARE(bar.value(), expected);
}

void ImageViewTest::paintingFollowsThePosition() {
  View v;
  // Five pixels in, so the left neighbour read below is still inside the contents.
  const QPoint probe = v.view.contentsRect().topLeft() + QPoint(5, 5);
  const QRgb before = v.view.grab().toImage().pixel(probe);
  v.view.HorizontalBar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const QImage after = v.view.grab().toImage();
  // One step right moves the picture one pixel left: the probe shows the next column, whose red is
  // one higher, and the old colour turns up one pixel to its left.
  QCOMPARE(qRed(after.pixel(probe)), qRed(before) + 1);
  QCOMPARE(QColor(after.pixel(probe - QPoint(1, 0))), QColor(before));
}

QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
