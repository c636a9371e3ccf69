// SPDX-License-Identifier: Apache-2.0
// Pictures for the decode-side tests, made from our own encoder and the
// image layer's writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "image/dib_image.h"

using namespace qr2d::engine;

// The symbol of text as the encoder dialog would save it: byte mode (or the
// coding type given), level M, moduleSize pixels a module, white margin.
DibImage SymbolPicture(const std::string& text, int moduleSize = 4, int codingType = 4);
// The symbols of text split over `parts` structured-append symbols by the
// mixed-segment encoder, in order.
std::vector<DibImage> AppendPartPictures(const std::string& text, int parts, int moduleSize = 4);
// One structured-append symbol holding text with the header given, whatever
// the parity of the message it claims to be part of.
DibImage AppendPartPicture(const std::string& text, int position, int total, std::uint8_t parity, int moduleSize = 4);
// picture pasted onto canvas with its top-left corner at (x, y) from the top.
DibImage Paste(DibImage canvas, const DibImage& picture, int x, int y);
// A version-7 symbol whose alignment patterns are painted over: the locator
// finds its finder patterns but not its alignment patterns. Its data is
// beyond correction too, so the reader's further attempts fail as well and
// the first pass's failure is the one reported.
DibImage SymbolWithoutAlignment();
// A version-1 symbol with a corner of its data region inverted, beyond what
// error correction can mend.
DibImage DamagedSymbol();
// One grey level all over.
DibImage PlainPicture(int width, int height, std::uint8_t grey);

QByteArray BmpBytes(const DibImage& picture);
// The picture as an 8-bit BMP file with a grey colour table (from its blue).
QByteArray Bmp8Bytes(const DibImage& picture);
// Encoded by Qt's writers: "JPG", "PNG".
QByteArray QtPictureBytes(const DibImage& picture, const char* format);
// A raw packed 4:2:2 frame (Y0 U Y1 V, top-down) of the picture's size whose
// luma is the picture's blue.
std::vector<std::uint8_t> YuyvFrame(const DibImage& picture);

// The text of the symbol in a picture file, or "<error>" when none is read.
std::string DecodedFileText(const QString& path);
// The same for a picture on the screen.
std::string DecodedImageText(const QImage& image);
// Writes picture as a 24-bit BMP file.
bool PictureFile(const QString& path, const DibImage& picture);
