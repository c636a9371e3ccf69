#include "text/result_text.h"

#include <array>
#include <cstdio>

namespace qr2d::engine {

namespace {

struct ResultMessage {
  QrResult code;
  const char* message;
};

constexpr std::array<ResultMessage, 13> kResultMessages = {{
    {QR_ERR_MEMORY, "Memory alloc"},
    {QR_ERR_DIVIDE_BY_ZERO, "Divided by zero"},
    {QR_ERR_SINGULAR, "Singularity occurs"},
    {QR_ERR_UNDEFINED, "No definition"},
    {QR_ERR_TOO_MANY_ERRORS, "Too many errors"},
    {QR_ERR_VERSION_INFO, "Too many errors in version information"},
    {QR_ERR_FORMAT_INFO, "Too many errors in format information"},
    {QR_ERR_CODED_DATA, "Too many errors in coded data"},
    {QR_ERR_UNSUPPORTED, "Don't support"},
    {QR_ERR_NO_DATA, "No data"},
    {QR_ERR_FINDER, "Can't find the 3 finder pattern point"},
    {QR_ERR_TIMING, "Error timing pattern locate"},
    {QR_ERR_ALIGNMENT, "Error Align Pattern locate"},
}};

}  // namespace

const char* QrResultMessage(QrResult code) {
  for (const ResultMessage& m : kResultMessages)
    if (m.code == code) return m.message;
  return "";
}

std::string QrResultText(QrResult code) {
  char head[32];
  std::snprintf(head, sizeof head, "Error occur, <%x> ", static_cast<unsigned>(code));
  return std::string(head) + QrResultMessage(code);
}

}  // namespace qr2d::engine
