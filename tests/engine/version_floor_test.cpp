// SPDX-License-Identifier: Apache-2.0
// Encoding no smaller than a given version: every version from 1 to 40, in
// each mode, decodes to what the smallest symbol decodes to, across the
// versions where the count field widens (10 and 27).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/version_floor.h"

using namespace qr2d::engine;

namespace {

// Encodes one payload per coding type without a floor, keeps its decoded bytes and resulting
// version, then encodes the same payload again at each floor and compares. Bytes and Decoded
// convert on the way in and out, so a comparison runs through encoder and decoder together. A
// second test holds the inputs that must be turned down.
struct ModeCase {
  const char* name;
  std::int32_t codingType;
  std::string data;
};

// length goes in as the capacity and comes back as the bytes written. EXPECT_EQ does not stop the
// function after a failed decode, so a length of zero or less must become an empty vector; cast to
// size_t, a negative one would ask for a huge resize.
std::vector<std::uint8_t> Decoded(const std::vector<std::uint8_t>& matrix, int size) {
  std::vector<std::uint8_t> out(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText));
  std::int32_t length = static_cast<std::int32_t>(out.size());
  QrSymbolInfo info{};
  EXPECT_EQ(QrDecodeMatrix(info, matrix, size, kQrOutputText, out.data(), length), QR_OK);
  out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return out;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(QrEncodingFromVersion, EveryVersionHoldsTheSameSegment) {
  const ModeCase cases[] = {
      {"numeric", 1, "0123456789012"},
      {"alphanumeric", 2, "AC-42 XYZ"},
      {"byte", 4, "caf\xc3\xa9 bytes"},
      {"chinese", 13, "\xb0\xa1\xd6\xd0\xce\xc4"},
  };
  for (const ModeCase& c : cases) {
    QrSymbolInfo natural{};
    natural.ecLevel = 2;
    natural.mask = kQrMaskAuto;
    natural.codingType = c.codingType;
    std::vector<std::uint8_t> matrix(kQrMaxModules);
    int size = 0;
    ASSERT_EQ(QrEncoding(natural, Bytes(c.data), matrix, size), QR_OK) << c.name;
    const std::vector<std::uint8_t> expected = Decoded(matrix, size);
    for (int floor = kQrMinVersion; floor <= kQrMaxVersion; ++floor) {
      SCOPED_TRACE(std::string(c.name) + " from version " + std::to_string(floor));
      QrSymbolInfo info{};
      info.ecLevel = 2;
      info.mask = kQrMaskAuto;
      info.codingType = c.codingType;
      ASSERT_EQ(QrEncodingFromVersion(info, floor, Bytes(c.data), matrix, size), QR_OK);
      // A floor under the natural version changes nothing and one above it wins: if the payload
      // fits version 1, floor 10 gives 10.
      EXPECT_EQ(info.version, std::max(floor, natural.version));
      EXPECT_EQ(size, QrSymbolSize(info.version));
      EXPECT_EQ(Decoded(matrix, size), expected);
    }
  }
}

TEST(QrEncodingFromVersion, RefusesWhatQrEncodingRefuses) {
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  int size = 0;
  QrSymbolInfo info{};
  info.codingType = 1;
  info.mask = kQrMaskAuto;
  const std::string letters = "12a";
  EXPECT_EQ(QrEncodingFromVersion(info, 5, Bytes(letters), matrix, size), QR_ERR_UNDEFINED);
  // The data is now a valid digit, so only the floor, one step outside 1 to 40 here and in the
  // next call, can cause the refusal.
  EXPECT_EQ(QrEncodingFromVersion(info, 0, Bytes("1"), matrix, size), QR_ERR_UNDEFINED);
  EXPECT_EQ(QrEncodingFromVersion(info, 41, Bytes("1"), matrix, size), QR_ERR_UNDEFINED);
  info.codingType = 4;
  info.ecLevel = 3;
  // Byte mode holds at most 2953 bytes in version 40, at the lowest correction level, so 3000 fit
  // at no level.
  const std::string big(3000, 'x');
  EXPECT_EQ(QrEncodingFromVersion(info, 40, Bytes(big), matrix, size), QR_ERR_CAPACITY);
}

}  // namespace
