// SPDX-License-Identifier: Apache-2.0
// The encoder of mixed segments: a text in the shortest data bit stream of
// numeric, alphanumeric, byte, Kanji and Chinese segments, in the smallest
// version that holds exactly that many bits; with an ECI designator and
// split over structured-append symbols on request. QrEncoding, the encoder of
// one segment of a chosen type, stays as it is beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/result.h"
#include "engine/segmentation.h"
#include "engine/tables.h"

namespace qr2d::engine {

struct QrMixedOptions {
  std::uint32_t modes = kQrEveryMode;  // the modes segments may use (QrModeBit)
  std::int32_t eci = -1;               // assignment number 0..999999 written first; -1 none
  int minVersion = kQrMinVersion;      // the smallest version to use (1..40)
};

// The structured-append header of one symbol: position 0..total-1 of total
// (2..16) symbols, and the parity of the whole message.
struct QrAppendFields {
  int position = 0;
  int total = 0;
  std::uint8_t parity = 0;
};

// Encodes input at info.ecLevel (level index) with info.mask (0..7, or
// kQrMaskAuto). matrix (kQrMaxModules bytes) receives the symbol and size its
// side, only on success; info.version is set to the version used, info.mask
// to the mask chosen. QR_ERR_UNDEFINED: a character none of the allowed modes
// holds, an ECI beyond 999999 or a level outside 0..3; QR_ERR_CAPACITY: no
// version holds it. append, when given, is written first.
QrResult QrEncodeMixed(QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                       std::span<std::uint8_t> matrix, int& size, const QrAppendFields* append = nullptr);

// The version QrEncodeMixed would give the input, without building the
// symbol; the same codes.
QrResult QrMixedVersion(const QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                        int& version);

// One symbol of a structured-append message.
struct QrEncodedSymbol {
  QrSymbolInfo info;
  std::vector<std::uint8_t> matrix;  // size x size modules
  int size = 0;
  QrAppendFields append;  // its structured-append header; total 0 outside a series
};

// Splits input into `parts` (2..16) symbols of about equal shares of its
// shortest bit stream, each in its own smallest version, all with the
// message's parity. QR_ERR_UNDEFINED also for a part count outside 2..16 or fewer
// characters than parts. symbols is filled only on success.
QrResult QrEncodeStructuredAppend(const QrSymbolInfo& info, const QrTextInput& input, const QrMixedOptions& options,
                                  int parts, std::vector<QrEncodedSymbol>& symbols);

// The parity of a message as the standard forms it: every byte of its data
// combined by exclusive or (a Kanji or Chinese character as its two bytes).
// plan is one QrPlanSegments gave for input; 0 for a plan of other units.
std::uint8_t QrMessageParity(const QrTextInput& input, std::span<const QrPlannedSegment> plan);

}  // namespace qr2d::engine
