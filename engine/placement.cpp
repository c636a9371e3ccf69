// SPDX-License-Identifier: Apache-2.0
#include "engine/placement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/bch.h"
#include "engine/layout.h"
#include "engine/mask_condition.h"
#include "engine/penalty_packed.h"

namespace qr2d::engine {

namespace {

constexpr std::int32_t kMaskAuto = 8;

// The 7 x 7 finder image with its one-module light separator, placed so that
// the finder's top-left module is at (top, left); separator cells outside
// the symbol are skipped.
void PlaceFinder(int size, std::span<std::uint8_t> modules, int top, int left) {
  for (int dr = -1; dr <= 7; ++dr)
    for (int dc = -1; dc <= 7; ++dc) {
      const int r = top + dr;
      const int c = left + dc;
      if (r < 0 || r >= size || c < 0 || c >= size) continue;
      const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));  // 0 centre .. 3 outer ring, 4 separator
      modules[r * size + c] = (ring == 2 || ring == 4) ? 0 : 1;
    }
}

// The 5 x 5 alignment image centred on (row, col).
void PlaceAlignment(int size, std::span<std::uint8_t> modules, int row, int col) {
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc)
      modules[(row + dr) * size + col + dc] = std::max(std::abs(dr), std::abs(dc)) == 1 ? 0 : 1;
}

// Every mask repeats after 12 rows and after 6 columns (its periods are 2,
// 3, 4 and 6 rows, 2, 3 and 6 columns): a 12 x 6 tile, bit c of row k set
// where the mask flips module (k, c), repeats over the symbol.
constexpr int kMaskRowPeriod = 12;
constexpr int kMaskColumnPeriod = 6;
using MaskPattern = std::array<QrModuleLine, kMaskRowPeriod>;

// The 64 bits from index `first` on of a sequence repeating `tile` (period
// bits, bit t = index t), as one word.
constexpr std::uint64_t RepeatTile(std::uint64_t tile, int period, int first) {
  std::uint64_t bits = 0;
  for (int t = 0; t < 64; ++t) bits |= ((tile >> ((first + t) % period)) & 1u) << t;
  return bits;
}

// Words w = 0..2 of every mask's row k (bits over columns) and column c
// (bits over rows), unlimited by the symbol's size.
struct MaskWords {
  std::array<std::array<std::array<std::uint64_t, 3>, kMaskRowPeriod>, 8> rows{};
  std::array<std::array<std::array<std::uint64_t, 3>, kMaskColumnPeriod>, 8> columns{};
};

constexpr MaskWords BuildMaskWords() {
  MaskWords words;
  for (int m = 0; m < 8; ++m) {
    for (int k = 0; k < kMaskRowPeriod; ++k) {
      std::uint64_t tile = 0;
      for (int c = 0; c < kMaskColumnPeriod; ++c) tile |= std::uint64_t{QrMaskFlips(m, k, c)} << c;
      for (int w = 0; w < 3; ++w) words.rows[m][k][w] = RepeatTile(tile, kMaskColumnPeriod, 64 * w);
    }
    for (int c = 0; c < kMaskColumnPeriod; ++c) {
      std::uint64_t tile = 0;
      for (int k = 0; k < kMaskRowPeriod; ++k) tile |= std::uint64_t{QrMaskFlips(m, k, c)} << k;
      for (int w = 0; w < 3; ++w) words.columns[m][c][w] = RepeatTile(tile, kMaskRowPeriod, 64 * w);
    }
  }
  return words;
}

constexpr MaskWords kMaskWords = BuildMaskWords();

// Bits 0 .. n - 1 of word w of a line.
std::uint64_t InsideWord(int n, int w) {
  const int left = n - 64 * w;
  return left >= 64 ? ~std::uint64_t{0} : left <= 0 ? 0 : (std::uint64_t{1} << left) - 1;
}

// Bit c of line k: the mask flips module (k, c).
MaskPattern MaskRows(int mask, int size) {
  MaskPattern pattern{};
  for (int k = 0; k < kMaskRowPeriod; ++k)
    for (int w = 0; w < 3; ++w) pattern[k].words[w] = kMaskWords.rows[mask][k][w] & InsideWord(size, w);
  return pattern;
}

// Applies mask to every data module: the twelve rows of flips spelt out a
// byte per module once, then every row of the symbol without a branch.
void ApplyMask(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t> map, int mask) {
  const MaskPattern pattern = MaskRows(mask, size);
  std::array<std::array<std::uint8_t, kQrMaxSide>, kMaskRowPeriod> flips;
  for (int k = 0; k < kMaskRowPeriod; ++k)
    for (int j = 0; j < size; ++j) flips[k][j] = pattern[k].Test(j) ? 1 : 0;
  for (int i = 0; i < size; ++i) {
    const std::uint8_t* const flip = flips[i % kMaskRowPeriod].data();
    const std::uint8_t* const data = map.data() + static_cast<std::size_t>(i) * size;
    std::uint8_t* const row = modules.data() + static_cast<std::size_t>(i) * size;
    for (int j = 0; j < size; ++j) row[j] ^= static_cast<std::uint8_t>(flip[j] & (data[j] == 1 ? 1 : 0));
  }
}

// The 30 modules of both copies of the format information and the bit each
// carries (0 the most significant).
struct FormatCell {
  int row, col, bit;
};
using FormatCells = std::array<FormatCell, 30>;

FormatCells FormatCellsOf(int size) {
  FormatCells cells{};
  int n = 0;
  // Round the top-left finder, skipping the timing row and column.
  for (int i = 0; i <= 5; ++i) cells[n++] = {i, 8, 14 - i};
  cells[n++] = {7, 8, 8};
  cells[n++] = {8, 8, 7};
  cells[n++] = {8, 7, 6};
  for (int j = 0; j <= 5; ++j) cells[n++] = {8, j, j};
  // Split between the top-right and bottom-left finders.
  for (int t = 0; t <= 7; ++t) cells[n++] = {8, size - 1 - t, 14 - t};
  for (int i = 0; i <= 6; ++i) cells[n++] = {size - 7 + i, 8, 6 - i};
  return cells;
}

// The mask trials' packed lines, size of each: the unmasked symbol with its
// format modules light and its data modules, by rows and by columns, the
// masked symbol under trial and rule 2's mark planes. Each trial's lines are
// the base lines with the trial's mask flipping data modules and its format
// bits set: no matrix is copied or transposed per trial.
struct MaskTrial {
  enum Part { kBaseRows, kBaseColumns, kDataRows, kDataColumns, kRows, kColumns, kMarksOne, kMarksTwo, kParts };
  int size = 0;
  std::vector<QrModuleLine> lines;  // part p at p * size

  std::span<QrModuleLine> operator[](Part p) {
    return std::span(lines).subspan(static_cast<std::size_t>(p) * size, static_cast<std::size_t>(size));
  }
};

// Where the format information lies, for each of its 15 bits: the modules
// of row 8 (by column) and of column 8 (by row) that carry it.
struct FormatLines {
  std::array<QrModuleLine, 15> row8{}, column8{};
};

FormatLines FormatLinesOf(const FormatCells& cells) {
  FormatLines lines;
  for (const FormatCell& cell : cells) {
    if (cell.row == 8) lines.row8[cell.bit].Set(cell.col);
    if (cell.col == 8) lines.column8[cell.bit].Set(cell.row);
  }
  return lines;
}

// The trial's rows and columns: the symbol under mask m with the format
// bits `format`. The base has the format modules light: the dark ones are
// flipped in after the mask, as if they had been placed before.
void PackMasked(MaskTrial& trial, const FormatLines& where, std::span<const std::uint8_t, 15> format, int m) {
  const int size = trial.size;
  QrModuleLine row8{}, column8{};  // the dark format modules of row 8 and of column 8
  for (int b = 0; b < 15; ++b) {
    const std::uint64_t take = format[b] == 1 ? ~std::uint64_t{0} : 0;
    for (int w = 0; w < 3; ++w)
      row8.words[w] |= where.row8[b].words[w] & take, column8.words[w] |= where.column8[b].words[w] & take;
  }
  const auto baseRows = trial[MaskTrial::kBaseRows], baseColumns = trial[MaskTrial::kBaseColumns];
  const auto dataRows = trial[MaskTrial::kDataRows], dataColumns = trial[MaskTrial::kDataColumns];
  const auto rows = trial[MaskTrial::kRows], columns = trial[MaskTrial::kColumns];
  const auto& rowFlips = kMaskWords.rows[m];
  const auto& columnFlips = kMaskWords.columns[m];
  const int words = size <= 64 ? 1 : 3;  // the words past a line's end stay clear
  for (int i = 0, k = 0, c = 0; i < size; ++i, k = k + 1 == kMaskRowPeriod ? 0 : k + 1,
           c = c + 1 == kMaskColumnPeriod ? 0 : c + 1) {
    const auto& across = rowFlips[k];  // row i of the symbol, row i % 12 of the tile
    const auto& down = columnFlips[c];  // column i, column i % 6
    for (int w = 0; w < words; ++w) {
      rows[i].words[w] = baseRows[i].words[w] ^ (across[w] & dataRows[i].words[w]);
      columns[i].words[w] = baseColumns[i].words[w] ^ (down[w] & dataColumns[i].words[w]);
    }
    // Module (i, 8) of row i and module (8, i) of column i; row 8 and
    // column 8 take theirs whole below.
    if (i != 8) {
      rows[i].words[0] ^= static_cast<std::uint64_t>(column8.Test(i)) << 8;
      columns[i].words[0] ^= static_cast<std::uint64_t>(row8.Test(i)) << 8;
    }
  }
  for (int w = 0; w < words; ++w) rows[8].words[w] ^= row8.words[w], columns[8].words[w] ^= column8.words[w];
}

// Version information of versions 7 and above.
QrResult PlaceVersion(int version, int size, std::span<std::uint8_t> modules) {
  std::array<std::uint8_t, 6> data{};
  for (int i = 0; i < 6; ++i) data[i] = static_cast<std::uint8_t>((version >> (5 - i)) & 1);
  std::array<std::uint8_t, 18> bits{};
  const QrResult rc = QrBchEncodeVersion(data, bits);
  if (rc < 0) return rc;
  QrPlaceVersionInfo(size, modules, bits);
  return QR_OK;
}

}  // namespace

void QrPlaceCodewords(const QrSymbolInfo& info, std::span<std::uint8_t> modules,
                      std::span<const std::uint8_t> map, std::span<const std::uint8_t> sequence) {
  const int size = QrSymbolSize(info.version);
  const std::size_t bits = sequence.size() * 8;
  std::size_t next = 0;
  QrForEachDataModule(size, map, [&](int row, int col) {
    std::uint8_t bit = 0;  // remainder bits stay light
    if (next < bits) bit = (sequence[next / 8] >> (7 - next % 8)) & 1u;
    modules[row * size + col] = bit;
    ++next;
  });
}

void QrPlaceFunctionPatterns(const QrSymbolInfo& info, std::span<std::uint8_t> modules) {
  const int size = QrSymbolSize(info.version);
  PlaceFinder(size, modules, 0, 0);
  PlaceFinder(size, modules, size - 7, 0);
  PlaceFinder(size, modules, 0, size - 7);
  for (int i = 8; i <= size - 9; ++i) {
    const std::uint8_t v = i % 2 == 0 ? 1 : 0;
    modules[6 * size + i] = v;
    modules[i * size + 6] = v;
  }
  modules[(size - 8) * size + 8] = 1;  // the dark module

  const auto& table = QrAlignmentTable[info.version];
  const int m = QrAlignmentCoordinateCount(info.version);
  for (int p = 0; p < m; ++p)
    for (int q = 0; q < m; ++q) {
      if (QrAlignmentOnFinder(p, q, m)) continue;
      PlaceAlignment(size, modules, table[1 + p], table[1 + q]);
    }
}

void QrPlaceVersionInfo(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t, 18> bits) {
  for (int i = 0; i <= 5; ++i)
    for (int k = 0; k <= 2; ++k) {
      const std::uint8_t v = bits[17 - 3 * i - k];
      modules[(size - 11 + k) * size + i] = v;
      modules[i * size + size - 11 + k] = v;
    }
}

void QrPlaceFormatInfo(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t, 15> bits) {
  for (const FormatCell& cell : FormatCellsOf(size)) modules[cell.row * size + cell.col] = bits[cell.bit];
}

QrResult QrFormatBits(int ecLevel, int mask, std::span<std::uint8_t, 15> bits) {
  const int indicator = QrEcIndicatorMap[ecLevel];
  const std::array<std::uint8_t, 5> data = {
      static_cast<std::uint8_t>((indicator >> 1) & 1), static_cast<std::uint8_t>(indicator & 1),
      static_cast<std::uint8_t>((mask >> 2) & 1), static_cast<std::uint8_t>((mask >> 1) & 1),
      static_cast<std::uint8_t>(mask & 1)};
  const QrResult rc = QrBchEncodeFormat(data, bits);
  if (rc < 0) return rc;
  for (int i = 0; i < 15; ++i) bits[i] ^= QrFormatMask[i];
  return QR_OK;
}

QrResult QrSelectMask(QrSymbolInfo& info, std::span<const std::uint8_t> modules, std::span<const std::uint8_t> map) {
  const int size = QrSymbolSize(info.version);
  MaskTrial trial;
  trial.size = size;
  try {
    trial.lines.resize(static_cast<std::size_t>(MaskTrial::kParts) * size);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  // Each trial sets the format modules afresh: the base has them light.
  const FormatCells cells = FormatCellsOf(size);
  const FormatLines where = FormatLinesOf(cells);
  const auto baseRows = trial[MaskTrial::kBaseRows], dataRows = trial[MaskTrial::kDataRows];
  QrPackRows(size, modules, baseRows);
  QrPackRows(size, map, dataRows);
  for (const FormatCell& cell : cells) baseRows[cell.row].words[cell.col >> 6] &= ~(std::uint64_t{1} << (cell.col & 63));
  QrPackColumns(size, baseRows, trial[MaskTrial::kBaseColumns]);
  QrPackColumns(size, dataRows, trial[MaskTrial::kDataColumns]);
  int best = 2147483647;
  int choice = 0;
  for (int m = 0; m < 8; ++m) {
    std::array<std::uint8_t, 15> format{};
    const QrResult rc = QrFormatBits(info.ecLevel, m, format);
    if (rc < 0) return rc;
    PackMasked(trial, where, format, m);
    const int penalty = QrPackedPenaltyTotal(size, trial[MaskTrial::kRows], trial[MaskTrial::kColumns],
                                             trial[MaskTrial::kMarksOne], trial[MaskTrial::kMarksTwo], best);
    if (penalty < best) {  // ties keep the lower mask
      best = penalty;
      choice = m;
    }
  }
  info.mask = choice;
  return QR_OK;
}

QrResult QrBuildSymbol(QrSymbolInfo& info, std::span<std::uint8_t> modules, std::span<const std::uint8_t> map,
                       std::span<const std::uint8_t> sequence) {
  const int size = QrSymbolSize(info.version);
  QrPlaceCodewords(info, modules, map, sequence);
  QrPlaceFunctionPatterns(info, modules);
  if (info.version >= 7) {
    const QrResult rc = PlaceVersion(info.version, size, modules);
    if (rc < 0) return rc;
  }
  if (info.mask == kMaskAuto) {
    const QrResult rc = QrSelectMask(info, modules, map);
    if (rc < 0) return rc;
  }
  // A mask outside 0..7 still builds its format bits from the low three bits
  // before it is refused.
  std::array<std::uint8_t, 15> format{};
  const QrResult rc = QrFormatBits(info.ecLevel, info.mask & 7, format);
  if (rc < 0) return rc;
  QrPlaceFormatInfo(size, modules, format);
  if (info.mask < 0 || info.mask > 7) return QR_ERR_UNDEFINED;
  ApplyMask(size, modules, map, info.mask);
  return QR_OK;
}

}  // namespace qr2d::engine
