#include "support/symbols.h"

#include <qrencode.h>

#include <array>
#include <span>

#include "engine/encoder.h"
#include "engine/tables.h"

namespace corpus {
namespace {

enum class Payload { Bytes, Text, Numeric, Alphanumeric };

int CodingType(Payload p) { return p == Payload::Numeric ? 1 : p == Payload::Alphanumeric ? 2 : 4; }

// The most characters of codingType one segment holds at version and level
// by the standard's bit counts (header, count field, data bits).
int SegmentCapacity(int version, int level, int codingType) {
  const int bits = 8 * QrDataCodewords(version, level);
  const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  int count = 0;
  if (codingType == 1) count = std::array{10, 12, 14}[band];
  if (codingType == 2) count = std::array{9, 11, 13}[band];
  if (codingType == 4) count = std::array{8, 16, 16}[band];
  const int room = bits - 4 - count;
  if (room < 0) return 0;
  if (codingType == 1) return room / 10 * 3 + (room % 10 >= 7 ? 2 : room % 10 >= 4 ? 1 : 0);
  if (codingType == 2) return room / 11 * 2 + (room % 11 >= 6 ? 1 : 0);
  return room / 8;
}

std::string MakePayload(Draw& draw, Payload p, int length) {
  static constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  static constexpr const char* kStarts[] = {"https://example.org/", "WIFI:S:", "mailto:", "tel:+", "BEGIN:VCARD "};
  std::string s;
  if (p == Payload::Text && draw.Chance(40)) s = kStarts[draw.Below(5)];
  while (static_cast<int>(s.size()) < length) {
    switch (p) {
      case Payload::Bytes: s += static_cast<char>(draw.Below(256)); break;
      case Payload::Text: s += static_cast<char>(draw.Between(32, 126)); break;
      case Payload::Numeric: s += static_cast<char>('0' + draw.Below(10)); break;
      case Payload::Alphanumeric: s += kAlnum[draw.Below(45)]; break;
    }
  }
  s.resize(static_cast<std::size_t>(length));
  return s;
}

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

// All bytes in 8-bit mode, or text with libqrencode's own choice of modes.
std::optional<Symbol> EncodeQrencode(const std::string& data, int level, bool text) {
  const auto l = static_cast<QRecLevel>(level);  // QR_ECLEVEL_L, M, Q, H in our order
  QRcode* code = text ? QRcode_encodeString(data.c_str(), 0, l, QR_MODE_8, 1)
                      : QRcode_encodeData(static_cast<int>(data.size()),
                                          reinterpret_cast<const unsigned char*>(data.data()), 0, l);
  if (code == nullptr) return std::nullopt;
  Symbol s;
  s.size = code->width;
  s.modules.resize(static_cast<std::size_t>(s.size) * s.size);
  for (std::size_t i = 0; i < s.modules.size(); ++i) s.modules[i] = code->data[i] & 1;
  QRcode_free(code);
  return s;
}

}  // namespace

std::optional<Coded> DrawSymbol(Draw& draw, int minVersion, int maxVersion) {
  Coded c;
  const bool ours = draw.Chance(55);
  c.encoder = ours ? "ours" : "qrencode";
  c.level = draw.Below(4);
  const int d = draw.Below(100);
  Payload p = d < 35 ? Payload::Bytes : d < 75 ? Payload::Text : d < 88 ? Payload::Numeric : Payload::Alphanumeric;
  const int version = draw.Between(minVersion, maxVersion);
  const int type = ours ? CodingType(p) : 4;
  const int lo = version == 1 ? 1 : SegmentCapacity(version - 1, c.level, type) + 1;
  const int hi = SegmentCapacity(version, c.level, type);
  int length = draw.Between(std::min(lo, hi), hi);
  // Our encoder's version choice may differ by a bit from the count above,
  // and libqrencode packs text tighter: shorten until the symbol fits.
  for (int attempt = 0; attempt < 12 && length > 0; ++attempt) {
    c.bytes = MakePayload(draw, p, length);
    auto symbol = ours ? EncodeOurs(c.bytes, c.level, CodingType(p)) : EncodeQrencode(c.bytes, c.level, p != Payload::Bytes);
    if (symbol && symbol->Version() <= maxVersion) {
      c.symbol = std::move(*symbol);
      return c;
    }
    length = length * 9 / 10;
  }
  return std::nullopt;
}

}  // namespace corpus
