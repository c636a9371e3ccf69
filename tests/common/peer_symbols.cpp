// SPDX-License-Identifier: Apache-2.0
#include "common/peer_symbols.h"

#include <qrencode.h>

#include <array>
#include <span>

#include "engine/encoder.h"
#include "engine/tables.h"

using namespace qr2d::engine;

namespace qrtest {

// Makes symbols with two encoders and hands both back in one form, a square grid of size * size
// modules, so that callers can treat them alike. A refusal by either encoder comes back as an
// empty optional. SegmentCapacity stands apart: it works out from the version's data bits how long
// a text may be.
std::optional<Symbol> EncodeOurs(const std::string& data, int level, int codingType) {
  QrSymbolInfo info{};
  info.ecLevel = level;
  info.mask = kQrMaskAuto;
  info.codingType = codingType;
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  int size = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  if (QrEncoding(info, std::span(bytes, data.size()), matrix, size) != QR_OK) return std::nullopt;
  matrix.resize(static_cast<std::size_t>(size) * size);
  return Symbol{size, std::move(matrix)};
}

std::optional<Symbol> EncodeQrencode(const std::string& data, int version, int level, bool text) {
  const auto l = static_cast<QRecLevel>(level);  // QR_ECLEVEL_L, M, Q, H in our order
  // As text, data ends at its first zero byte; QRcode_encodeData takes the length and keeps such
  // bytes.
  QRcode* code = text ? QRcode_encodeString(data.c_str(), version, l, QR_MODE_8, 1)
                      : QRcode_encodeData(static_cast<int>(data.size()),
                                          reinterpret_cast<const unsigned char*>(data.data()), version, l);
  if (code == nullptr) return std::nullopt;
  Symbol s;
  s.size = code->width;
  s.modules.resize(static_cast<std::size_t>(s.size) * s.size);
  // libqrencode keeps the module's colour in the lowest bit and flags about its role in the
  // others, so the mask is needed.
  for (std::size_t i = 0; i < s.modules.size(); ++i) s.modules[i] = code->data[i] & 1;
  QRcode_free(code);
  return s;
}

int SegmentCapacity(int version, int level, int codingType) {
  const int bits = 8 * QrDataCodewords(version, level);
  const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  int count = 0;
  if (codingType == 1) count = std::array{10, 12, 14}[band];
  if (codingType == 2) count = std::array{9, 11, 13}[band];
  if (codingType == 4) count = std::array{8, 16, 16}[band];
  const int room = bits - 4 - count;
  if (room < 0) return 0;
  // With 128 data bits at version 1, room is 128 - 4 - 10 = 114: 11 groups of three digits take
  // 110 bits and the 4 left hold one more digit, 34 in all.
  if (codingType == 1) return room / 10 * 3 + (room % 10 >= 7 ? 2 : room % 10 >= 4 ? 1 : 0);
  if (codingType == 2) return room / 11 * 2 + (room % 11 >= 6 ? 1 : 0);
  return room / 8;
}

}  // namespace qrtest
