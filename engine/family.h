// SPDX-License-Identifier: Apache-2.0
// The kinds of symbol of the QR family, and their names as the outputs give
// them.
#pragma once

#include <cstdint>
#include <string>

namespace qr2d::engine {

enum class QrFamily : std::uint8_t { kQr, kMicro, kRmqr };

// "QRCode", "MicroQRCode", "rMQRCode".
const char* QrFamilyName(QrFamily family);

// "7", "M3", "R13x77" (rMQR by its size's number 1..32); empty for a number
// the kind lacks.
std::string QrVersionName(QrFamily family, int version);

}  // namespace qr2d::engine
