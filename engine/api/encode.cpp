// encode: data to one segment of one symbol.
#include <algorithm>
#include <new>

#include "engine/api/errors.h"
#include "engine/api/matrix_access.h"
#include "engine/encoder.h"
#include "engine/segments.h"
#include "text/charset.h"

namespace qr2d {

namespace {

// The mode that holds the data in the fewest bits among numeric,
// alphanumeric and byte.
Mode CompactMode(std::span<const std::uint8_t> data) {
  // all_of is true for an empty range, so without this line empty data would be taken as numeric.
  if (data.empty()) return Mode::Byte;
  // Digits are alphanumeric too, so this test has to come first: "123" is numeric, "A1"
  // alphanumeric and "a1" byte.
  if (std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; })) return Mode::Numeric;
  if (std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return QrAlphanumericValue(c) >= 0; }))
    return Mode::Alphanumeric;
  return Mode::Byte;
}

// Checks the options, encodes into a buffer of the largest size and cuts it down to the symbol.
// For Mode::Hanzi the data must already be GB 2312 bytes; the text overload of encode converts to
// them.
Result<Matrix> EncodeSegment(std::span<const std::uint8_t> data, Mode mode, const EncodeOptions& options) {
  if (options.mask < -1 || options.mask > 7) return Error::BadOption;
  const int level = static_cast<int>(options.level);
  if (level < 0 || level > 3) return Error::BadOption;
  switch (mode) {
    case Mode::Numeric:
    case Mode::Alphanumeric:
    case Mode::Byte:
    case Mode::Hanzi: break;
    case Mode::Kanji: return Error::Unsupported;
    default: return Error::BadOption;
  }
  QrSymbolInfo info;
  info.ecLevel = level;
  // The check above leaves -1 as the only negative value. The mask and version are read from info
  // again after the engine call, for the finished Matrix.
  info.mask = options.mask < 0 ? kQrMaskAuto : options.mask;
  info.codingType = static_cast<std::int32_t>(mode);
  std::vector<std::uint8_t> modules(kQrMaxModules);
  int size = 0;
  const QrResult rc = QrEncoding(info, data, modules, size);
  if (rc == QR_ERR_UNDEFINED) return Error::BadCharacter;  // a byte outside the segment's set
  if (rc != QR_OK) return FromEngine(rc);
  // size counts the modules along one side, so a symbol of size 21 keeps 441 entries.
  modules.resize(static_cast<std::size_t>(size) * size);
  return MatrixAccess::Make(std::move(modules), size, info.version, options.level, info.mask);
}

}  // namespace

Result<Matrix> encode(std::span<const std::uint8_t> bytes, const EncodeOptions& options) {
  try {
    return EncodeSegment(bytes, options.mode.value_or(CompactMode(bytes)), options);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

Result<Matrix> encode(std::string_view text, const EncodeOptions& options) {
  const std::span<const std::uint8_t> utf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // An unset mode also differs from Hanzi, so such text goes on as UTF-8 bytes and CompactMode
  // chooses.
  if (options.mode != Mode::Hanzi) return encode(utf8, options);
  try {
    const std::optional<std::string> gb = ConvertCharset("UTF-8", "GB2312", utf8);
    if (!gb) return Error::BadCharacter;
    // The span borrows from gb, which outlives the call. options still names Hanzi, so the
    // converted bytes keep that mode.
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(gb->data()), gb->size()), options);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

}  // namespace qr2d
