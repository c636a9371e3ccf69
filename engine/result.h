// SPDX-License-Identifier: Apache-2.0
// Result codes of the symbol engine and its single error-report hook.
#pragma once

#include <cstdint>

namespace qr2d::engine {

using QrResult = std::int32_t;

namespace qr_detail {
constexpr QrResult Code(std::uint32_t bits) { return static_cast<QrResult>(bits); }
}  // namespace qr_detail

inline constexpr QrResult QR_OK = 0;
inline constexpr QrResult QR_ERR_MEMORY = qr_detail::Code(0x80000001u);
inline constexpr QrResult QR_ERR_DIVIDE_BY_ZERO = qr_detail::Code(0x80000002u);
inline constexpr QrResult QR_ERR_SINGULAR = qr_detail::Code(0x80000003u);
inline constexpr QrResult QR_ERR_UNDEFINED = qr_detail::Code(0x80000004u);
inline constexpr QrResult QR_ERR_TOO_MANY_ERRORS = qr_detail::Code(0x80000005u);
inline constexpr QrResult QR_ERR_VERSION_INFO = qr_detail::Code(0x80000006u);
inline constexpr QrResult QR_ERR_FORMAT_INFO = qr_detail::Code(0x80000007u);
inline constexpr QrResult QR_ERR_CODED_DATA = qr_detail::Code(0x80000008u);
// 0x80000009 is deliberately unused.
inline constexpr QrResult QR_ERR_UNSUPPORTED = qr_detail::Code(0x8000000Au);
inline constexpr QrResult QR_ERR_NO_DATA = qr_detail::Code(0x8000000Bu);
inline constexpr QrResult QR_ERR_CAPACITY = qr_detail::Code(0x8000000Cu);
inline constexpr QrResult QR_ERR_END_OF_DATA = qr_detail::Code(0x8000000Du);
inline constexpr QrResult QR_ERR_FINDER = qr_detail::Code(0x80001001u);
inline constexpr QrResult QR_ERR_TIMING = qr_detail::Code(0x80001002u);
inline constexpr QrResult QR_ERR_ALIGNMENT = qr_detail::Code(0x80001003u);
inline constexpr QrResult QR_ERR_MATRIX_SIZE = qr_detail::Code(0x80001004u);
inline constexpr QrResult QR_ERR_FIT = qr_detail::Code(0x80001005u);

// The engine calls this at every failure point with the code it is about to
// return and a fixed text naming the stage and item. It does nothing unless a
// tracer is installed; it can never change a result.
void QrReportError(QrResult code, const char* text);

// Installs a tracer for the calling thread (nullptr removes it) and returns
// the previous one. Per thread, so concurrent decodes do not share it.
using QrErrorTracer = void (*)(QrResult code, const char* text);
QrErrorTracer QrSetErrorTracer(QrErrorTracer tracer);

}  // namespace qr2d::engine
