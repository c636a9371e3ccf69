// SPDX-License-Identifier: Apache-2.0
#include "engine/family.h"

#include "engine/micro_tables.h"
#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "engine/tables.h"

namespace qr2d::engine {

const char* QrFamilyName(QrFamily family) {
  switch (family) {
    case QrFamily::kQr: return "QRCode";
    case QrFamily::kMicro: return "MicroQRCode";
    case QrFamily::kRmqr: return "rMQRCode";
  }
  // Reached only by a value outside the three enumerators, since each of those returns from its
  // own case.
  return "unknown";
}

std::string QrVersionName(QrFamily family, int version) {
  switch (family) {
    case QrFamily::kQr:
      if (version >= kQrMinVersion && version <= kQrMaxVersion) return std::to_string(version);
      break;
    case QrFamily::kMicro:
      if (version >= kMicroMinVersion && version <= kMicroMaxVersion) return "M" + std::to_string(version);
      break;
    case QrFamily::kRmqr:
      // Numbers count from 1 but RmqrSizeName takes an index from 0, so number 1 asks for index 0.
      if (version >= 1 && version <= kRmqrSizeCount) return RmqrSizeName(version - 1);
      break;
  }
  // A number out of its kind's range breaks out of the switch to this empty string.
  return {};
}

}  // namespace qr2d::engine
