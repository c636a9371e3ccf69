// SPDX-License-Identifier: Apache-2.0
#include "support/test_symbols.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>
#include <QFile>
#include <QImage>
#include <array>
#include <cstring>

#include "engine/decode_image.h"
#include "engine/decoder.h"
#include "engine/encoder.h"
#include "image/bmp_file.h"
#include "image/picture_file.h"
#include "image/symbol_bitmap.h"
#include "engine/mixed_encoder.h"
#include "text/segment_text.h"
#include "text/text_encoding.h"
#include "text/text_units.h"

using namespace qr2d::engine;

namespace {

// Makes the pictures the tests decode, and reads pictures back into text. Text becomes a matrix of
// one byte per module, row by row, and MatrixPicture turns that into a DibImage by building a
// bitmap file in memory and parsing it; the damaged symbols are altered between these two steps.
// DibImage pixels are three bytes each, bottom row first and without row padding, so code that
// counts rows from the top has to flip them. A picture that cannot be made stops the test through
// qFatal, while the decoding helpers return "<error>".
std::vector<std::uint8_t> EncodeMatrix(const std::string& text, int codingType, int& size) {
  QrSymbolInfo info;
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = codingType;
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (QrEncoding(info, {bytes, text.size()}, matrix, size) != QR_OK) qFatal("the test symbol cannot be encoded");
  // The buffer was sized for the largest symbol; only the first size * size entries are used, 441
  // for a size of 21.
  matrix.resize(static_cast<std::size_t>(size) * size);
  return matrix;
}

DibImage MatrixPicture(const std::vector<std::uint8_t>& matrix, int size, int moduleSize) {
  std::vector<std::uint8_t> file;
  if (BuildSymbolBitmap(matrix, size, moduleSize, file) != SymbolImageStatus::Ok) qFatal("no symbol bitmap");
  DibImage picture;
  int bitCount = 0;
  if (ReadBmpBytes(file, picture, bitCount) != BmpReadStatus::BmpOk) qFatal("the symbol bitmap does not read");
  return picture;
}

std::uint8_t BlueAt(const DibImage& picture, int x, int yFromTop) {
  const int w = picture.Width(), h = picture.Height();
  // In a picture 10 wide and 4 high, x 2 in the top row is at 3 * (3 * 10 + 2) = 96.
  return picture.Pixels()[3 * (static_cast<std::size_t>(h - 1 - yFromTop) * w + x)];
}

}  // namespace

DibImage SymbolPicture(const std::string& text, int moduleSize, int codingType) {
  int size = 0;
  const std::vector<std::uint8_t> matrix = EncodeMatrix(text, codingType, size);
  return MatrixPicture(matrix, size, moduleSize);
}

std::vector<DibImage> AppendPartPictures(const std::string& text, int parts, int moduleSize) {
  QrSymbolInfo info;
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  TextEncoding how;
  how.parts = parts;
  std::vector<QrEncodedSymbol> symbols;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (EncodeText(info, {bytes, text.size()}, how, symbols).code != QR_OK) qFatal("the parts cannot be encoded");
  std::vector<DibImage> pictures;
  for (const QrEncodedSymbol& symbol : symbols) pictures.push_back(MatrixPicture(symbol.matrix, symbol.size, moduleSize));
  return pictures;
}

DibImage AppendPartPicture(const std::string& text, int position, int total, std::uint8_t parity, int moduleSize) {
  QrSymbolInfo info;
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto prepared = PrepareText({bytes, text.size()}, nullptr, false);
  if (!prepared) qFatal("the part's text cannot be prepared");
  // The header is taken as given and not derived from the text, so a test can build parts that do
  // not belong together.
  const QrAppendFields header{position, total, parity};
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  int size = 0;
  if (QrEncodeMixed(info, prepared->Input(), QrMixedOptions{}, matrix, size, &header) != QR_OK)
    qFatal("the part cannot be encoded");
  matrix.resize(static_cast<std::size_t>(size) * size);
  return MatrixPicture(matrix, size, moduleSize);
}

// The picture must lie wholly inside the canvas, because the offsets are used without clipping.
// Both images are bottom-up: with a canvas 80 high, a picture 10 high and y 5, the picture's top
// row is stored row 9 and lands in stored row 74.
DibImage Paste(DibImage canvas, const DibImage& picture, int x, int y) {
  const int cw = canvas.Width(), ch = canvas.Height(), pw = picture.Width(), ph = picture.Height();
  for (int row = 0; row < ph; ++row) {
    const std::size_t from = 3 * static_cast<std::size_t>(ph - 1 - row) * pw;
    const std::size_t to = 3 * (static_cast<std::size_t>(ch - 1 - (y + row)) * cw + x);
    std::memcpy(canvas.Pixels().data() + to, picture.Pixels().data() + from, 3 * static_cast<std::size_t>(pw));
  }
  return canvas;
}

DibImage SymbolWithoutAlignment() {
  int size = 0;
  // 120 bytes are too many for version 6 at level M, which holds 106, and fit version 7, which
  // holds 122. The size is then 45, and (45 - 17) / 4 gives 7.
  std::vector<std::uint8_t> matrix = EncodeMatrix(std::string(120, 'A'), 4, size);
  const int version = (size - 17) / 4;
  if (version < 7) qFatal("the test symbol is smaller than version 7");
  std::vector<int> centres;
  // Centres are read from entry 1 up to the first negative entry or the end of the row.
  for (std::size_t i = 1; i < QrAlignmentTable[version].size() && QrAlignmentTable[version][i] >= 0; ++i) {
    centres.push_back(QrAlignmentTable[version][i]);
  }
  for (const int cy : centres) {
    for (const int cx : centres) {
      // Version 7 has centres 6, 22 and 38. At size 45 the pairs (6, 6), (6, 38) and (38, 6) fall
      // on the finder patterns, which must survive for the locator to find them; the other six are
      // cleared.
      const bool nearFinder = (cy < 10 && cx < 10) || (cy < 10 && cx > size - 10) || (cy > size - 10 && cx < 10);
      if (nearFinder) continue;
      // Clears the whole 5 by 5 pattern. The one centred on (22, 22) also lies in the block
      // inverted below, rows and columns 12 to 32, so it ends up all ones, which is still uniform
      // and shows no pattern.
      for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) matrix[static_cast<std::size_t>(y) * size + x] = 0;
    }
  }
  // A block of data inverted, far from the timing patterns: beyond
  // correction, so that no further attempt of the reader reads it either.
  for (int y = 12; y < size - 12; ++y)
    for (int x = 12; x < size - 12; ++x) matrix[static_cast<std::size_t>(y) * size + x] ^= 1;
  return MatrixPicture(matrix, size, 9);
}

DibImage DamagedSymbol() {
  int size = 0;
  std::vector<std::uint8_t> matrix = EncodeMatrix("damaged", 4, size);
  // The loops below rely on size 21: rows and columns 12 to 20 then hold only data and correction
  // modules, clear of the finder, timing and format areas. The 81 inverted modules touch at least
  // 11 codewords, while the symbol's 10 correction codewords can mend 5 at most.
  if (size != 21) qFatal("the damaged symbol is not version 1");
  for (int y = 12; y < 21; ++y)
    for (int x = 12; x < 21; ++x) matrix[static_cast<std::size_t>(y) * size + x] ^= 1;
  return MatrixPicture(matrix, size, 4);
}

DibImage PlainPicture(int width, int height, std::uint8_t grey) {
  DibImage picture;
  if (!CreateDibImage(picture, width, height)) qFatal("no memory for a test picture");
  std::memset(picture.Pixels().data(), grey, picture.Pixels().size());
  return picture;
}

QByteArray BmpBytes(const DibImage& picture) {
  std::vector<std::uint8_t> file;
  if (!WriteBmpBytes(picture, file)) qFatal("the test picture cannot be written");
  return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

QByteArray Bmp8Bytes(const DibImage& picture) {
  const int w = picture.Width(), h = picture.Height();
  // Rows of a BMP file are padded to a multiple of four bytes, so a width of 45 takes 48.
  const int stride = (w + 3) / 4 * 4;
  const std::uint32_t pixelOffset = 14 + 40 + 256 * 4;
  // Zero filling supplies the row padding and the header fields not set below, among them the
  // compression field, where 0 means uncompressed.
  QByteArray file(static_cast<qsizetype>(pixelOffset) + static_cast<qsizetype>(stride) * h, '\0');
  // memcpy is used because offsets such as 2 and 10 are not aligned for a 32-bit store. It keeps
  // the host's byte order, which is BMP's order on a little-endian machine.
  auto put16 = [&](int at, std::uint16_t v) { std::memcpy(file.data() + at, &v, 2); };
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, pixelOffset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  put16(26, 1);
  put16(28, 8);
  put32(34, static_cast<std::uint32_t>(stride * h));
  put32(46, 256);
  for (int i = 0; i < 256; ++i) {
    // Entry i is the grey (i, i, i), so a pixel's index equals its grey level; the fourth byte
    // stays 0.
    for (int c = 0; c < 3; ++c) file[54 + 4 * i + c] = static_cast<char>(i);
  }
  for (int row = 0; row < h; ++row) {  // bottom-up, as the picture
    for (int x = 0; x < w; ++x) {
      file[static_cast<qsizetype>(pixelOffset) + row * stride + x] =
          static_cast<char>(picture.Pixels()[3 * (static_cast<std::size_t>(row) * w + x)]);
    }
  }
  return file;
}

QByteArray QtPictureBytes(const DibImage& picture, const char* format) {
  const int w = picture.Width(), h = picture.Height();
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t grey = BlueAt(picture, x, y);
      image.setPixel(x, y, qRgb(grey, grey, grey));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The quality of 95 keeps JPEG losses small, but grey levels may still shift a little; PNG stays
  // exact.
  if (!image.save(&buffer, format, 95)) qFatal("Qt cannot write the test picture");
  return bytes;
}

std::vector<std::uint8_t> YuyvFrame(const DibImage& picture) {
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Two bytes per pixel: in a frame 4 wide, pixel (1, 1) has its luma at 2 * (4 + 1) = 10 and
      // a chroma byte at 11.
      const std::size_t at = 2 * (static_cast<std::size_t>(y) * w + x);
      frame[at] = BlueAt(picture, x, y);
      frame[at + 1] = 128;  // U or V: no colour
    }
  }
  return frame;
}

std::string DecodedFileText(const QString& path) {
  DibImage picture;
  if (!ReadPictureFile(QFile::encodeName(path).toStdString(), picture).Ok()) return "<error>";
  // Sized for the largest version, since the symbol's version is not known before decoding.
  std::vector<std::uint8_t> out(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText));
  std::int32_t length = static_cast<std::int32_t>(out.size());
  QrSymbolInfo info;
  if (QrDecodeImage(info, picture.Pixels().data(), picture.Width(), picture.Height(), kQrOutputText, out.data(),
                    length) != QR_OK) {
    return "<error>";
  }
  const auto segments = SplitSegmentStream(out);
  return segments ? SegmentText(*segments) : "<error>";
}

std::string DecodedImageText(const QImage& image) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/decoded-XXXXXX.png"));
  // The flush matters because the file is read back by name while this handle is still open. PNG
  // keeps the pixels exact, and the file is deleted when the function returns.
  if (!file.open() || !image.save(&file, "PNG") || !file.flush()) return "<error>";
  return DecodedFileText(file.fileName());
}

bool PictureFile(const QString& path, const DibImage& picture) {
  QFile file(path);
  const QByteArray bytes = BmpBytes(picture);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
