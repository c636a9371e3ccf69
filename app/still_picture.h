// SPDX-License-Identifier: Apache-2.0
// The still as the window shows it, read back from its file.
#pragma once

#include <QImage>
#include <QString>

// The picture of a BMP file, top-down; a null image when the file cannot be
// read. Read by the program's own reader, with qr2d's limits: Qt's reader
// refuses pictures above its allocation limit (about 33 megapixels) that
// qr2d and the decoder read.
QImage ReadStillPicture(const QString& path);
