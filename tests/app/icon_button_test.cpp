// SPDX-License-Identifier: Apache-2.0
// The icon button: hover swaps icon and text colour, a disabled button is
// embossed, a double click is two clicks, the keyboard's focus shows.
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "app/icon_button.h"
#include "app/resources.h"
#include "app/window_look.h"

namespace {

const QColor kGrey(0xDD, 0xDD, 0xDD);
const QColor kHoverText(0, 0, 0x8D);

// A window of the light look with one button, as the main window has them.
struct ButtonWindow {
  QWidget window;
  IconButton* button;

  ButtonWindow()
      : button(new IconButton(QStringLiteral("Start"), ButtonIcon(QStringLiteral("start")),
                              ButtonIcon(QStringLiteral("start-hover")), &window)) {
    window.setPalette(WindowPalette(window.palette()));
    window.resize(200, 100);
    button->setGeometry(20, 20, 74, 35);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) qWarning("window not active");
  }

  // Renders the button alone, without siblings that overlap it. One fixed pixel format lets shots
  // be compared with == and read pixel by pixel.
  QImage Shot() { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QRect IconArea(const IconButton& b) { return QRect(3, (b.height() - 32) / 2, 32, 32); }

// Matches exactly, so a smoothed glyph counts only if at least one of its pixels has the full text
// colour.
bool HasColor(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (QColor(image.pixel(x, y)) == color) return true;
    }
  }
  return false;
}

}  // namespace

class IconButtonTest : public QObject {
  Q_OBJECT

 private slots:
  void hoverSwapsIconAndTextColour();
  void disabledButtonIsEmbossed();
  void doubleClickGivesTwoClicks_data();
  void doubleClickGivesTwoClicks();
  void lightLook();
  void keyboardFocusIsVisible();
};

void IconButtonTest::hoverSwapsIconAndTextColour() {
  ButtonWindow w;
  QTest::mouseMove(&w.window, QPoint(150, 80));
  const QImage idle = w.Shot();
  QVERIFY(!w.button->isHovered());
  QVERIFY(!HasColor(idle, kHoverText));

  QTest::mouseMove(&w.window, QPoint(50, 35));
  QVERIFY(w.button->isHovered());
  const QImage hover = w.Shot();
  QVERIFY(HasColor(hover, kHoverText));
  const QRect icon = IconArea(*w.button);
  QVERIFY(hover.copy(icon) != idle.copy(icon));

  QTest::mouseMove(&w.window, QPoint(150, 80));
  QVERIFY(!w.button->isHovered());
  QCOMPARE(w.Shot(), idle);
}

void IconButtonTest::disabledButtonIsEmbossed() {
  ButtonWindow w;
  w.button->setEnabled(false);
  QTest::mouseMove(&w.window, QPoint(50, 35));
  QVERIFY(!w.button->isHovered());
  const QImage shot = w.Shot();
  // Only the background and the two emboss colours remain: no icon colours,
  // no text colour.
  const QPalette p = w.button->palette();
  const std::set<QRgb> allowed = {kGrey.rgb(), p.color(QPalette::Light).rgb(),
                                  p.color(QPalette::Dark).rgb()};
  const QImage icon = shot.copy(IconArea(*w.button));
  std::set<QRgb> seen;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) seen.insert(icon.pixel(x, y) | 0xFF000000u);
  }
  for (QRgb c : seen) QVERIFY2(allowed.contains(c), qPrintable(QColor(c).name()));
  QVERIFY(seen.contains(p.color(QPalette::Dark).rgb()));
  QVERIFY(seen.contains(p.color(QPalette::Light).rgb()));
  QVERIFY(HasColor(shot, p.color(QPalette::Dark)));  // the caption
}

void IconButtonTest::doubleClickGivesTwoClicks_data() {
  QTest::addColumn<QString>("sequence");  // p press, r release, d double click
  QTest::newRow("as Qt delivers it") << "prpdr";
  QTest::newRow("as Windows delivers it") << "prdr";
}

// Plays one event per letter and counts clicked signals. In "prpdr" the double click follows a
// press that is already down and must not add a third click. In "prdr" the second release has no
// press of its own, so the double click itself must push the button down for the count to reach 2.
void IconButtonTest::doubleClickGivesTwoClicks() {
  QFETCH(QString, sequence);
  ButtonWindow w;
  QSignalSpy clicks(w.button, &QAbstractButton::clicked);
  const QPoint at = w.button->rect().center();
  for (QChar step : sequence) {
    if (step == QLatin1Char('p')) QTest::mousePress(w.button, Qt::LeftButton, Qt::NoModifier, at);
    if (step == QLatin1Char('r')) QTest::mouseRelease(w.button, Qt::LeftButton, Qt::NoModifier, at);
    if (step == QLatin1Char('d')) QTest::mouseDClick(w.button, Qt::LeftButton, Qt::NoModifier, at);
  }
  QCOMPARE(clicks.size(), 2);
}

// The window's look on a light desktop: the grey, the dark blue under the
// pointer, the hand cursor.
void IconButtonTest::lightLook() {
  ButtonWindow w;
  QCOMPARE(w.button->backgroundColor(), kGrey);
  QCOMPARE(w.button->hoverTextColor(), kHoverText);
  QCOMPARE(QColor(w.Shot().pixel(w.button->width() - 2, 1)), kGrey);
  QCOMPARE(w.button->cursor().shape(), Qt::BitmapCursor);
}

// Tab onto a flat button draws its focus frame; the mouse leaves none.
void IconButtonTest::keyboardFocusIsVisible() {
  ButtonWindow w;
  auto* before = new QPushButton(QStringLiteral("before"), &w.window);
  // A child added to a window that is already visible stays hidden until shown, and a hidden
  // widget can't take the focus.
  before->show();
  QWidget::setTabOrder(before, w.button);
  const QImage idle = w.Shot();
  // Focus starts on the other button so that the Tab key moves it, giving the icon button a
  // keyboard focus reason instead of a mouse one.
  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  QVERIFY(w.button->hasFocus());
  const QImage focused = w.Shot();
  QVERIFY(focused != idle);
  const QColor text = w.button->palette().color(QPalette::WindowText);
  // Counts text-coloured pixels down column 3, from row 3 to row 31 of the 35. A dotted line fills
  // only some of those 29 rows, so more than 35 / 4 = 8 is enough.
  int frame = 0;  // dotted, 3 pixels in
  for (int y = 3; y < w.button->height() - 3; ++y) frame += QColor(focused.pixel(3, y)) == text;
  QVERIFY(frame > w.button->height() / 4);
  QVERIFY(w.button->sizeHint().width() >= 32 + w.button->fontMetrics().horizontalAdvance(w.button->text()));
}

QTEST_MAIN(IconButtonTest)
#include "icon_button_test.moc"
