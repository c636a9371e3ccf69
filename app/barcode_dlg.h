// The main window: owns every piece of user-interface state, the current
// picture, the camera, the decode counters and the encoder's input and output.
#pragma once

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPolygonF>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/command_line.h"
#include "app/icon_button.h"
#include "app/still_view.h"
#include "engine/decode_image.h"
#include "engine/read_symbol.h"
#include "engine/result.h"
#include "engine/tables.h"
#include "image/dib_image.h"
#include "qr2d/qr2d.h"
#include "text/structured_append.h"

using namespace qr2d::engine;

struct CDataExchange;
class CFocusNotifier;
class CPictureDrop;
class CSymbolArea;
class CVideoCapture;
class QMenu;
class QMenuBar;
class QPainter;
class QStackedLayout;
class QStatusBar;
class QTemporaryFile;

inline constexpr int kMaxDataBytes = 8000;
inline constexpr int kMatrixBytes = 177 * 177;

class CBarcodeDlg : public QDialog {
  Q_OBJECT
 public:
  // Picture states (m_nState).
  enum { StateIdle = 0, StatePreview = 1, StateStill = 2, StateRecognizing = 3 };

  explicit CBarcodeDlg(const BarcodeOptions& options = {}, QWidget* pParent = nullptr);
  ~CBarcodeDlg() override;  // where the camera class is complete

  QWidget* GetDlgItem(int nID) const;
  bool UpdateData(bool bSaveAndValidate = true);

  // Log helpers: they change m_strLog only, not the log box.
  void AppendLog(const QString& text);
  void AppendLogNumber(const QString& prefix, int n, const QString& suffix);

  // Shows the BMP file m_strImagePath names in the still view; false (after
  // its message) when it cannot be read.
  bool ShowStill();

  // Every message box of the dialog; deferred while painting.
  void MessageBox(const QString& text);

  // Handlers, in message-map order.
  void OnSysCommand(int nID, int lParam);
  void OnPaint();
  QIcon OnQueryDragIcon() const { return m_hIcon; }
  QBrush OnCtlColor(QWidget* pWnd, int nCtlColor) const;
  void OnDestroy();
  void OnTimer(int nIDEvent);
  void OnStartCapture();
  void OnStopCapture();
  void OnGrabStill();
  void OnRecognize();
  void OnDecodeStill();
  void OnLoadImage();
  // A picture file dropped onto the window: loaded as Load does, then decoded.
  void OnDropPicture(const QString& path);
  // Open picture...: chosen, loaded and decoded.
  void OnOpenPicture();
  // A picture (or a picture file) from the clipboard, loaded and decoded.
  void OnPastePicture();
  // The result (or the chosen history entries) to the clipboard.
  void OnCopyResult();
  void OnOpenLink();
  void OnCameraChange();
  void OnEncode();
  void OnSaveSymbol();
  void OnInputFromText();
  void OnInputFromFile();
  void OnLoadDataFile();
  void OnInputKillFocus();
  void OnInputEdited();
  void OnBlockSizeChange();
  void OnMaskChange();
  void OnCodingTypeChange();
  void OnLevelChange(int nLevel);
  void OnSymbologyChange();
  void OnSymbolSizeChange();
  void OnStructLink() {}
  void OnAbout();

  // Colour kinds asked of OnCtlColor.
  enum { CTLCOLOR_DLG = 4, CTLCOLOR_STATIC = 6, CTLCOLOR_OTHER = 0 };

  // The status bar's words, also kept in the log.
  void ReportStatus(const QString& text);
  QString StatusText() const;

  // m_pImage into file, a new private temporary file, which m_strImagePath
  // then names.
  bool WriteTempImage(QTemporaryFile& file);
  // The device of the chosen camera; empty: the default one.
  std::string ChosenCamera() const;
  // How long a read symbol stays outlined on the picture.
  static constexpr int kOutlineMs = 3000;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool OnInitDialog();
  void CreateActions();
  void ArrangeControls();
  void FillCameraList();
  void RestoreSettings();
  void SaveSettings() const;
  static QString StoredCamera();
  static QString LastFolder();
  static void RememberFolder(const QString& filePath);
  void MessageMap();
  void DoDataExchange(CDataExchange& dx);
  void ApplyControlColors();
  void SetupButtons();
  int MapCodingType();
  // Greys out the coding types the encoder cannot take.
  void OfferCodingTypes();
  // The sizes, levels, mask and shape the chosen symbology has.
  void OfferSymbologyChoices();
  qr2d::Symbology ChosenSymbology() const;
  // The library's options for the pane's choices; coding type as the mode.
  qr2d::EncodeOptions ChosenEncodeOptions() const;
  // Whether the engine's own QR encoder writes the symbol, as it always did.
  bool EncodesThroughEngine() const;
  // Draws the held symbol, scaled down where it does not fit; false when
  // nothing was drawn.
  bool DrawSymbol(QPainter& dc);
  // Whether the held symbol fits the symbol area at the block size; says so
  // once when it does not.
  void CheckSymbolFits();
  // Encodes the text box's contents when the text box is the input.
  void TakeInputText();
  // The held data into m_matrix by the chosen coding type; size: its side.
  QrResult EncodeHeldData(int& size);
  // The held data through the library, with the pane's choices.
  qr2d::Result<qr2d::Matrix> EncodeChosen() const;
  // Micro QR or rMQR into the held symbol; false, the refusal logged and shown, when none is written.
  bool EncodeOtherSymbology();
  // Encodes again when a symbol is held, so that it follows the parameters.
  void Reencode();
  void ClearSymbolArea();
  void ClearSymbolArea(QPainter& dc);
  // One repaint of the symbol area through DrawSymbol.
  bool RedrawSymbol();
  void EnableItem(int nID, bool bEnable);
  void SetTimer(int nIDEvent, int nElapse);
  void KillTimer(int nIDEvent);

  // Decode side.
  void ReadCaptureSize();
  // nReportedLength < 0: no length stop (the still road).
  void AppendDecodedText(std::span<const std::uint8_t> records, std::int32_t nReportedLength, QByteArray& text);
  // What the symbols of one picture come to.
  struct SymbolsShown {
    QStringList lines;  // a line a symbol; a joined message once, in place of its parts
    std::vector<QPolygonF> outlines;
    QStringList partStatus;  // of each message being joined: parts missing, joined, or why not
    bool finished = false;   // a symbol that is no part, or a message with all its parts
  };
  // The lines of the symbols read; parts go to joiner. lengthStop: the
  // camera's road, which joins one message at a time across frames and
  // shows a part once.
  SymbolsShown TakeSymbols(const std::vector<QrSymbolRead>& symbols, bool lengthStop, AppendJoiner& joiner);
  // The lines as the result; outlines and the history follow.
  void ShowDecoded(const SymbolsShown& shown);
  // The camera's parts so far are dropped.
  void ForgetParts();
  void ShowPicturePage(QWidget* page);
  // The camera, made at first use for the device the command line chose.
  CVideoCapture& Capture();
  // The first step of a grab: recognition ends, the encoder's controls return.
  void BeginGrab();
  // The rest of a grab, for the frame now in m_pImage: the temporary file,
  // the preview off, the still shown.
  void ShowGrabbedStill();
  // The frame just read, kept in good/ after the highest number there.
  void KeepGoodFrame();
  // Load's road after the file chooser; false (picture, path and state kept)
  // when the file cannot be read.
  bool LoadPicture(const QString& path);
  // Every symbol of m_pImage.
  QrResult DecodePicture(std::vector<QrSymbolRead>& symbols);
  // --oneshot: the decoded text to standard output, and the end of the run.
  void OneShotDecoded();
  void EndOneShot(int nExitCode);
  // The command line's camera, picture, one-shot and timeout requests; called
  // at the end of OnInitDialog.
  void ApplyCommandLineOptions();

 public:
  // Members, in the order of the dialog's data.
  CIconButton m_btnAbout, m_btnRead, m_btnExit, m_btnStop, m_btnStart;
  QComboBox m_cboCaptureSize;
  CStillView m_stcStill;
  QLabel m_stcPreview;
  QGroupBox m_grpPicture;
  QString m_strSource;         // hidden edit 1007
  QString m_strResult;         // decode result 1015
  QString m_strFinderErrors;   // hidden statistics 1017
  QString m_strTimingErrors;   // hidden statistics 1019
  QString m_strAlignErrors;    // hidden statistics 1018
  QString m_strTotal;          // hidden statistics 1020
  QString m_strRate;           // hidden statistics 1022
  int m_nMaskType = -1;
  int m_nCodingType = -1;
  int m_nBlockSizeIndex = -1;
  QString m_strInput;
  QString m_strLog;
  int m_nLevelIndex = -1;
  int m_nInputSource = -1;
  int m_bStructLink = 0;
  int m_nFinderFailures = 0, m_nPatternFailures = 0, m_nDecoded = 0;
  int m_nState = StateIdle;
  std::unique_ptr<CVideoCapture> m_capture;
  int m_nImageWidth = 0, m_nImageHeight = 0;
  std::unique_ptr<DibImage> m_pImage;
  // Kept across the five decodes a second, so that they reuse its buffers.
  std::unique_ptr<QrDecodeWorkspace> m_pDecodeWorkspace;
  // The parts of a structured-append message the camera has read so far.
  AppendJoiner m_appendJoiner;
  QString m_strImagePath;
  QIcon m_hIcon;
  QrSymbolInfo m_encodeInfo;
  int m_nModuleSize = 4;
  std::array<std::uint8_t, kMaxDataBytes> m_data{};
  std::array<std::uint8_t, kMatrixBytes> m_matrix{};
  std::vector<std::uint8_t> m_bmpPixels;  // the saved bitmap, sized per symbol
  int m_nModules = 0;      // columns of the held symbol
  int m_nModuleRows = 0;   // its rows (rMQR: fewer than columns)
  int m_nDataLength = 0;
  int m_bSymbolReady = 0;
  int m_bSymbolShown = 0;
  QBrush m_brBackground;

  // What the window adds: the camera choice, Copy and Open link beside the
  // result, this run's history, the menus and the status bar.
  QComboBox m_cboCamera;
  QPushButton m_btnCopy;
  QPushButton m_btnOpenLink;
  QListWidget m_lstHistory;
  QAction m_actOpen, m_actPaste, m_actSave, m_actQuit, m_actCopy, m_actAbout;
  QMenuBar* m_pMenuBar = nullptr;
  QStatusBar* m_pStatusBar = nullptr;
  QStackedLayout* m_pPictureStack = nullptr;
  QWidget* m_pNoPicture = nullptr;  // the pane's page with neither camera nor still
  QString m_strLink;                             // the result when it is a link
  QString m_strEncodedText;                      // the text box's text the held symbol holds
  bool m_bSymbolScaled = false;                  // drawn smaller than the block size
  // The symbol type and its size, beside the level and mask.
  QLabel m_lblSymbology, m_lblSymbolSize;
  QComboBox m_cboSymbology;   // data: qr2d::Symbology
  QComboBox m_cboSymbolSize;  // data: QR's least version (0 smallest), else the version's name (empty smallest)
  QComboBox m_cboRmqrShape;   // data: qr2d::RmqrShape
  std::optional<qr2d::Matrix> m_symbol;  // the held symbol when the library wrote it

  // Qt's side of the window.
  BarcodeOptions m_options;
  std::map<int, QWidget*> m_items;
  CSymbolArea* m_pSymbolArea = nullptr;
  CFocusNotifier* m_pInputFocus = nullptr;
  CPictureDrop* m_pPictureDrop = nullptr;
  QMenu* m_pSysMenu = nullptr;
  QTimer m_timer;                  // timer 0
  QString m_strInputRefused;       // why the typed text was not taken
  bool m_bPainting = false;
  bool m_bDestroyed = false;
  int m_nExitCode = 0;             // the program's exit status (--oneshot)
  bool m_bOneShotEnded = false;
};
