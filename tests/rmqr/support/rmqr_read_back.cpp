// SPDX-License-Identifier: Apache-2.0
#include "support/rmqr_read_back.h"

#include "engine/rmqr_decoder.h"
#include "engine/tables.h"
#include "support/zint_rmqr.h"

using namespace qr2d::engine;

// Decodes the drawn modules and joins the segments' bytes as the symbol carries them, with no
// conversion back to UTF-8.
std::optional<std::string> DecodedRmqrBytes(const DrawnModules& drawn) {
  RmqrDecoded decoded;
  if (RmqrDecodeMatrix(drawn.modules, drawn.height, drawn.width, decoded) != QR_OK) return std::nullopt;
  return SegmentsOfStream(decoded.stream).bytes;
}
