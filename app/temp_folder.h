// SPDX-License-Identifier: Apache-2.0
// Where the program's temporary files go.
#pragma once

#include <QString>

// The user's runtime folder (private to the user) when there is one, else
// the system's temporary folder: never the working directory.
QString TempFolder();

class QTemporaryFile;
namespace qr2d::engine {
struct DibImage;
}

// picture as a BMP file in file, made afresh in TempFolder() and readable
// by the user alone; false when it cannot be written.
bool WriteTempPicture(const qr2d::engine::DibImage& picture, QTemporaryFile& file);
