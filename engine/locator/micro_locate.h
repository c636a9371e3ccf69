// SPDX-License-Identifier: Apache-2.0
// A Micro QR symbol read from a picture, starting from one finder pattern:
// the finder's outline gives four possible turns, the timing patterns that
// leave its outer sides tell the right one, the format information (which
// must decode) the version, and a grid fitted through the finder's rings
// and the timing modules, followed out to the symbol's edges, is sampled
// and decoded as it is and transposed (a mirrored symbol). Every step
// rejects cheaply what is no Micro QR symbol, and a read is one that error
// correction verified.
#pragma once

#include <cstdint>

#include "engine/locator/finder_candidates.h"
#include "engine/locator/grey_picture.h"
#include "engine/locator/symbol_corners.h"
#include "engine/micro_encoder.h"
#include "engine/result.h"

namespace qr2d::engine {

struct QrMicroRead {
  MicroSymbolInfo info;
  // What MicroDecodeMatrix wrote: the stream's length for text output, the
  // data codewords for raw output.
  std::int32_t length = 0;
  QrSymbolCorners corners{};  // top-left, top-right, bottom-right, bottom-left as read
  bool mirrored = false;      // read from the transposed matrix
};

// Reads the Micro QR symbol whose finder pattern the candidate is. out and
// capacity as for MicroDecodeMatrix (outputKind kQrOutputText or
// kQrOutputRaw). QR_ERR_FINDER: no finder outline there; QR_ERR_TIMING: no
// turn whose timing patterns alternate; QR_ERR_FORMAT_INFO: no format
// information; otherwise the decoder's code of the last grid tried.
QrResult QrReadMicroSymbol(const QrGreyPicture& picture, const QrFinderCandidate& finder, std::int32_t outputKind,
                           std::uint8_t* out, std::int32_t capacity, QrMicroRead& read);

}  // namespace qr2d::engine
