// SPDX-License-Identifier: Apache-2.0
// Where the window first appears: on the screen with its frame, title bar
// included, and never blocking other windows. Run at 100 % and 150 %.
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <cstdlib>

#include "support/window_fixture.h"

namespace {

QString Describe(const QRect& r) { return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

void VerifyWithinTheScreen(const QWidget& window) {
  const QRect available = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  const QString seen = Describe(frame) + QStringLiteral(" on ") + Describe(available);
  QVERIFY2(frame.size() != window.size(), "the screen gives the window no frame: the test would prove nothing");
  // The title bar can always be reached, whatever the window's size.
  QVERIFY2(available.contains(frame.topLeft()), qPrintable(seen));
  const QSize smallest = window.minimumSizeHint() + (frame.size() - window.size());
  if (smallest.width() > available.width() || smallest.height() > available.height()) return;
  QVERIFY2(available.contains(frame), qPrintable(seen));
  // Placed by the program, not left where the window system puts a window.
  const QPoint off = frame.center() - available.center();
  QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1, qPrintable(seen));
}

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartWithinTheScreen();
  void storedPlaceOffTheScreenIsPlacedAgain();
  void neverModal();
};

void WindowPlacementTest::firstStartWithinTheScreen() {
  WindowFixture f;
  VerifyWithinTheScreen(f.Window());
}

// A place remembered from a larger screen, the title bar above this one's top.
void WindowPlacementTest::storedPlaceOffTheScreenIsPlacedAgain() {
  QByteArray stored;
  {
    WindowFixture f;
    f.Window().move(f.Window().x(), -400);
    f.Window().resize(f.Window().width(), f.Window().screen()->availableGeometry().height() * 3);
    stored = f.Window().saveGeometry();
    f.Window().close();
    QSettings().setValue(QStringLiteral("geometry"), stored);
    MainWindow next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    VerifyWithinTheScreen(next);
  }
}

void WindowPlacementTest::neverModal() {
  WindowFixture f;
  QCOMPARE(f.Window().windowModality(), Qt::NonModal);
  QVERIFY(!f.Window().isModal());
  QCOMPARE(f.Window().windowType(), Qt::Window);
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
