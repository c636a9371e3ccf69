// SPDX-License-Identifier: Apache-2.0
#include "targets/engine_checks.h"

#include <algorithm>
#include <array>

#include "targets/fuzz_check.h"

// Judges the outcome of a picture decode: the code is looked up in a fixed list first, then info
// and the output are held to what that code promises. A broken promise aborts through FuzzCheck,
// so a false return only means that the picture gave no symbol. A result code added to the engine
// must join the list, or the targets abort on it.
bool FuzzIsResultCode(QrResult rc) {
  static constexpr std::array kCodes = {
      QR_OK,           QR_ERR_MEMORY,      QR_ERR_DIVIDE_BY_ZERO, QR_ERR_SINGULAR,    QR_ERR_UNDEFINED,
      QR_ERR_TOO_MANY_ERRORS, QR_ERR_VERSION_INFO, QR_ERR_FORMAT_INFO, QR_ERR_CODED_DATA, QR_ERR_UNSUPPORTED,
      QR_ERR_NO_DATA,  QR_ERR_CAPACITY,    QR_ERR_END_OF_DATA,    QR_ERR_FINDER,      QR_ERR_TIMING,
      QR_ERR_ALIGNMENT, QR_ERR_MATRIX_SIZE, QR_ERR_FIT,
  };
  return std::find(kCodes.begin(), kCodes.end(), rc) != kCodes.end();
}

bool FuzzCheckPictureRead(QrResult rc, const QrSymbolInfo& info, std::int32_t kind, std::span<const std::uint8_t> out,
                          std::int32_t outLength) {
  FuzzCheck(FuzzIsResultCode(rc));
  // The caller must have filled info with the sentinel beforehand; after other failures info is
  // not examined.
  if (rc == QR_ERR_FINDER || rc == QR_ERR_ALIGNMENT) {
    FuzzCheck(info.version == kFuzzSentinel && info.ecLevel == kFuzzSentinel && info.mask == kFuzzSentinel &&
              info.correctedCount == kFuzzSentinel);
  }
  if (rc != QR_OK) return false;
  FuzzCheck(info.version >= kQrMinVersion && info.version <= kQrMaxVersion);
  FuzzCheck(info.ecLevel >= 0 && info.ecLevel <= 3 && info.mask >= 0 && info.mask <= 7);
  FuzzCheck(info.correctedCount >= 0);
  if (kind == kQrOutputText) {
    FuzzCheck(outLength > 0 && FuzzStreamWellFormed(out, static_cast<std::size_t>(outLength)));
  } else {
    FuzzCheck(outLength == static_cast<std::int32_t>(out.size()));
  }
  return true;
}
