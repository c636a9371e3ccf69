// SPDX-License-Identifier: Apache-2.0
// Micro QR's data bit stream parser: corrected data codewords -> the segment
// stream QR Code's parser writes (see engine/parser.h), of numeric,
// alphanumeric, byte and Kanji segments only.
#pragma once

#include <cstdint>
#include <span>

#include "engine/micro_tables.h"
#include "engine/result.h"

namespace qr2d::engine {

// The largest segment stream (with its final zero byte) a symbol's data can
// give: a segment of no characters takes at least 4 bits for its 3 bytes.
constexpr std::int32_t MicroMaxStreamLength(const MicroSymbolEntry& entry) { return 3 * (entry.dataBits / 4) + 1; }

// Parses the data codewords of a symbol (entry.dataCodewords bytes, a last
// 4-bit codeword in the high half of its byte). Returns the bytes written
// before the terminating zero byte (0 for a stream that begins with the
// terminator) or a negative code. The stream ends at the version's
// terminator of 3 to 9 zero bits, or at fewer zero bits where the capacity
// ends sooner (a one among them gives QR_ERR_END_OF_DATA); a mode indicator
// M4 does not define gives QR_ERR_UNDEFINED. A buffer too small for the
// stream gives QR_ERR_MEMORY; nothing is written beyond out.
QrResult MicroParseData(const MicroSymbolEntry& entry, std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

}  // namespace qr2d::engine
