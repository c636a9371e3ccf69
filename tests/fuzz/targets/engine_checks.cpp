#include "targets/engine_checks.h"

#include <algorithm>
#include <array>

bool FuzzIsResultCode(QrResult rc) {
  static constexpr std::array kCodes = {
      QR_OK,           QR_ERR_MEMORY,      QR_ERR_DIVIDE_BY_ZERO, QR_ERR_SINGULAR,    QR_ERR_UNDEFINED,
      QR_ERR_TOO_MANY_ERRORS, QR_ERR_VERSION_INFO, QR_ERR_FORMAT_INFO, QR_ERR_CODED_DATA, QR_ERR_UNSUPPORTED,
      QR_ERR_NO_DATA,  QR_ERR_CAPACITY,    QR_ERR_END_OF_DATA,    QR_ERR_FINDER,      QR_ERR_TIMING,
      QR_ERR_ALIGNMENT, QR_ERR_MATRIX_SIZE, QR_ERR_FIT,
  };
  return std::find(kCodes.begin(), kCodes.end(), rc) != kCodes.end();
}
