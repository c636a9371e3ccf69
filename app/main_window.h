// SPDX-License-Identifier: Apache-2.0
// The main window: the camera row, the picture with the encoder's choices
// and the log below it, the result, history and encoder on the right, the
// menus and the status bar. It runs the camera and the reading of pictures;
// the engine's work goes through its Codec.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "app/codec.h"
#include "app/continuous_reader.h"
#include "app/recent_texts.h"
#include "app/command_line.h"
#include "app/symbol_lines.h"
#include "image/dib_image.h"
#include "text/structured_append.h"

class CVideoCapture;
class CameraView;
class EncodeParameters;
class EncoderPane;
class IconButton;
class MessageLog;
class QComboBox;
class QTemporaryFile;
class ResultPane;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Preview: the camera's live picture, read as it comes.
  enum class State { Idle, Preview, Still };
  // What the decoder has met this run.
  struct DecodeCounts {
    int finderFailures = 0;
    int patternFailures = 0;  // timing or alignment patterns not found
    int decoded = 0;
  };

  explicit MainWindow(const BarcodeOptions& options = {}, std::unique_ptr<Codec> codec = MakeEngineCodec(),
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // 0 but for a one-shot run that read nothing.
  int exitCode() const { return exitCode_; }

  State state() const { return state_; }
  const DecodeCounts& counts() const { return counts_; }
  // The current picture (the camera's last frame or the still), its size and
  // the file the still was shown from.
  const qr2d::engine::DibImage* picture() const { return picture_.get(); }
  QSize pictureSize() const { return pictureSize_; }
  const QString& picturePath() const { return picturePath_; }
  // Null until the camera is first started.
  CVideoCapture* camera() const { return capture_.get(); }
  // The device of the chosen camera; empty: the default one.
  std::string chosenCamera() const;
  // Its ticks hand the camera's newest frame to the reader.
  QTimer& recognitionTimer() { return recognitionTimer_; }
  ContinuousReader& reader() { return *reader_; }

  CameraView& cameraView() const { return *cameraView_; }
  ResultPane& resultPane() const { return *resultPane_; }
  EncoderPane& encoderPane() const { return *encoderPane_; }
  EncodeParameters& encodeParameters() const { return *parameters_; }
  MessageLog& messageLog() const { return *log_; }

 public slots:
  void startCapture();
  void stopCapture();
  // Pause: the camera's newest frame as the still.
  void grabStill();
  // Read: the camera's live picture, read as it comes (the camera started
  // when it is not running).
  void recognize();
  // The camera's newest frame to the reader, as the recognition timer gives it.
  void readFrame();
  // Every symbol of the still.
  void decodeStill();
  // A picture chosen, shown as the still, not decoded.
  void loadPicture();
  // A picture chosen, shown and decoded.
  void openPicture();
  // A picture (or a picture file) from the clipboard, shown and decoded.
  void pastePicture();
  // The chosen text, the chosen history entries or the result to the clipboard.
  void copyResult();
  void showAbout();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createActions();
  QLayout* createCameraRow();
  void arrangeWindow();
  void applyLook();
  void restoreSettings();
  void saveSettings() const;
  void shutDown();
  void fillCameraList();
  bool haveCamera() const;
  void chooseCamera();
  // The list's entry of that device chosen.
  void selectCamera(const std::string& device);
  bool givenOnCommandLine(const std::string& device) const;

  // The status bar's words, also kept in the log.
  void report(const QString& text);
  // A message box; a one-shot run prints it instead.
  void showMessage(const QString& text);

  // Camera side.
  CVideoCapture& capture();
  void readCaptureSize();
  // The chosen camera streaming; false, its reason kept by it, when it cannot start.
  bool openCamera();
  // The command line's cameras in turn until one opens, then started as Start does.
  void startFirstCamera();
  // Live reading begins or ends; stopping hands the codec back.
  void startReading();
  void stopReading();
  // What the reader made of a frame.
  void takeReading(const FrameReading& reading);
  // The rest of a grab, for the frame now in picture_: the preview off, the still shown.
  void showGrabbedStill();
  // The frame just read, kept in good/ after the highest number there.
  void keepGoodFrame();
  void forgetParts();

  // Still side. False (picture, path and state kept) when the file cannot be read.
  bool loadPictureFile(const QString& path);
  void dropPicture(const QString& path);
  // Shows the BMP file picturePath_ names; false (after its message) when it cannot be read.
  bool showStillFile();
  // The lines as the result; outlines and the history follow.
  void showDecoded(const SymbolLines& shown);
  void logCorrections(const SymbolLines& shown);

  // The command line's camera, picture, one-shot and timeout requests.
  void applyCommandLine();
  // --oneshot: the decoded text to standard output, and the end of the run.
  void oneShotDecoded();
  void endOneShot(int exitCode);

  BarcodeOptions options_;
  std::unique_ptr<Codec> codec_;

  QComboBox* captureSize_;
  QComboBox* cameraList_;
  IconButton* start_;
  IconButton* stop_;
  IconButton* read_;
  IconButton* pause_;
  IconButton* exit_;
  IconButton* about_;
  CameraView* cameraView_;
  ResultPane* resultPane_;
  EncodeParameters* parameters_;
  EncoderPane* encoderPane_;
  MessageLog* log_;
  QAction* openAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* quitAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* aboutAction_ = nullptr;

  State state_ = State::Idle;
  DecodeCounts counts_;
  std::unique_ptr<CVideoCapture> capture_;
  QSize pictureSize_;
  std::unique_ptr<qr2d::engine::DibImage> picture_;
  QString picturePath_;
  // The parts of a structured-append message the camera has read so far.
  qr2d::engine::AppendJoiner joiner_;
  QTimer recognitionTimer_;
  QFileSystemWatcher devices_;
  std::unique_ptr<ContinuousReader> reader_;
  RecentTexts recentTexts_;
  bool shutDown_ = false;
  bool placed_ = false;  // the first show leaves the window where it is
  int exitCode_ = 0;
  bool oneShotEnded_ = false;
};
