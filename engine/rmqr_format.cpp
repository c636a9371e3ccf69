// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_format.h"

#include <bit>

namespace qr2d::engine {

namespace {

// Writes the format word into both ends of a symbol and recovers it from a matrix that may have
// damaged modules. Writer and reader share RmqrFormatPosition, so a change there moves both
// together. Reading decodes each side on its own, discards a copy that contradicts the matrix's
// dimensions, and then settles between what is left.
constexpr int kFormatBits = 18;
// (8 - 1) / 2 = 3: a word 3 bits from one codeword is at least 5 from every other.
constexpr int kMaxDistance = 3;  // BCH(18,6) has distance 8

std::uint32_t ReadWord(std::span<const std::uint8_t> matrix, int height, int width, int side) {
  std::uint32_t word = 0;
  for (int bit = 0; bit < kFormatBits; ++bit) {
    const QrModulePos p = RmqrFormatPosition(side, height, width, bit);
    word |= static_cast<std::uint32_t>(matrix[p.row * width + p.col] & 1u) << bit;
  }
  return word;
}

}  // namespace

// Finder side, bit 7: row 1 + 2 = 3, column 8 + 1 = 9. On the sub-finder side of R7x43, bit 0 is
// at row 1, column 35, and bits 15 to 17 at row 1, columns 38 to 40.
QrModulePos RmqrFormatPosition(int side, int height, int width, int bit) {
  if (side == kRmqrFinderSide) {
    if (bit < 15) return {1 + bit % 5, 8 + bit / 5};
    return {1 + (bit - 15), 11};
  }
  if (bit < 15) return {height - 6 + bit % 5, width - 8 + bit / 5};
  return {height - 6, width - 5 + (bit - 15)};
}

void RmqrPlaceFormatInfo(const RmqrFormat& format, std::span<std::uint8_t> modules) {
  const RmqrSize size = RmqrSizes[format.sizeIndex];
  for (const int side : {kRmqrFinderSide, kRmqrSubFinderSide}) {
    const std::uint32_t word = RmqrFormatWord(format, side);
    for (int bit = 0; bit < kFormatBits; ++bit) {
      const QrModulePos p = RmqrFormatPosition(side, size.height, size.width, bit);
      modules[p.row * size.width + p.col] = static_cast<std::uint8_t>((word >> bit) & 1u);
    }
  }
}

QrResult RmqrDecodeFormatWord(std::uint32_t word, int side, RmqrFormat& format) {
  for (int level : {kRmqrLevelM, kRmqrLevelH})
    for (int index = 0; index < kRmqrSizeCount; ++index) {
      // The candidate word carries the side's mask, so the word read is compared as it stands,
      // without unmasking.
      const RmqrFormat candidate{level, index};
      const int distance = std::popcount(word ^ RmqrFormatWord(candidate, side));
      // Codewords lie 8 or more apart: at most one is this near.
      if (distance <= kMaxDistance) {
        format = candidate;
        return distance;
      }
    }
  return QR_ERR_FORMAT_INFO;
}

QrResult RmqrReadFormatInfo(std::span<const std::uint8_t> matrix, int height, int width, RmqrFormat& format) {
  const int expected = RmqrSizeIndex(height, width);
  if (expected < 0 || matrix.size() < static_cast<std::size_t>(height) * width) {
    QrReportError(QR_ERR_MATRIX_SIZE, "RmqrReadFormatInfo >> symbol size");
    return QR_ERR_MATRIX_SIZE;
  }
  RmqrFormat found[2];
  QrResult distance[2];
  for (const int side : {kRmqrFinderSide, kRmqrSubFinderSide}) {
    distance[side] = RmqrDecodeFormatWord(ReadWord(matrix, height, width, side), side, found[side]);
    // The dimensions are already known, so a copy naming another size counts as misread, however
    // small its distance.
    if (distance[side] >= 0 && found[side].sizeIndex != expected) distance[side] = QR_ERR_FORMAT_INFO;
  }
  const bool first = distance[0] >= 0, second = distance[1] >= 0;
  const RmqrFormat* chosen = nullptr;
  if (first && second) {
    // Both sizes equal the expected one by now, so only the level can differ. Distances 1 and 3
    // pick the first copy; 2 and 2 pick neither and end in the error below.
    if (found[0].level == found[1].level || distance[0] < distance[1])
      chosen = &found[0];
    else if (distance[1] < distance[0])
      chosen = &found[1];
  } else if (first) {
    chosen = &found[0];
  } else if (second) {
    chosen = &found[1];
  }
  if (chosen == nullptr) {
    QrReportError(QR_ERR_TOO_MANY_ERRORS, "RmqrReadFormatInfo >> BCH(18,6)");
    return QR_ERR_TOO_MANY_ERRORS;
  }
  format = *chosen;
  return QR_OK;
}

}  // namespace qr2d::engine
