// SPDX-License-Identifier: Apache-2.0
// Micro QR's data bit stream: segments with the version's short mode
// indicators and count fields, the terminator of 3 to 9 zero bits, and the
// padding to the data capacity, which ends in a 4-bit codeword in M1 and M3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/micro_encoder.h"
#include "engine/micro_tables.h"
#include "engine/result.h"

namespace qr2d::engine {

// The characters of a segment: how many the count field says (bytes, or
// double-byte characters for Kanji), or -1 when a byte is outside the mode's
// set (QR_ERR_UNDEFINED for the callers).
std::int32_t MicroSegmentCharacters(const MicroSegment& segment);

// The bits the segment takes in version's stream (indicator, count, data).
// QR_ERR_UNDEFINED for a character outside its set or a mode Micro QR lacks;
// QR_ERR_CAPACITY where the version lacks the mode or its count field
// cannot hold the count.
QrResult MicroSegmentBits(const MicroSegment& segment, int version, std::size_t& bits);

// Writes the stream of the segments into the data codewords of a symbol
// (entry.dataCodewords bytes): the segments, the terminator (shortened where
// the capacity ends sooner), zero bits to a codeword, the pad codewords
// 11101100 and 00010001 in turn, and zeros in a last 4-bit codeword.
// QR_ERR_CAPACITY when the segments do not fit; codewords are then unchanged.
QrResult MicroWriteStream(const MicroSymbolEntry& entry, std::span<const MicroSegment> segments,
                          std::span<std::uint8_t> codewords);

}  // namespace qr2d::engine
