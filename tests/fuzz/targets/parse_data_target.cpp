// SPDX-License-Identifier: Apache-2.0
// QrParseData on arbitrary data codewords for every version and level.
// Input: version byte (modulo 40), level byte (bits 0-1: the format
// indicator; bit 7: use the capacity of the next two bytes instead of the
// documented one), two capacity bytes, then the data codewords (missing ones
// are zero). A smaller buffer may only turn a result into QR_ERR_MEMORY.
#include <algorithm>
#include <vector>

#include "engine/decoder.h"
#include "engine/parser.h"
#include "targets/engine_checks.h"
#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

namespace {

constexpr std::size_t kHeader = 4;

// Parses into a buffer of exactly capacity bytes and checks what comes back.
QrResult Parse(const QrSymbolInfo& info, FuzzInput data, std::size_t capacity, std::vector<std::uint8_t>& out) {
  out.assign(capacity, 0xA5);
  const QrResult r = QrParseData(info, data, out);
  FuzzCheck(r >= 0 || FuzzIsResultCode(r));
  if (r > 0) FuzzCheck(FuzzStreamWellFormed(out, static_cast<std::size_t>(r)));
  if (r == 0) FuzzCheck(out[0] == 0);
  return r;
}

}  // namespace

bool FuzzParseData(FuzzInput input) {
  QrSymbolInfo info{};
  info.version = 1 + static_cast<int>(FuzzField(input, 0, 1) % 40);
  const std::uint32_t levelByte = FuzzField(input, 1, 1);
  info.ecLevel = static_cast<std::int32_t>(levelByte & 3);
  const int dataCodewords = QrDataCodewords(info.version, QrEcIndicatorMap[info.ecLevel]);

  // Exactly D codewords, so any read past them is caught.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(dataCodewords), 0);
  for (std::size_t i = 0; i < data.size() && kHeader + i < input.size(); ++i) data[i] = input[kHeader + i];

  const std::size_t full = static_cast<std::size_t>(QrMaxStreamLength(dataCodewords));
  std::vector<std::uint8_t> fullOut;
  const QrResult whole = Parse(info, data, full, fullOut);
  FuzzCheck(whole != QR_ERR_MEMORY);  // the documented capacity always suffices

  if ((levelByte & 0x80) != 0) {
    const std::size_t capacity = FuzzField(input, 2, 2) % (full + 1);
    std::vector<std::uint8_t> out;
    const QrResult small = Parse(info, data, capacity, out);
    if (small >= 0) {
      FuzzCheck(small == whole);
      FuzzCheck(std::equal(out.begin(), out.begin() + small + 1, fullOut.begin()));
    } else if (small == QR_ERR_MEMORY) {
      FuzzCheck(whole < 0 || static_cast<std::size_t>(whole) + 1 > capacity);
    } else {
      FuzzCheck(small == whole);
    }
  }
  return whole > 0;
}
