// SPDX-License-Identifier: Apache-2.0
// The four penalty rules of the automatic mask choice over a symbol packed
// one bit per module, by rows and by columns: word operations instead of a
// visit per module. Scores equal those of engine/penalty.h for 0/1 matrices.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/tables.h"

namespace qr2d::engine {

// One row or column: bit i is module i, 1 dark. Three words hold the widest
// symbol (177 modules).
struct QrModuleLine {
  std::array<std::uint64_t, 3> words{};

  bool Test(int i) const { return ((words[i >> 6] >> (i & 63)) & 1u) != 0; }
  void Set(int i) { words[i >> 6] |= std::uint64_t{1} << (i & 63); }
};

inline constexpr int kQrMaxSide = QrSymbolSize(kQrMaxVersion);

struct QrPackedSymbol {
  int size = 0;
  std::array<QrModuleLine, kQrMaxSide> rows{};
  std::array<QrModuleLine, kQrMaxSide> columns{};
};

// Row r of a size x size matrix (1 dark, anything else light).
QrModuleLine QrPackRow(int size, std::span<const std::uint8_t> modules, int r);
// All size rows of it into rows.
void QrPackRows(int size, std::span<const std::uint8_t> modules, std::span<QrModuleLine> rows);
// Fills packed.columns from packed.rows.
void QrPackColumns(QrPackedSymbol& packed);
// The size columns of the size rows (bits past size clear in both).
void QrPackColumns(int size, std::span<const QrModuleLine> rows, std::span<QrModuleLine> columns);

// Rule 2's marks as two bit planes: modules of an all-light 2 x 2 block
// (mark 1) and of an all-dark one (mark 2); a module is never in both. Rows
// 0 .. size - 1 are overwritten before use (for a symbol of up to 64 modules
// a side, only their first word, the only one read), so a caller can keep
// one across the mask trials instead of clearing it for each.
struct QrBlockMarks {
  std::array<QrModuleLine, kQrMaxSide> one, two;
};

// The sum of the four rules.
int QrPackedPenaltyTotal(const QrPackedSymbol& packed);
int QrPackedPenaltyTotal(const QrPackedSymbol& packed, QrBlockMarks& marks);
// The same over lines held by the caller, sized for the symbol: size rows
// and columns (bits past size clear), and rule 2's two mark planes of size
// lines each, overwritten. Once the sum is known to reach bound, the rest is
// left out and the value returned is bound or more: a mask that cannot beat
// the best so far is not scored to the end.
int QrPackedPenaltyTotal(int size, std::span<const QrModuleLine> rows, std::span<const QrModuleLine> columns,
                         std::span<QrModuleLine> marksOne, std::span<QrModuleLine> marksTwo, int bound);

}  // namespace qr2d::engine
