// The icon button: hover swaps icon and text colour, a disabled button is
// embossed, a double click is two clicks, and the operations' refusals.
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "app/icon_button.h"
#include "res/resource.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one. Grey reads the same in either
// order, but 0x8D0000 below is a dark blue (red 0, green 0, blue 0x8D), so comparisons with Qt
// colours go through ColorFromRef.
constexpr COLORREF kGrey = 0xDDDDDD;
constexpr COLORREF kHoverText = 0x8D0000;

// A window with one button set up as the dialog sets up its buttons.
struct ButtonWindow {
  // Must stay declared before button: members are built in declaration order, and the button's
  // initializer takes this window as its parent.
  QWidget window;
  CIconButton* button;

  ButtonWindow() : button(new CIconButton(&window)) {
    window.resize(200, 100);
    button->setText(QStringLiteral("Start"));
    button->setGeometry(20, 20, 74, 35);
    button->SetIcons(IDI_START_HOVER, IDI_START);
    button->SetBorderDrawn(false);
    // The background is the same grey idle, hovered and focused, so a pixel difference between
    // those states comes from the icon, the text or the frame.
    button->SetStateColor(CIconButton::BTNST_COLOR_BK_OUT, kGrey);
    button->SetStateColor(CIconButton::BTNST_COLOR_BK_IN, kGrey);
    button->SetStateColor(CIconButton::BTNST_COLOR_FG_IN, kHoverText);
    button->SetStateColor(CIconButton::BTNST_COLOR_BK_FOCUS, kGrey);
    button->SetStateColor(CIconButton::BTNST_COLOR_FG_FOCUS, 0x000000);
    button->SetStateColor(CIconButton::BTNST_COLOR_FG_OUT, 0x000000);
    window.show();
    // Keyboard focus needs an active window, so hasFocus() in the Tab test depends on this. A
    // failed wait only warns, and the test carries on.
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) qWarning("window not active");
  }

  // Renders the button alone, without siblings that overlap it. One fixed pixel format lets shots
  // be compared with == and read pixel by pixel.
  QImage Shot() { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// A 32 by 32 square, 3 pixels from the left and centred vertically. For the 35 pixel high button,
// (35 - 32) / 2 gives 1, so it covers rows 1 to 32.
QRect IconArea(const CIconButton& b) { return QRect(3, (b.height() - 32) / 2, 32, 32); }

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
  void operationsRefuseBadArguments();
  void keyboardFocusIsVisible();
};

void IconButtonTest::hoverSwapsIconAndTextColour() {
  ButtonWindow w;
  // The button spans x 20 to 93 and y 20 to 54 in the window, so (150, 80) is outside it and (50,
  // 35) is inside. Parking the pointer outside first gives a known idle state.
  QTest::mouseMove(&w.window, QPoint(150, 80));
  const QImage idle = w.Shot();
  QVERIFY(!w.button->IsMouseOnButton());
  QVERIFY(!HasColor(idle, ColorFromRef(kHoverText)));

  QTest::mouseMove(&w.window, QPoint(50, 35));
  QVERIFY(w.button->IsMouseOnButton());
  const QImage hover = w.Shot();
  QVERIFY(HasColor(hover, ColorFromRef(kHoverText)));
  const QRect icon = IconArea(*w.button);
  QVERIFY(hover.copy(icon) != idle.copy(icon));

  QTest::mouseMove(&w.window, QPoint(150, 80));
  QVERIFY(!w.button->IsMouseOnButton());
  // Leaving must restore the idle picture exactly, so a leftover hover icon or text pixel fails
  // here.
  QCOMPARE(w.Shot(), idle);
}

void IconButtonTest::disabledButtonIsEmbossed() {
  ButtonWindow w;
  // Disabled before the pointer arrives, so the move below checks that a disabled button doesn't
  // enter the hover state.
  w.button->setEnabled(false);
  QTest::mouseMove(&w.window, QPoint(50, 35));
  QVERIFY(!w.button->IsMouseOnButton());
  const QImage shot = w.Shot();
  // Only the background and the two emboss colours remain: no icon colours,
  // no text colour.
  const QPalette p = w.button->palette();
  const std::set<QRgb> allowed = {ColorFromRef(kGrey).rgb(), p.color(QPalette::Light).rgb(),
                                  p.color(QPalette::Dark).rgb()};
  const QImage icon = shot.copy(IconArea(*w.button));
  std::set<QRgb> seen;
  for (int y = 0; y < icon.height(); ++y) {
    // Forces the alpha byte to 0xFF, because QColor::rgb() in the allowed set returns opaque
    // values and the raw integers are compared.
    for (int x = 0; x < icon.width(); ++x) seen.insert(icon.pixel(x, y) | 0xFF000000u);
  }
  for (QRgb c : seen) QVERIFY2(allowed.contains(c), qPrintable(QColor(c).name()));
  // The loop above would also pass for an area of plain grey, so both emboss colours have to be
  // present as well.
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

void IconButtonTest::operationsRefuseBadArguments() {
  ButtonWindow w;
  // 6 and -1 both fall outside the colour indexes and must be reported, not stored.
  QCOMPARE(w.button->SetStateColor(6, 0), CIconButton::BTNST_INVALIDINDEX);
  QCOMPARE(w.button->SetStateColor(-1, 0), CIconButton::BTNST_INVALIDINDEX);
  QCOMPARE(w.button->SetHoverCursor(999), CIconButton::BTNST_INVALIDRESOURCE);
  // A refused cursor leaves the arrow in place. This has to be checked before the valid cursor is
  // set below; 0 then takes that one away again.
  QCOMPARE(w.button->cursor().shape(), Qt::ArrowCursor);
  QCOMPARE(w.button->SetHoverCursor(IDC_HAND_CURSOR), CIconButton::BTNST_OK);
  QCOMPARE(w.button->cursor().shape(), Qt::BitmapCursor);
  QCOMPARE(w.button->SetHoverCursor(0), CIconButton::BTNST_OK);
  QCOMPARE(w.button->cursor().shape(), Qt::ArrowCursor);
  // With false the text isn't shown as a tooltip. This runs first, while no earlier tooltip could
  // hide a mistake.
  w.button->SetTooltip(QStringLiteral("Start capture"), false);
  QVERIFY(w.button->toolTip().isEmpty());
  w.button->SetTooltip(QStringLiteral("Start capture"), true);
  QCOMPARE(w.button->toolTip(), QStringLiteral("Start capture"));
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
