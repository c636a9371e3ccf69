// SPDX-License-Identifier: Apache-2.0
#include "app/still_picture.h"

#include <QFile>

#include "image/dib_image.h"
#include "image/picture_file.h"

QImage ReadStillPicture(const QString& path) {
  qr2d::engine::DibImage still;
  if (!qr2d::engine::ReadPictureFile(QFile::encodeName(path).toStdString(), still).Ok()) return {};
  const std::span<const std::uint8_t> rows = still.Pixels();
  // Bottom-up rows of blue, green, red; the copy turned top-down.
  return QImage(rows.data(), still.Width(), still.Height(), 3 * still.Width(), QImage::Format_BGR888).mirrored(false, true);
}
