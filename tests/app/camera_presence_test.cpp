// SPDX-License-Identifier: Apache-2.0
// The window with no camera, and with cameras plugged in and out while it is
// up: the picture pane says what to do, Start and Read are offered only when
// there is a camera to start.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera_source.h"
#include "support/window_fixture.h"

namespace {

// Cameras the test plugs in, in a folder of device nodes of its own.
class PluggedCameras {
 public:
  PluggedCameras() : previous_(SetCameraSource({[this] { return cameras_; }, folder_.path()})) {}
  ~PluggedCameras() { SetCameraSource(std::move(previous_)); }
  PluggedCameras(const PluggedCameras&) = delete;
  PluggedCameras& operator=(const PluggedCameras&) = delete;

  // As the system does: the node appears with the camera, and goes with it.
  void plugIn(const std::string& device) {
    cameras_.push_back({device, "Test camera " + device});
    QFile node(folder_.filePath(QString::number(cameras_.size())));
    QVERIFY(node.open(QIODevice::WriteOnly));
  }
  void unplugAll() {
    cameras_.clear();
    for (const QString& node : QDir(folder_.path()).entryList(QDir::Files)) QVERIFY(QFile::remove(folder_.filePath(node)));
  }

 private:
  QTemporaryDir folder_;
  std::vector<CameraEntry> cameras_;
  CameraSource previous_;
};

void VerifyCameraOffered(WindowFixture& f, bool offered) {
  QCOMPARE(f.Find("startButton")->isEnabled(), offered);
  QCOMPARE(f.Find("readButton")->isEnabled(), offered);
  auto* notice = f.Find<QLabel>("cameraNotice");
  QCOMPARE(f.Window().cameraView().page(), CameraView::Page::Nothing);
  QVERIFY(notice->isVisible());
  QCOMPARE(notice->text().startsWith(QStringLiteral("No camera found")), !offered);
  QCOMPARE(f.Combo("cameraCombo")->count() > 0, offered);
}

}  // namespace

class CameraPresenceTest : public QObject {
  Q_OBJECT

 private slots:
  void noCameraIsExplained();
  void camerasPluggedInAndOut();
  void cameraChosenIsRememberedWhilePluggedOut();
};

void CameraPresenceTest::noCameraIsExplained() {
  PluggedCameras none;
  WindowFixture f;
  VerifyCameraOffered(f, false);
  QVERIFY(f.Find<QLabel>("cameraNotice")->text().contains(QStringLiteral("Ctrl+O")));
  // Nothing failed, so nothing pops up.
  QVERIFY(f.startupMessages.isEmpty());
  QCOMPARE(f.Window().state(), MainWindow::State::Idle);
}

void CameraPresenceTest::camerasPluggedInAndOut() {
  PluggedCameras cameras;
  WindowFixture f;
  VerifyCameraOffered(f, false);

  cameras.plugIn("/dev/video7");
  QTRY_COMPARE(f.Combo("cameraCombo")->count(), 1);
  VerifyCameraOffered(f, true);
  QCOMPARE(f.Window().chosenCamera(), std::string("/dev/video7"));

  // Another camera keeps the one chosen.
  cameras.plugIn("/dev/video9");
  QTRY_COMPARE(f.Combo("cameraCombo")->count(), 2);
  QCOMPARE(f.Window().chosenCamera(), std::string("/dev/video7"));

  cameras.unplugAll();
  QTRY_COMPARE(f.Combo("cameraCombo")->count(), 0);
  VerifyCameraOffered(f, false);
}

// The camera picked from the list comes back in the next run, offered even
// while it is unplugged.
void CameraPresenceTest::cameraChosenIsRememberedWhilePluggedOut() {
  PluggedCameras cameras;
  cameras.plugIn("/dev/video7");
  cameras.plugIn("/dev/video9");
  WindowFixture f;
  QCOMPARE(f.Window().chosenCamera(), std::string("/dev/video7"));
  f.SelectCombo("cameraCombo", 1);
  QCOMPARE(f.Window().chosenCamera(), std::string("/dev/video9"));
  f.Window().close();
  cameras.unplugAll();

  MainWindow next;
  QCOMPARE(next.chosenCamera(), std::string("/dev/video9"));
  QCOMPARE(next.findChild<QComboBox*>("cameraCombo")->count(), 1);
}

QTEST_MAIN(CameraPresenceTest)
#include "camera_presence_test.moc"
