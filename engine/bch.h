// SPDX-License-Identifier: Apache-2.0
// Format information (BCH(15,5)) and version information (BCH(18,6)): the
// codecs and the two readers of a module matrix. Bits travel as arrays of
// bytes holding 0 or 1, most significant bit first.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/result.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace bch_detail {
// Remainder of data * x^shift divided by the generator.
constexpr std::uint32_t Remainder(std::uint32_t data, int shift, std::uint32_t generator, int genDegree) {
  std::uint32_t r = data << shift;
  for (int bit = shift + genDegree; bit >= genDegree; --bit)
    if (r & (1u << bit)) r ^= generator << (bit - genDegree);
  return r;
}
constexpr std::array<std::uint16_t, 32> BuildFormatCodewords() {
  std::array<std::uint16_t, 32> t{};
  for (std::uint32_t d = 0; d < 32; ++d)
    t[d] = static_cast<std::uint16_t>((d << 10) | Remainder(d, 10, 0x537, 10));
  return t;
}
constexpr std::array<std::uint32_t, 41> BuildVersionCodewords() {
  std::array<std::uint32_t, 41> t{};
  for (std::uint32_t v = 7; v <= 40; ++v) t[v] = (v << 12) | Remainder(v, 12, 0x1F25, 12);
  return t;
}
}  // namespace bch_detail

// 101010000010010, bit 14 first.
inline constexpr std::array<std::uint8_t, 15> QrFormatMask = {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
// Unmasked format codewords by 5-bit data value (level indicator, mask).
inline constexpr std::array<std::uint16_t, 32> QrFormatCodewords = bch_detail::BuildFormatCodewords();
// Version codewords by version; entries 0..6 are zero.
inline constexpr std::array<std::uint32_t, 41> QrVersionCodewords = bch_detail::BuildVersionCodewords();
// The BCH(18,6) codeword of any 6-bit value, data bits first: the code of
// the version information, which rMQR's format information uses too.
constexpr std::uint32_t Bch18Codeword(std::uint32_t data) {
  return (data << 12) | bch_detail::Remainder(data, 12, 0x1F25, 12);
}

QrResult QrBchEncodeFormat(std::span<const std::uint8_t, 5> data, std::span<std::uint8_t, 15> out);
// Distance 0..3 to the codeword written to out, or QR_ERR_FORMAT_INFO.
QrResult QrBchDecodeFormat(std::span<const std::uint8_t, 15> received, std::span<std::uint8_t, 15> out);
QrResult QrBchEncodeVersion(std::span<const std::uint8_t, 6> data, std::span<std::uint8_t, 18> out);
// Distance 0..3 to the codeword written to out, or QR_ERR_VERSION_INFO.
QrResult QrBchDecodeVersion(std::span<const std::uint8_t, 18> received, std::span<std::uint8_t, 18> out);

// Positions (row, column) of the format and version information copies, in
// array order; shared by the reader here and the encoder's placement.
struct QrModulePos {
  int row;
  int col;
};
std::array<QrModulePos, 15> QrFormatPositions(int copy, int size);  // copy 1 or 2
// Version copy 1 (lower left) or 2 (upper right): position of codeword bit b.
QrModulePos QrVersionBitPosition(int copy, int size, int bit);

// Reads both format copies; sets info.ecLevel (indicator) and info.mask.
// When both copies decode to different words, the one at the smaller Hamming
// distance is taken; a tie, or no readable copy, is QR_ERR_TOO_MANY_ERRORS.
QrResult GetFormatInformation(QrSymbolInfo& info, std::span<const std::uint8_t> matrix);
// Confirms info.version against the two version copies (versions 7..40).
QrResult QrCheckVersionInfo(const QrSymbolInfo& info, std::span<const std::uint8_t> matrix);

}  // namespace qr2d::engine
