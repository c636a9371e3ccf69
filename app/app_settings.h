// SPDX-License-Identifier: Apache-2.0
// What the program remembers between runs, in QSettings under the
// application's name: the window's geometry, the camera, the encoder's
// level, mask, block size and coding type, and the folder of the last file chosen.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace settings_key {
inline constexpr char kCamera[] = "camera";
inline constexpr char kGeometry[] = "geometry";
inline constexpr char kLevel[] = "level";
inline constexpr char kMask[] = "mask";
inline constexpr char kBlockSize[] = "blockSize";
inline constexpr char kCodingType[] = "codingType";
inline constexpr char kLastFolder[] = "lastFolder";
}  // namespace settings_key

// The program's settings, or null when its settings file is not a plain
// file (a FIFO or a device there would block the start): then the defaults
// hold and nothing is written.
std::unique_ptr<QSettings> OpenSettings();

// A stored index, or fallback when it is missing or out of range.
int StoredIndex(const QSettings& settings, const char* key, int count, int fallback);

QString LastFolder();
void RememberFolder(const QString& filePath);
