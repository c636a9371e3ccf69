// SPDX-License-Identifier: Apache-2.0
// The encoder: the text to encode (typed, or from a data file), the block
// size and coding type, Encode and Save, and the symbol area. It takes the
// level, mask, symbol type and size from the parameters below the picture,
// and follows them when they change.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/codec.h"
#include "app/encode_parameters.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SymbolArea;

// The most bytes the encoder takes, typed or from a file.
inline constexpr int kMaxDataBytes = 8000;

// The picture kinds a symbol is written in.
enum class SymbolFileKind { Bmp, Png, Svg };

class EncoderPane : public QWidget {
  Q_OBJECT
 public:
  EncoderPane(Codec& codec, EncodeParameters& parameters, QWidget* parent = nullptr);

  // What the window remembers between runs.
  int blockSizeIndex() const;
  void restoreChoices(int level, int maskIndex, int blockSizeIndex);
  int codingTypeIndex() const;
  // An entry the encoder does not have leaves the coding type as it is.
  void restoreCodingType(int index);

  // The held symbol: its modules row after row (dark ones non-zero).
  int symbolColumns() const { return columns_; }
  int symbolRows() const { return rows_; }
  std::span<const std::uint8_t> symbolModules() const;
  // The engine's record of the choices and of the symbol last written.
  const qr2d::engine::QrSymbolInfo& symbolInfo() const { return info_; }
  int moduleSize() const;

  QPlainTextEdit* inputBox() const { return input_; }
  QComboBox* blockSizeBox() const { return blockSize_; }
  QPushButton* encodeButton() const { return encode_; }
  QPushButton* saveButton() const { return save_; }
  QComboBox* codingBox() const { return coding_; }
  QList<QWidget*> tabOrder() const;
  // Runs from each edit of the text box; when it fires the symbol is redrawn.
  QTimer& redrawTimer() { return redrawTimer_; }

 public slots:
  void encode();
  void saveSymbol();
  // The symbol, as Save writes it in PNG, onto the clipboard as a picture.
  void copySymbol();

 signals:
  void logged(const QString& line);
  void logCleared();
  void statusShown(const QString& text);
  // Words for the status bar and the log.
  void reported(const QString& text);

 private:
  void chooseSource(EncodeParameters::Source source);
  void loadDataFile();
  void inputEdited();
  // The symbol of the text box's text once the typing pauses.
  void redrawForText();
  void chooseLevel(int level);
  void chooseMask(int index);
  void chooseCodingType(int index);
  void chooseBlockSize();
  void followSymbology();
  // Encodes again when a symbol is held, so that it follows the choices.
  void reencode();

  // The coding types the encoder cannot take are greyed out.
  void offerCodingTypes();
  bool takeCodingType(int index);
  // The text box's text into the held data when the text box is the input.
  void takeInputText();
  bool throughEngine() const;
  qr2d::EncodeOptions chosenOptions() const;
  qr2d::Result<qr2d::Matrix> encodeChosen();
  // QR Code into the held symbol; size its side.
  qr2d::engine::QrResult encodeQrCode(int& size);
  // Encodes the text box's text when the held symbol is not of it; false,
  // said in the log, when no symbol is held after all.
  bool holdTypedSymbol();
  std::optional<QByteArray> heldSymbolPicture(SymbolFileKind kind) const;
  // The encoder's refusal of the held data, in plain words.
  void refuse(qr2d::engine::QrResult result);
  // Micro QR or rMQR into the held symbol; false, the refusal reported, when none is written.
  bool encodeOtherSymbology();
  void showHeldSymbol();
  // Says once when the held symbol does not fit the area at the block size.
  void checkSymbolFits();
  void forgetData();

  Codec& codec_;
  EncodeParameters& parameters_;
  QPlainTextEdit* input_;
  QComboBox* blockSize_;
  QPushButton* encode_;
  QPushButton* save_;
  QComboBox* coding_;
  SymbolArea* area_;
  QTimer redrawTimer_;

  qr2d::engine::QrSymbolInfo info_{};
  QByteArray data_;
  std::vector<std::uint8_t> matrix_;
  int columns_ = 0;  // of the held symbol
  int rows_ = 0;     // rMQR: fewer than columns
  std::optional<qr2d::Matrix> symbol_;  // the held symbol when the library wrote it
  bool symbolReady_ = false;            // a symbol is held and can be saved
  QString encodedText_;                 // the text box's text the held symbol holds
  QString refusedText_;                 // the text box's text the encoder refused as set now
  QString inputRefused_;                // why the typed text was not taken
  bool symbolScaled_ = false;           // drawn smaller than the block size
};
