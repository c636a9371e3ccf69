// SPDX-License-Identifier: Apache-2.0
// The README's pictures of the window: with QR_SCREENSHOT_DIR set it writes
// barcode2d.png (or barcode2d-150.png under QT_SCALE_FACTOR=1.5) there; a
// photographed symbol read and outlined, a text encoded beside it.
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include "image/bmp_file.h"
#include "support/window_fixture.h"
#include "support/test_symbols.h"

using namespace qr2d::engine;

class WindowScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void screenshot();
};

void WindowScreenshotTest::screenshot() {
  const QString folder = qEnvironmentVariable("QR_SCREENSHOT_DIR");
  if (folder.isEmpty()) QSKIP("QR_SCREENSHOT_DIR is not set");
  WindowFixture f;
  MainWindow& dlg = f.Window();
  dlg.resize(1180, 780);

  // A symbol on a desk, turned a little, as a camera sees it.
  QImage symbol;
  const QByteArray bmp = BmpBytes(SymbolPicture("https://example.org/talmora", 9));
  QVERIFY(symbol.loadFromData(bmp, "BMP"));
  QImage photo(1024, 768, QImage::Format_RGB32);
  photo.fill(QColor(0x8a, 0x8f, 0x96));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(560, 400);
    painter.rotate(9);
    painter.drawImage(-symbol.width() / 2, -symbol.height() / 2, symbol);
  }
  const QString picture = f.Path(QStringLiteral("desk.png"));
  QVERIFY(photo.save(picture));
  f.fileAnswers << picture;
  dlg.openPicture();
  QVERIFY(f.messages.isEmpty());

  auto* input = f.Find<QPlainTextEdit>("inputBox");
  input->setPlainText(QStringLiteral("Talmora BarCode 2D"));
  f.Click("encodeButton");
  QCoreApplication::processEvents();

  const bool scaled = qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("1.5");
  const QString name = scaled ? QStringLiteral("barcode2d-150.png") : QStringLiteral("barcode2d.png");
  QVERIFY(dlg.grab().save(QDir(folder).filePath(name)));
}

QTEST_MAIN(WindowScreenshotTest)
#include "window_screenshot_test.moc"
