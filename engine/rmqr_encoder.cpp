// SPDX-License-Identifier: Apache-2.0
#include "engine/rmqr_encoder.h"

#include <array>
#include <new>

#include "engine/encoder.h"
#include "engine/kanji.h"
#include "engine/rmqr_codewords.h"
#include "engine/rmqr_format.h"
#include "engine/rmqr_layout.h"
#include "engine/segments.h"
#include "engine/tables.h"

namespace qr2d::engine {

namespace {

// Turns a text or ready-made segments into a finished rMQR symbol. RmqrEncodeText plans the
// shortest segments anew for each size it tries, then hands the first plan that fits to
// RmqrEncodeSegments with the size fixed. That function settles the size, writes the optional ECI
// prefix, the segments and the padding into one buffer of data codewords, and passes it to
// RmqrBuildSymbol for error correction and module placement. The bit counts used to pick a size
// must match what the writers emit, because the buffer is cut to exactly that size's capacity.
constexpr std::array<std::uint8_t, 2> kPadCodewords = {0xEC, 0x11};

// The rMQR indicator of a QR mode number, or -1 for a mode rMQR segments lack.
int RmqrModeOf(int qrMode) {
  switch (qrMode) {
    case kQrModeNumeric: return kRmqrModeNumeric;
    case kQrModeAlnum: return kRmqrModeAlnum;
    case kQrModeByte: return kRmqrModeByte;
    case kQrModeKanji: return kRmqrModeKanji;
    default: return -1;
  }
}

// Characters of a segment, or -1 when a byte lies outside the mode's set.
long CharacterCount(const RmqrSegment& s) {
  const std::span<const std::uint8_t> b = s.bytes;
  switch (s.mode) {
    case kQrModeNumeric:
      for (const std::uint8_t c : b)
        if (c < '0' || c > '9') return -1;
      return static_cast<long>(b.size());
    case kQrModeAlnum:
      for (const std::uint8_t c : b)
        if (QrAlphanumericValue(c) < 0) return -1;
      return static_cast<long>(b.size());
    case kQrModeByte: return static_cast<long>(b.size());
    case kQrModeKanji:
      if (b.size() % 2 != 0) return -1;
      for (std::size_t i = 0; i < b.size(); i += 2)
        if (QrKanjiValue(b[i], b[i + 1]) < 0) return -1;
      return static_cast<long>(b.size() / 2);
    default: return -1;
  }
}

// Must agree bit for bit with the character writers in PutSegment. Eight digits are two groups of
// three plus two left over, 20 + 7 = 27 bits; five alphanumeric characters are two pairs plus one,
// 22 + 6 = 28. Anything else counts as Kanji, so callers rule out unknown modes first.
long DataBits(int qrMode, long count) {
  switch (qrMode) {
    case kQrModeNumeric: return 10 * (count / 3) + std::array<long, 3>{0, 4, 7}[count % 3];
    case kQrModeAlnum: return 11 * (count / 2) + 6 * (count % 2);
    case kQrModeByte: return 8 * count;
    default: return 13 * count;
  }
}

// Mode indicator, count and characters of one segment.
void PutSegment(BitCursor& cursor, const RmqrSegment& s, int sizeIndex) {
  // Relies on the segment having passed RmqrChooseSize: the -1 of a bad mode or character would be
  // cast to a huge unsigned value here.
  const int mode = RmqrModeOf(s.mode);
  QrPutBits(cursor, static_cast<std::uint32_t>(mode), kRmqrModeBits);
  QrPutBits(cursor, static_cast<std::uint32_t>(CharacterCount(s)), RmqrCountBits(mode, sizeIndex));
  switch (s.mode) {
    case kQrModeNumeric: QrPutNumericCharacters(cursor, s.bytes); break;
    case kQrModeAlnum: QrPutAlphanumericCharacters(cursor, s.bytes); break;
    case kQrModeByte:
      for (const std::uint8_t c : s.bytes) QrPutBits(cursor, c, 8);
      break;
    default:
      for (std::size_t i = 0; i < s.bytes.size(); i += 2)
        QrPutBits(cursor, static_cast<std::uint32_t>(QrKanjiValue(s.bytes[i], s.bytes[i + 1])), 13);
      break;
  }
}

// The terminator (shortened or left out where the capacity ends sooner),
// zero bits to a codeword boundary, then the pad codewords to the capacity.
void FinishStream(BitCursor& cursor, std::span<std::uint8_t> data) {
  const std::size_t capacityBits = 8 * data.size();
  const std::size_t written = QrBitsWritten(cursor);
  // Unsigned, so the stream must already be known to fit. In R7x43 at level M, 48 bits, a stream
  // of 29 bits leaves 19: three terminator bits reach bit 32, a codeword boundary, and bytes 4 and
  // 5 become 0xEC and 0x11.
  const std::size_t room = capacityBits - written;
  QrPutBits(cursor, 0, static_cast<int>(room < kRmqrModeBits ? room : kRmqrModeBits));
  if (cursor.bit != 0) QrPutBits(cursor, 0, 8 - cursor.bit);
  for (std::size_t i = cursor.byte, p = 0; i < data.size(); ++i, p ^= 1) data[i] = kPadCodewords[p];
}

// The sizes in the order the automatic choice tries them.
std::array<int, kRmqrSizeCount> CandidateOrder(RmqrShape shape) {
  std::array<int, kRmqrSizeCount> order{};
  for (int i = 0; i < kRmqrSizeCount; ++i) order[i] = i;
  // The weights make the first criterion decide and the second only break ties: widths stay below
  // 1000 and heights below 100. By area, R7x99 and R9x77 both have 693 modules; their keys 69307
  // and 69309 put the lower one first.
  const auto key = [shape](int i) {
    const RmqrSize s = RmqrSizes[i];
    switch (shape) {
      case RmqrShape::kLowest: return s.height * 1000 + s.width;
      case RmqrShape::kNarrowest: return s.width * 1000 + s.height;
      default: return s.height * s.width * 100 + s.height;
    }
  };
  // Insertion sort: 32 entries, a stable order by key.
  for (int i = 1; i < kRmqrSizeCount; ++i)
    for (int j = i; j > 0 && key(order[j]) < key(order[j - 1]); --j) std::swap(order[j], order[j - 1]);
  return order;
}

// Level and size index are used as table subscripts further on, so this has to pass before any
// size is looked at.
bool ValidRequest(const RmqrEncodeRequest& request) {
  return (request.level == kRmqrLevelM || request.level == kRmqrLevelH) && request.sizeIndex >= -1 &&
         request.sizeIndex < kRmqrSizeCount && request.eci >= -1 && request.eci <= kQrLargestEci;
}

// The bits before the first segment: the ECI mode indicator and designator.
long PrefixBits(const RmqrEncodeRequest& request) {
  return request.eci < 0 ? 0 : kRmqrModeBits + 8L * QrEciDesignatorBytes(request.eci);
}

// R7x43 at level M has 13 - 7 = 6 data codewords, so 48 bits.
long CapacityBits(int sizeIndex, int level) { return 8L * RmqrDataCodewords(sizeIndex, level); }

// A count too large for this size's field gives -1 and reads as not fitting, so the search goes on
// to sizes with wider fields.
bool Fits(std::span<const RmqrSegment> segments, const RmqrEncodeRequest& request, int sizeIndex) {
  const long bits = RmqrStreamBits(segments, sizeIndex);
  return bits >= 0 && PrefixBits(request) + bits <= CapacityBits(sizeIndex, request.level);
}

// The sizes a request allows, in the order they are tried.
std::vector<int> SizesToTry(const RmqrEncodeRequest& request) {
  if (request.sizeIndex >= 0) return {request.sizeIndex};
  const std::array<int, kRmqrSizeCount> order = CandidateOrder(request.shape);
  return {order.begin(), order.end()};
}

}  // namespace

long RmqrStreamBits(std::span<const RmqrSegment> segments, int sizeIndex) {
  long total = 0;
  for (const RmqrSegment& s : segments) {
    const int mode = RmqrModeOf(s.mode);
    const long count = CharacterCount(s);
    if (mode < 0 || count < 0) return -1;
    const int width = RmqrCountBits(mode, sizeIndex);
    // A field of n bits counts up to 2^n - 1. The 3-bit alphanumeric field of R7x43 stops at 7
    // characters, whose 3 + 3 + 39 = 45 bits still fit level M; an eighth is refused here.
    if (count >= (1L << width)) return -1;
    total += kRmqrModeBits + width + DataBits(s.mode, count);
  }
  return total;
}

QrResult RmqrChooseSize(const RmqrEncodeRequest& request, std::span<const RmqrSegment> segments, int& sizeIndex) {
  if (!ValidRequest(request)) return QR_ERR_UNDEFINED;
  // Checked apart from the size loop, since Fits also fails for a segment that no size can write
  // and the caller would be told of a lack of capacity instead.
  for (const RmqrSegment& s : segments)
    if (RmqrModeOf(s.mode) < 0 || CharacterCount(s) < 0) return QR_ERR_UNDEFINED;
  for (const int i : SizesToTry(request))
    if (Fits(segments, request, i)) {
      // Set only on success; the first size in the order that fits wins.
      sizeIndex = i;
      return QR_OK;
    }
  return QR_ERR_CAPACITY;
}

QrResult RmqrBuildSymbol(int sizeIndex, int level, std::span<const std::uint8_t> data, RmqrSymbol& symbol) {
  if (sizeIndex < 0 || sizeIndex >= kRmqrSizeCount || (level != kRmqrLevelM && level != kRmqrLevelH))
    return QR_ERR_UNDEFINED;
  const RmqrSize size = RmqrSizes[sizeIndex];
  // Sized for the largest symbol, then narrowed to this size's codewords, so that placed.size()
  // below marks where the remainder bits begin.
  std::array<std::uint8_t, kRmqrMaxCodewords> sequence{};
  const auto placed = std::span(sequence).first(static_cast<std::size_t>(RmqrSizeLayouts[sizeIndex].totalCodewords));
  const QrResult rc = RmqrInterleave(sizeIndex, level, data, placed);
  if (rc != QR_OK) return rc;

  std::vector<std::uint8_t> modules(static_cast<std::size_t>(RmqrModuleCount(sizeIndex)), 0);
  std::vector<std::uint8_t> map(modules.size());
  // The map is 0 on function patterns and format modules, so the data loop never touches what the
  // next two calls place, and the mask leaves them alone too.
  RmqrBuildDataMap(sizeIndex, map);
  RmqrPlaceFunctionPatterns(sizeIndex, modules);
  RmqrPlaceFormatInfo({level, sizeIndex}, modules);
  std::size_t bit = 0;
  RmqrForEachDataModule(size.height, size.width, map, [&](int row, int col) {
    // Codewords go out most significant bit first: bit 10 is placed[1] shifted right by 5. Past
    // the last codeword the value is 0, but the mask still applies to it.
    const std::uint8_t v = bit < 8 * placed.size() ? (placed[bit / 8] >> (7 - bit % 8)) & 1 : 0;
    modules[row * size.width + col] = static_cast<std::uint8_t>(v ^ (RmqrMaskFlips(row, col) ? 1 : 0));
    ++bit;
  });
  symbol = {level, sizeIndex, size.height, size.width, std::move(modules)};
  return QR_OK;
}

QrResult RmqrEncodeSegments(const RmqrEncodeRequest& request, std::span<const RmqrSegment> segments,
                            RmqrSymbol& symbol) {
  int sizeIndex = 0;
  // Success here guarantees that prefix and segments fit the buffer and that PutSegment gets only
  // valid segments.
  const QrResult rc = RmqrChooseSize(request, segments, sizeIndex);
  if (rc != QR_OK) return rc;
  std::array<std::uint8_t, kRmqrMaxDataCodewords> buffer{};
  const auto data = std::span(buffer).first(static_cast<std::size_t>(RmqrDataCodewords(sizeIndex, request.level)));
  BitCursor cursor{data};
  if (request.eci >= 0) {
    QrPutBits(cursor, kRmqrModeEci, kRmqrModeBits);
    QrPutEciDesignator(cursor, request.eci);
  }
  for (const RmqrSegment& s : segments) PutSegment(cursor, s, sizeIndex);
  // Has to come after the last segment, as it fills everything up to the capacity.
  FinishStream(cursor, data);
  return RmqrBuildSymbol(sizeIndex, request.level, data, symbol);
}

QrStreamFormat RmqrStreamFormat(int sizeIndex) {
  const RmqrCountWidths& w = RmqrCountWidthTable[sizeIndex];
  return {kRmqrModeBits, w.numeric, w.alnum, w.byte, w.kanji, 0};
}

QrResult RmqrEncodeText(const RmqrEncodeRequest& request, const QrTextInput& input, std::uint32_t modes,
                        RmqrSymbol& symbol) {
  if (!ValidRequest(request)) return QR_ERR_UNDEFINED;
  // Planning and the symbol's matrices allocate; running out of memory becomes a result code
  // instead of an exception leaving this function.
  try {
    const std::vector<QrInputUnit> units = QrUnitsOf(input);
    const std::uint32_t allowed = modes & kRmqrEveryMode;
    std::vector<QrPlannedSegment> plan;
    // Every size has the four modes: what one cannot write, none can.
    if (QrPlanSegments(input.bytes, units, allowed, RmqrStreamFormat(0), plan) == SIZE_MAX) return QR_ERR_UNDEFINED;
    // Count widths differ between sizes, and with them the shortest plan.
    for (const int i : SizesToTry(request)) {
      // Not compared with SIZE_MAX again: the trial plan above has ruled that out. Cast to long it
      // would be -1 and pass as fitting.
      const std::size_t bits = QrPlanSegments(input.bytes, units, allowed, RmqrStreamFormat(i), plan);
      if (PrefixBits(request) + static_cast<long>(bits) > CapacityBits(i, request.level)) continue;
      // The segments below only view these bytes, so this vector must live until
      // RmqrEncodeSegments returns.
      const std::vector<std::vector<std::uint8_t>> bytes = QrPlanBytes(input, units, plan);
      std::vector<RmqrSegment> segments;
      for (std::size_t k = 0; k < plan.size(); ++k) segments.push_back({plan[k].mode, bytes[k]});
      RmqrEncodeRequest sized = request;
      // The plan was made for the count widths of size i, so the size is pinned and no second
      // choice takes place.
      sized.sizeIndex = i;
      return RmqrEncodeSegments(sized, segments, symbol);
    }
    return QR_ERR_CAPACITY;
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
}

}  // namespace qr2d::engine
