#include "engine/placement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/bch.h"
#include "engine/layout.h"
#include "engine/penalty_packed.h"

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
// 3, 4 and 6 rows, 2, 3 and 6 columns), so the mask routine is asked about
// one 12 x 6 tile and the symbol repeats it.
constexpr int kMaskRowPeriod = 12;
constexpr int kMaskColumnPeriod = 6;
using MaskPattern = std::array<QrModuleLine, kMaskRowPeriod>;

// The 64 columns from c0 on of a row repeating the 6-column tile row `tile`
// (bit t = column t): the tile rotated to c0's phase, doubled out to a word.
std::uint64_t RepeatTileRow(std::uint64_t tile, int c0) {
  const int phase = c0 % kMaskColumnPeriod;
  std::uint64_t bits = ((tile >> phase) | (tile << (kMaskColumnPeriod - phase))) & 0x3Fu;
  for (int span = kMaskColumnPeriod; span < 64; span *= 2) bits |= bits << span;
  return bits;
}

// Bit c of line k: the mask flips module (k, c). Whole words from the tile,
// not a module at a time: the eight trials pay this for every symbol.
MaskPattern MaskRows(int mask, int size) {
  MaskPattern pattern{};
  for (int k = 0; k < kMaskRowPeriod; ++k) {
    std::uint64_t tile = 0;
    for (int c = 0; c < kMaskColumnPeriod; ++c) tile |= std::uint64_t{QrMaskModule(mask, k, c, 0) == 1} << c;
    for (int w = 0; w < 3; ++w) {
      const int n = size - 64 * w;  // columns of the symbol in this word
      const std::uint64_t inside = n >= 64 ? ~std::uint64_t{0} : n <= 0 ? 0 : (std::uint64_t{1} << n) - 1;
      pattern[k].words[w] = RepeatTileRow(tile, 64 * w) & inside;
    }
  }
  return pattern;
}

// Applies mask to every data module.
void ApplyMask(int size, std::span<std::uint8_t> modules, std::span<const std::uint8_t> map, int mask) {
  const MaskPattern pattern = MaskRows(mask, size);
  for (int i = 0; i < size; ++i) {
    const QrModuleLine& flips = pattern[i % kMaskRowPeriod];
    for (int j = 0; j < size; ++j)
      if (map[i * size + j] == 1 && flips.Test(j)) modules[i * size + j] ^= 1u;
  }
}

// QrPlaceFormatInfo writes to row 8 and column 8 only: row 8 is packed
// afresh, the other rows take their column-8 module from withFormat.
QrModuleLine WithFormat(const QrModuleLine& base, int size, std::span<const std::uint8_t> withFormat, int r) {
  if (r == 8) return QrPackRow(size, withFormat, r);
  QrModuleLine row = base;
  row.words[0] = (row.words[0] & ~(std::uint64_t{1} << 8)) | (std::uint64_t{withFormat[r * size + 8] == 1} << 8);
  return row;
}

// The mask trials' packed rows: the unmasked symbol, its data modules, and
// the masked symbol under trial.
struct MaskTrial {
  std::array<QrModuleLine, kQrMaxSide> base{}, data{};
  QrPackedSymbol masked;
  QrBlockMarks marks;  // rule 2's scratch, shared by the eight trials
};

// trial.masked = the symbol with format information `withFormat` under mask
// m, packed by rows and by columns.
void PackMasked(MaskTrial& trial, int size, std::span<const std::uint8_t> withFormat, int m) {
  const MaskPattern pattern = MaskRows(m, size);
  trial.masked.size = size;
  for (int r = 0; r < size; ++r) {
    const QrModuleLine row = WithFormat(trial.base[r], size, withFormat, r);
    const QrModuleLine& flips = pattern[r % kMaskRowPeriod];
    for (int w = 0; w < 3; ++w)
      trial.masked.rows[r].words[w] = row.words[w] ^ (flips.words[w] & trial.data[r].words[w]);
  }
  QrPackColumns(trial.masked);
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
  int m = 0;
  while (m < 7 && table[1 + m] >= 0) ++m;
  for (int p = 0; p < m; ++p)
    for (int q = 0; q < m; ++q) {
      if ((p == 0 && q == 0) || (p == 0 && q == m - 1) || (p == m - 1 && q == 0)) continue;  // finder corners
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
  // Round the top-left finder, skipping the timing row and column.
  for (int i = 0; i <= 5; ++i) modules[i * size + 8] = bits[14 - i];
  modules[7 * size + 8] = bits[8];
  modules[8 * size + 8] = bits[7];
  modules[8 * size + 7] = bits[6];
  for (int j = 0; j <= 5; ++j) modules[8 * size + j] = bits[j];
  // Split between the top-right and bottom-left finders.
  for (int t = 0; t <= 7; ++t) modules[8 * size + size - 1 - t] = bits[14 - t];
  for (int i = 0; i <= 6; ++i) modules[(size - 7 + i) * size + 8] = bits[6 - i];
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
  const std::size_t count = static_cast<std::size_t>(size) * size;
  std::vector<std::uint8_t> copy;  // takes each mask's format information in turn
  std::unique_ptr<MaskTrial> trial;
  try {
    copy.assign(modules.begin(), modules.begin() + static_cast<std::ptrdiff_t>(count));
    trial = std::make_unique<MaskTrial>();
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  for (int r = 0; r < size; ++r) trial->base[r] = QrPackRow(size, modules, r), trial->data[r] = QrPackRow(size, map, r);
  int best = 2147483647;
  int choice = 0;
  for (int m = 0; m < 8; ++m) {
    std::array<std::uint8_t, 15> format{};
    const QrResult rc = QrFormatBits(info.ecLevel, m, format);
    if (rc < 0) return rc;
    QrPlaceFormatInfo(size, copy, format);
    PackMasked(*trial, size, copy, m);
    const int penalty = QrPackedPenaltyTotal(trial->masked, trial->marks);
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
