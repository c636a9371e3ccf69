// SPDX-License-Identifier: Apache-2.0
// Symbols whose data fills the capacity so that fewer than 4 bits are left
// for the terminator: libqrencode (in-process) then writes only the bits that
// remain, all zero, as ISO/IEC 18004 allows. Such true matrices were refused
// with QR_ERR_END_OF_DATA (0x8000000d) while the parser asked for 4 bits; now
// they read to the exact segment stream.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/decoder.h"
#include "engine/parser.h"
#include "support/symbol_fixture.h"

using namespace qr2d::engine;

namespace {

constexpr char kAlnumSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

int AlnumValue(char c) { return static_cast<int>(std::string_view(kAlnumSet).find(c)); }

struct Segment {
  int mode;  // kQrModeNumeric, kQrModeAlnum or kQrModeByte
  std::string text;
};

int SegmentBits(const Segment& s, int version) {
  const int n = static_cast<int>(s.text.size());
  const int count = QrCountBits(s.mode, version);
  if (s.mode == kQrModeNumeric) return 4 + count + 10 * (n / 3) + std::array{0, 4, 7}[n % 3];
  if (s.mode == kQrModeAlnum) return 4 + count + 11 * (n / 2) + 6 * (n % 2);
  return 4 + count + 8 * n;
}

// The bit stream of the segments, without terminator or padding.
BitStream StreamOf(const std::vector<Segment>& segments, int version) {
  BitStream s;
  for (const Segment& seg : segments) {
    const std::string& t = seg.text;
    s.Put(seg.mode, 4).Put(static_cast<std::uint32_t>(t.size()), QrCountBits(seg.mode, version));
    if (seg.mode == kQrModeNumeric) {
      std::size_t i = 0;
      for (; i + 3 <= t.size(); i += 3) s.Put(std::stoi(t.substr(i, 3)), 10);
      if (t.size() - i == 2) s.Put(std::stoi(t.substr(i)), 7);
      if (t.size() - i == 1) s.Put(std::stoi(t.substr(i)), 4);
    } else if (seg.mode == kQrModeAlnum) {
      std::size_t i = 0;
      for (; i + 2 <= t.size(); i += 2) s.Put(45 * AlnumValue(t[i]) + AlnumValue(t[i + 1]), 11);
      if (i < t.size()) s.Put(AlnumValue(t[i]), 6);
    } else {
      for (const char c : t) s.Put(static_cast<std::uint8_t>(c), 8);
    }
  }
  return s;
}

// The parser's segment stream of the segments (without the final zero).
Bytes ExpectedOutput(const std::vector<Segment>& segments) {
  Bytes out;
  for (const Segment& s : segments) {
    out.push_back(static_cast<std::uint8_t>(s.mode));
    out.push_back(static_cast<std::uint8_t>(s.text.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(s.text.size() & 0xFF));
    out.insert(out.end(), s.text.begin(), s.text.end());
  }
  return out;
}

std::string Characters(int mode, int n, int seed) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    const int v = (i * 7 + seed * 13 + i * i) % 45;
    t += mode == kQrModeNumeric ? static_cast<char>('0' + v % 10)
         : mode == kQrModeAlnum ? kAlnumSet[v]
                                : static_cast<char>(0x20 + (i * 31 + seed) % 0x5F);
  }
  return t;
}

struct Case {
  int version;
  int levelIndex;  // 0..3: L, M, Q, H
  std::vector<Segment> segments;
  int left;  // capacity bits after the last segment, 0..3
};

// Per version and level: the longest last segment of the mode that fits, after
// an optional byte segment, where it leaves fewer than 4 bits.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const int version : {1, 2, 5, 9, 10, 17, 26, 27, 33, 40})
    for (int level = 0; level < 4; ++level)
      for (const int mode : {kQrModeNumeric, kQrModeAlnum})
        for (const int leadBytes : {0, 1, 2, 3}) {
          const int capacity = 8 * QrDataCodewords(version, level);
          std::vector<Segment> segments;
          if (leadBytes > 0) segments.push_back({kQrModeByte, Characters(kQrModeByte, leadBytes, version)});
          int used = 0;
          for (const Segment& s : segments) used += SegmentBits(s, version);
          Segment last{mode, ""};
          int n = mode == kQrModeNumeric ? 3 * (capacity - used) / 10 : 2 * (capacity - used) / 11;
          for (; n > 0; --n) {
            last.text = Characters(mode, n, version + level);
            if (used + SegmentBits(last, version) <= capacity) break;
          }
          const int left = capacity - used - SegmentBits(last, version);
          if (n == 0 || left >= 4) continue;
          segments.push_back(last);
          cases.push_back({version, level, std::move(segments), left});
        }
  return cases;
}

// libqrencode's matrix of exactly these segments at exactly this version.
Bytes EncodeWithLibqrencode(const Case& c, int& size) {
  static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(c.version, kLevels[c.levelIndex]),
                                                          &QRinput_free);
  if (!input) return {};
  for (const Segment& s : c.segments) {
    const QRencodeMode mode = s.mode == kQrModeNumeric ? QR_MODE_NUM : s.mode == kQrModeAlnum ? QR_MODE_AN : QR_MODE_8;
    if (QRinput_append(input.get(), mode, static_cast<int>(s.text.size()),
                       reinterpret_cast<const unsigned char*>(s.text.data())) != 0)
      return {};
  }
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
  if (!code) return {};
  size = code->width;
  Bytes matrix(static_cast<std::size_t>(size) * size);
  for (std::size_t i = 0; i < matrix.size(); ++i) matrix[i] = code->data[i] & 1;
  return matrix;
}

TEST(TerminatorAtTheEndOfTheCapacity, LibqrencodeMatricesReadToTheExactBytes) {
  const std::vector<Case> cases = Cases();
  std::set<int> lefts, modes, versions;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " level " << "LMQH"[c.levelIndex] << " "
                                    << c.segments.size() << " segments, " << c.left << " bits left");
    int size = 0;
    const Bytes matrix = EncodeWithLibqrencode(c, size);
    ASSERT_FALSE(matrix.empty()) << "libqrencode refused the input";
    ASSERT_EQ(size, QrSymbolSize(c.version)) << "libqrencode took another version";

    // libqrencode shortened (or left out) the terminator: the data codewords
    // are the segments followed by the remaining zero bits and nothing else.
    const int d = QrDataCodewords(c.version, c.levelIndex);
    QrSymbolInfo info;
    Bytes raw(QrRequiredOutputLength(c.version, kQrOutputRaw));
    std::int32_t rawLength = static_cast<std::int32_t>(raw.size());
    ASSERT_EQ(QrDecodeMatrix(info, matrix, size, kQrOutputRaw, raw.data(), rawLength), QR_OK);
    EXPECT_EQ(info.ecLevel, QrEcIndicatorMap[c.levelIndex]);
    const BitStream stream = StreamOf(c.segments, c.version);
    ASSERT_EQ(stream.Bits(), 8 * d - c.left);
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + d), stream.Codewords(d)) << "the stream as libqrencode wrote it";

    // The whole matrix reads to the exact segment stream.
    Bytes out(QrRequiredOutputLength(c.version, kQrOutputText), 0xAA);
    std::int32_t length = static_cast<std::int32_t>(out.size());
    ASSERT_EQ(QrDecodeMatrix(info, matrix, size, kQrOutputText, out.data(), length), QR_OK);
    const Bytes expected = ExpectedOutput(c.segments);
    ASSERT_EQ(length, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), expected);
    EXPECT_EQ(out[length], 0) << "the terminating zero byte";

    lefts.insert(c.left);
    modes.insert(c.segments.back().mode);
    versions.insert(c.version);
  }
  EXPECT_EQ(lefts, (std::set<int>{0, 1, 2, 3})) << "every shortened length, including none left";
  EXPECT_EQ(modes, (std::set<int>{kQrModeNumeric, kQrModeAlnum}));
  EXPECT_GE(versions.size(), 8u);
  EXPECT_GE(cases.size(), 40u);
  RecordProperty("symbols", static_cast<int>(cases.size()));
}

// The same symbols with one of the remaining bits set are a mode indicator
// cut off, still refused (the data codewords given to the parser directly).
TEST(TerminatorAtTheEndOfTheCapacity, AOneInTheRemainingBitsStaysEndOfData) {
  int tried = 0;
  for (const Case& c : Cases()) {
    if (c.left == 0) continue;
    const int d = QrDataCodewords(c.version, c.levelIndex);
    QrSymbolInfo info;
    info.version = c.version;
    info.ecLevel = QrEcIndicatorMap[c.levelIndex];
    Bytes out(QrMaxStreamLength(d));
    for (int bit = 0; bit < c.left; ++bit) {
      BitStream s = StreamOf(c.segments, c.version);
      s.Put(0, bit).Put(1, 1);
      EXPECT_EQ(QrParseData(info, s.Codewords(d), out), QR_ERR_END_OF_DATA)
          << "version " << c.version << " level " << c.levelIndex << " bit " << bit << " of " << c.left;
      ++tried;
    }
    EXPECT_GE(QrParseData(info, StreamOf(c.segments, c.version).Codewords(d), out), 0);
  }
  EXPECT_GT(tried, 20);
}

}  // namespace
