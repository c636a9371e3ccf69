// SPDX-License-Identifier: Apache-2.0
#include "engine/bch.h"

#include <bit>

namespace qr2d::engine {

namespace {

// Encodes and decodes the format and version information, and reads both copies of each from a
// module matrix. The decoders compare the received word with the codewords of a table and accept
// one at most three bits away. Codewords of either code differ in at least seven bits, so no
// second one can be that near and the first hit is final. The matrix readers collect the modules
// of each copy, decode the copies separately and then settle on one result.
template <std::size_t N>
std::uint32_t Assemble(std::span<const std::uint8_t, N> bits) {
  std::uint32_t v = 0;
  // Each element must be 0 or 1, as a larger byte would overlap bits already placed. The elements
  // 1, 0, 1 give 5.
  for (std::uint8_t b : bits) v = (v << 1) | b;
  return v;
}

template <std::size_t N>
void Spread(std::uint32_t value, std::span<std::uint8_t, N> out) {
  // Element 0 receives the top bit: with N = 5, the value 6 becomes 0, 0, 1, 1, 0.
  for (std::size_t i = 0; i < N; ++i) out[i] = (value >> (N - 1 - i)) & 1u;
}

// Elements 10..14: codeword bits 4..0.
template <std::size_t N>
bool SameLastFive(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b) {
  // For the 18-element version words these are elements 13..17.
  for (std::size_t i = N - 5; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

QrResult QrBchEncodeFormat(std::span<const std::uint8_t, 5> data, std::span<std::uint8_t, 15> out) {
  const std::uint32_t v = Assemble(data);
  // Five bits reach 31 at most, so a larger value means an element was not 0 or 1. It must not
  // index the 32-entry table.
  if (v > 31) return QR_ERR_UNDEFINED;
  Spread(QrFormatCodewords[v], out);
  return QR_OK;
}

QrResult QrBchDecodeFormat(std::span<const std::uint8_t, 15> received, std::span<std::uint8_t, 15> out) {
  const std::uint32_t word = Assemble(received);
  for (std::uint32_t d = 0; d < 32; ++d) {
    const int distance = std::popcount(word ^ QrFormatCodewords[d]);
    if (distance <= 3) {
      Spread(QrFormatCodewords[d], out);
      // The distance is also the success code, so callers test for >= 0: a result of 2 means that
      // two bits were corrected.
      return distance;
    }
  }
  return QR_ERR_FORMAT_INFO;
}

QrResult QrBchEncodeVersion(std::span<const std::uint8_t, 6> data, std::span<std::uint8_t, 18> out) {
  const std::uint32_t v = Assemble(data);
  if (v < 7 || v > 40) return QR_ERR_UNDEFINED;
  Spread(QrVersionCodewords[v], out);
  return QR_OK;
}

QrResult QrBchDecodeVersion(std::span<const std::uint8_t, 18> received, std::span<std::uint8_t, 18> out) {
  const std::uint32_t word = Assemble(received);
  // Starting at 7 passes over the zero entries, which would otherwise match any word with three or
  // fewer bits set.
  for (std::uint32_t v = 7; v <= 40; ++v) {
    const int distance = std::popcount(word ^ QrVersionCodewords[v]);
    if (distance <= 3) {
      Spread(QrVersionCodewords[v], out);
      return distance;
    }
  }
  return QR_ERR_VERSION_INFO;
}

// Copy 1 bends round the upper left finder pattern and skips row 6 and column 6, where the timing
// patterns run. Copy 2 has seven modules at the lower left and eight at the upper right.
std::array<QrModulePos, 15> QrFormatPositions(int copy, int size) {
  const int n = size;
  if (copy == 1)
    return {{{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
             {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}}};
  return {{{n - 1, 8}, {n - 2, 8}, {n - 3, 8}, {n - 4, 8}, {n - 5, 8}, {n - 6, 8}, {n - 7, 8},
           {8, n - 8}, {8, n - 7}, {8, n - 6}, {8, n - 5}, {8, n - 4}, {8, n - 3}, {8, n - 2}, {8, n - 1}}};
}

QrModulePos QrVersionBitPosition(int copy, int size, int bit) {
  // The bits fill a 6 x 3 block, three to each step of far. In version 7, size 45, bit 5 has near
  // 36 and far 1: row 36, column 1 in copy 1, and the transposed place in copy 2.
  const int near = size - 11 + bit % 3;
  const int far = bit / 3;
  return copy == 1 ? QrModulePos{near, far} : QrModulePos{far, near};
}

QrResult GetFormatInformation(QrSymbolInfo& info, std::span<const std::uint8_t> matrix) {
  const int n = QrSymbolSize(info.version);
  std::array<std::uint8_t, 15> copy[2];
  for (int c = 0; c < 2; ++c) {
    const auto pos = QrFormatPositions(c + 1, n);
    // The symbol stores the format bits masked, while the codeword table is unmasked, so the mask
    // must come off before decoding.
    for (int i = 0; i < 15; ++i) copy[c][i] = matrix[pos[i].row * n + pos[i].col] ^ QrFormatMask[i];
  }
  std::array<std::uint8_t, 15> decoded[2];
  const QrResult d1 = QrBchDecodeFormat(copy[0], decoded[0]);
  const QrResult d2 = QrBchDecodeFormat(copy[1], decoded[1]);

  // Two readable copies that disagree: the one nearer its codeword, as
  // ISO/IEC 18004 reads them; at equal distances neither is trusted.
  const std::array<std::uint8_t, 15>* chosen = nullptr;
  if (d1 >= 0 && d2 >= 0) {
    if (decoded[0] == decoded[1] || d1 < d2)
      chosen = &decoded[0];
    else if (d2 < d1)
      chosen = &decoded[1];
  } else if (d1 >= 0) {
    chosen = &decoded[0];
  } else if (d2 >= 0) {
    chosen = &decoded[1];
  }
  if (chosen == nullptr) {
    QrReportError(QR_ERR_TOO_MANY_ERRORS, "GetFormatInformation >> BCH(15,5)");
    return QR_ERR_TOO_MANY_ERRORS;
  }
  const auto& c = *chosen;
  // The data bits lead the codeword: two for the level indicator, then three for the mask. The
  // elements 0, 1, 1, 0, 1 give ecLevel 1 and mask 5. The indicator is not a level index and must
  // go through QrEcIndicatorMap before it selects a layout.
  info.ecLevel = 2 * c[0] + c[1];
  info.mask = 4 * c[2] + 2 * c[3] + c[4];
  return QR_OK;
}

QrResult QrCheckVersionInfo(const QrSymbolInfo& info, std::span<const std::uint8_t> matrix) {
  const int n = QrSymbolSize(info.version);
  std::array<std::uint8_t, 18> copy[2];
  for (int c = 0; c < 2; ++c)
    for (int b = 0; b < 18; ++b) {
      const QrModulePos p = QrVersionBitPosition(c + 1, n, b);
      // Bit positions count from the least significant bit, but the arrays start with the most
      // significant, hence 17 - b.
      copy[c][17 - b] = matrix[p.row * n + p.col];
    }
  std::array<std::uint8_t, 18> decoded[2];
  const QrResult d1 = QrBchDecodeVersion(copy[0], decoded[0]);
  const QrResult d2 = QrBchDecodeVersion(copy[1], decoded[1]);

  const std::array<std::uint8_t, 18>* chosen = nullptr;
  if (d1 >= 0 && d2 >= 0) {
    // Unlike the format copies, version copies that differ here are not settled by distance: the
    // read fails.
    if (!SameLastFive(decoded[0], decoded[1])) return QR_ERR_TOO_MANY_ERRORS;
    chosen = &decoded[0];
  } else if (d1 >= 0) {
    chosen = &decoded[0];
  } else if (d2 >= 0) {
    chosen = &decoded[1];
  } else {
    return QR_ERR_TOO_MANY_ERRORS;
  }
  int version = 0;
  for (int i = 0; i < 6; ++i) version = (version << 1) | (*chosen)[i];
  // The version came from the matrix size, so the decoded one only confirms it; a 45-module matrix
  // whose chosen copy says 8 is refused.
  return version == info.version ? QR_OK : QR_ERR_TOO_MANY_ERRORS;
}

}  // namespace qr2d::engine
