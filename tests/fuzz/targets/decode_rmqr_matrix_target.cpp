// SPDX-License-Identifier: Apache-2.0
// The rMQR decoder on arbitrary module matrices of every size. Input: a byte
// choosing the size (modulo 32); then the modules, one bit each, row by row,
// most significant bit first (missing bits are light). A decoded symbol's
// data codewords, encoded again, must decode to themselves untouched.
#include <algorithm>
#include <vector>

#include "engine/rmqr_codewords.h"
#include "engine/rmqr_decoder.h"
#include "engine/rmqr_encoder.h"
#include "engine/rmqr_layout.h"
#include "engine/rmqr_parser.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

bool FuzzDecodeRmqrMatrix(FuzzInput input) {
  const int sizeIndex = static_cast<int>(FuzzField(input, 0, 1) % kRmqrSizeCount);
  const RmqrSize size = RmqrSizes[sizeIndex];
  std::vector<std::uint8_t> matrix(static_cast<std::size_t>(RmqrModuleCount(sizeIndex)), 0);
  for (std::size_t i = 0; i < matrix.size() && 1 + i / 8 < input.size(); ++i)
    matrix[i] = (input[1 + i / 8] >> (7 - i % 8)) & 1;
  const std::vector<std::uint8_t> original = matrix;

  RmqrDecoded codewords;
  const QrResult core = RmqrDecodeCodewords(matrix, size.height, size.width, codewords);
  FuzzCheck(FuzzIsResultCode(core));
  RmqrDecoded decoded;
  const QrResult entry = RmqrDecodeMatrix(matrix, size.height, size.width, decoded);
  FuzzCheck(FuzzIsResultCode(entry));
  FuzzCheck(matrix == original);  // the decoder reads, never writes
  if (core != QR_OK) {
    FuzzCheck(entry == core);
    return false;
  }
  const RmqrFormat f = codewords.format;
  FuzzCheck(f.sizeIndex == sizeIndex && (f.level == kRmqrLevelM || f.level == kRmqrLevelH));
  const RmqrBlockShape shape = RmqrBlockShapeOf(sizeIndex, f.level);
  FuzzCheck(codewords.correctedCount >= 0 && codewords.correctedCount <= shape.blocks * (shape.ecPerBlock / 2));
  FuzzCheck(codewords.data.size() == static_cast<std::size_t>(shape.dataCodewords));

  // Error correction confirmed the codewords: the symbol they make reads back without a change.
  RmqrSymbol again;
  FuzzCheck(RmqrBuildSymbol(sizeIndex, f.level, codewords.data, again) == QR_OK);
  RmqrDecoded reread;
  FuzzCheck(RmqrDecodeCodewords(again.modules, size.height, size.width, reread) == QR_OK);
  FuzzCheck(reread.correctedCount == 0 && reread.data == codewords.data && reread.format.level == f.level);

  if (entry != QR_OK) {
    FuzzCheck(entry != QR_ERR_MEMORY);  // the stream bound always suffices
    return false;
  }
  FuzzCheck(decoded.data == codewords.data && decoded.correctedCount == codewords.correctedCount);
  FuzzCheck(decoded.stream.size() >= 2 &&
            decoded.stream.size() <= static_cast<std::size_t>(RmqrMaxStreamLength(shape.dataCodewords)));
  FuzzCheck(FuzzStreamWellFormed(decoded.stream, decoded.stream.size() - 1));
  return true;
}
