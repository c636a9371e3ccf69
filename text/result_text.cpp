// SPDX-License-Identifier: Apache-2.0
#include "text/result_text.h"

#include <array>
#include <cstdio>

namespace qr2d::engine {

namespace {

struct ResultMessage {
  QrResult code;
  // A string literal, valid for the whole run; callers get this pointer and must not free it.
  const char* message;
};

// Said to a person holding a picture or a text: what went wrong, in the
// words of what they see, not of the stage of the engine that stopped.
constexpr std::array<ResultMessage, 17> kResultMessages = {{
    {QR_ERR_MEMORY, "There was not enough memory to finish"},
    {QR_ERR_DIVIDE_BY_ZERO, "The QR code in the picture is too distorted to read"},
    {QR_ERR_SINGULAR, "The QR code in the picture is too distorted to read"},
    {QR_ERR_UNDEFINED, "The QR code could not be read"},
    {QR_ERR_TOO_MANY_ERRORS, "The QR code is too damaged to read"},
    {QR_ERR_VERSION_INFO, "The QR code's size marks are too damaged to read"},
    {QR_ERR_FORMAT_INFO, "The QR code's format marks are too damaged to read"},
    {QR_ERR_CODED_DATA, "The QR code's data is too damaged to read"},
    {QR_ERR_UNSUPPORTED, "The QR code uses a feature this program does not read"},
    {QR_ERR_NO_DATA, "The QR code holds no data"},
    {QR_ERR_CAPACITY, "The text does not fit in one symbol"},
    {QR_ERR_END_OF_DATA, "The QR code's data ends too early"},
    {QR_ERR_FINDER, "No QR code found in the picture"},
    {QR_ERR_TIMING, "A QR code was found but is too blurred to read"},
    {QR_ERR_ALIGNMENT, "A QR code was found but is too bent or tilted to read"},
    {QR_ERR_MATRIX_SIZE, "The grid of modules is not the size of any symbol"},
    {QR_ERR_FIT, "A QR code was found but is too bent or tilted to read"},
}};

}  // namespace

const char* QrResultMessage(QrResult code) {
  // QR_OK has no row in the table and would otherwise get the general failure sentence at the end.
  if (code == QR_OK) return "";
  // The first row with the code wins, so each code needs only one row; the order of the rows does
  // not matter otherwise.
  for (const ResultMessage& m : kResultMessages)
    if (m.code == code) return m.message;
  return "The QR code could not be read";
}

const char* QrEncodeResultMessage(QrResult code) {
  // Only the capacity and memory sentences also suit writing a symbol. Most of the table speaks of
  // a code being read, so the remaining codes get wording about the text here.
  switch (code) {
    case QR_OK: return "";
    case QR_ERR_CAPACITY:
    case QR_ERR_MEMORY: return QrResultMessage(code);
    case QR_ERR_UNSUPPORTED: return "The text holds characters the chosen coding type cannot hold";
    default: return "The text could not be made into a symbol";
  }
}

std::string QrResultCode(QrResult code) {
  char hex[16];
  // The cast supplies the unsigned value that %x expects, and the padding keeps eight digits:
  // 0x1001 is written 0x00001001. With "0x" and the terminator that is 11 chars.
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(code));
  return hex;
}

std::string QrResultText(QrResult code) {
  // The sentence comes from the reading table, not from QrEncodeResultMessage.
  return std::string(QrResultMessage(code)) + " (code " + QrResultCode(code) + ")";
}

}  // namespace qr2d::engine
