// SPDX-License-Identifier: Apache-2.0
// Symbols made by the encoder decode to their input: every version, level and
// mask, the four segment types, with correctable and with far too many errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/layout.h"
#include "support/symbol_fixture.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

// Random input of a single segment type is sized for a wanted version and level, encoded, in two
// tests damaged, and decoded again. MostCharacters supplies the sizes, so the encoder's choice of
// version is tested along with the data. The damage tests use the layout tables to find the
// modules of each codeword, and the correctable one also its block. Every generator has a fixed
// seed and is passed on by reference, so an added or removed draw changes all the inputs after it.
constexpr std::string_view kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

struct Kind {
  const char* name;
  // Selects the segment type for the encoder; mode is what the decoder reports for it.
  int codingType;
  int mode;
  int headerBits;  // beyond mode and count: the Chinese subset
  // Bits of the characters alone, without any header.
  int (*dataBits)(int count);
  int bytesPerChar;
};

// Leftover characters take shorter groups: 8 digits need 10 * 2 + 7 = 27 bits, and 5 alphanumeric
// characters need 11 * 2 + 6 = 28.
const Kind kKinds[] = {
    {"byte", 4, kQrModeByte, 0, [](int c) { return 8 * c; }, 1},
    {"numeric", 1, kQrModeNumeric, 0, [](int c) { return 10 * (c / 3) + std::array{0, 4, 7}[c % 3]; }, 1},
    {"alphanumeric", 2, kQrModeAlnum, 0, [](int c) { return 11 * (c / 2) + 6 * (c % 2); }, 1},
    {"chinese", 13, kQrModeHanzi, 4, [](int c) { return 13 * c; }, 2},
};

// The most characters of a kind that a version and level hold by ISO/IEC
// 18004's bit counts, so that the encoder has to choose that version.
int MostCharacters(const Kind& kind, int version, int levelIndex) {
  const int bits = 8 * QrDataCodewords(version, levelIndex);
  const int countBits = QrCountBits(kind.mode, version);
  // Starts from the lower of what the count field can express and one character per bit, which no
  // kind exceeds, then steps down. With 152 data bits and 8 count bits, 17 bytes need 4 + 8 + 136
  // = 148 and fit, while 18 need 156.
  int count = std::min((1 << countBits) - 1, bits);
  // The terminator needs no room: it is shortened where the capacity ends.
  while (count > 0 && 4 + kind.headerBits + countBits + kind.dataBits(count) > bits) --count;
  return count;
}

Bytes RandomInput(const Kind& kind, int count, std::mt19937& rng) {
  Bytes in;
  for (int i = 0; i < count; ++i) {
    switch (kind.mode) {
      case kQrModeByte: in.push_back(static_cast<std::uint8_t>(rng())); break;
      case kQrModeNumeric: in.push_back(static_cast<std::uint8_t>('0' + rng() % 10)); break;
      case kQrModeAlnum: in.push_back(static_cast<std::uint8_t>(kAlnum[rng() % kAlnum.size()])); break;
      default: {  // GB 2312 rows A1..AA and B0..FA, columns A1..FE
        // 85 rows are 10 plus 75: values 0 to 9 give A1 to AA, and 10 to 84 give A6 + 10 = B0 up
        // to A6 + 84 = FA. Each character adds two bytes, so the input is twice as long as count.
        const int row = static_cast<int>(rng() % 85);
        in.push_back(static_cast<std::uint8_t>(row < 10 ? 0xA1 + row : 0xA6 + row));
        in.push_back(static_cast<std::uint8_t>(0xA1 + rng() % 94));
      }
    }
  }
  return in;
}

struct Symbol {
  QrSymbolInfo info;
  Bytes matrix;
  int size = 0;
};

Symbol Encode(const Kind& kind, int levelIndex, int mask, const Bytes& input) {
  Symbol s;
  s.info.ecLevel = levelIndex;
  s.info.mask = mask;
  s.info.codingType = kind.codingType;
  // The size is known only after encoding, so the matrix starts at the largest size and is trimmed
  // to the symbol afterwards.
  s.matrix.assign(kQrMaxModules, 0);
  EXPECT_EQ(QrEncoding(s.info, input, s.matrix, s.size), QR_OK);
  s.matrix.resize(static_cast<std::size_t>(s.size) * s.size);
  return s;
}

struct Decoded {
  QrResult result;
  QrSymbolInfo info;
  Bytes stream;
};

Decoded Decode(const Bytes& matrix, int size) {
  Decoded d{};
  d.stream.assign(QrRequiredOutputLength(QrVersionFromSize(size), kQrOutputText), 0);
  std::int32_t length = static_cast<std::int32_t>(d.stream.size());
  d.result = QrDecodeMatrix(d.info, matrix, size, kQrOutputText, d.stream.data(), length);
  // A failed decode leaves an empty stream, so no partial output can be taken for data.
  d.stream.resize(d.result == QR_OK ? length : 0);
  return d;
}

// The one segment the encoder wrote, checked against the input.
void ExpectSegment(const Decoded& d, const Kind& kind, const Bytes& input) {
  ASSERT_EQ(d.result, QR_OK);
  const auto segments = SplitSegmentStream(d.stream);
  ASSERT_TRUE(segments.has_value());
  ASSERT_EQ(segments->size(), 1u);
  EXPECT_EQ((*segments)[0].mode, kind.mode);
  // The segment counts characters, the input bytes: a Chinese character is two bytes.
  EXPECT_EQ((*segments)[0].count * kind.bytesPerChar, static_cast<int>(input.size()));
  EXPECT_EQ(SegmentBytes(*segments), std::string(input.begin(), input.end()));
}

TEST(EncoderRoundTrip, EveryVersionLevelMaskAndSegmentType) {
  std::mt19937 rng(18004);
  for (const Kind& kind : kKinds) {
    for (int version = 1; version <= 40; ++version) {
      for (int level = 0; level < 4; ++level) {
        const Bytes input = RandomInput(kind, MostCharacters(kind, version, level), rng);
        // Every mask for byte segments; one per symbol for the others.
        const int masks = kind.mode == kQrModeByte ? 8 : 1;
        for (int m = 0; m < masks; ++m) {
          // The other kinds take a mask that moves with version and level, so they still meet all
          // eight.
          const int mask = masks == 8 ? m : (version + level) % 8;
          SCOPED_TRACE(testing::Message() << kind.name << " version " << version << " level " << level << " mask "
                                          << mask);
          const Symbol s = Encode(kind, level, mask, input);
          ASSERT_EQ(s.info.version, version) << "a full symbol needs exactly this version";
          const Decoded d = Decode(s.matrix, s.size);
          ExpectSegment(d, kind, input);
          EXPECT_EQ(d.info.version, version);
          // The encoder is given a level index, but the decoder reports the format indicator, so
          // the index is mapped first.
          EXPECT_EQ(d.info.ecLevel, QrEcIndicatorMap[level]);
          EXPECT_EQ(d.info.mask, mask);
          // Error correction could hide a wrongly placed module; a count of zero rules that out.
          EXPECT_EQ(d.info.correctedCount, 0);
        }
      }
    }
  }
}

TEST(EncoderRoundTrip, AutomaticMaskAndShortInputs) {
  // The empty text is expected to give one segment with count 0, not an empty list.
  const std::string inputs[] = {"", "0", "A", "Hello, world", std::string(300, 'x')};
  for (const std::string& text : inputs) {
    SCOPED_TRACE(text);
    const Bytes input(text.begin(), text.end());
    const Symbol s = Encode(kKinds[0], 1, kQrMaskAuto, input);
    const Decoded d = Decode(s.matrix, s.size);
    ExpectSegment(d, kKinds[0], input);
    // With kQrMaskAuto the encoder writes the mask it chose back into info, and the decoder must
    // read the same one.
    EXPECT_EQ(d.info.mask, s.info.mask);
  }
}

// Which block each placed codeword belongs to.
std::vector<int> BlockOfPlacedCodeword(int version, int levelIndex) {
  const QrLevelLayout& l = QrLevelLayouts[version][levelIndex];
  // CorrectableErrors uses these values as indices, so the loops below have to replace every -1.
  std::vector<int> owner(l.totalCodewords, -1);
  for (int b = 0; b < l.count1 + l.count2; ++b) {
    // The first count1 blocks have one size and the rest the other; each has k data and n - k
    // error correction codewords.
    const RsBlockSize s = QrBlockSizes[b < l.count1 ? l.block1 : l.block2];
    for (int j = 0; j < s.k; ++j) owner[QrDataCodewordPosition(l, b, j)] = b;
    for (int j = 0; j < s.n - s.k; ++j) owner[QrEcCodewordPosition(l, b, j)] = b;
  }
  return owner;
}

void CorruptCodeword(Bytes& matrix, int size, const std::vector<std::pair<int, int>>& modules, std::uint8_t value) {
  // value is a pattern of bits to flip, highest bit first: 0x81 flips modules 0 and 7. The callers
  // draw 1 to 255, because 0 would change nothing.
  for (int bit = 0; bit < 8; ++bit)
    if ((value >> (7 - bit)) & 1u) matrix[modules[bit].first * size + modules[bit].second] ^= 1u;
}

// Up to t random codewords per block, any values: the same result, and
// correctedCount is the number of corrupted codewords.
TEST(EncoderRoundTrip, CorrectableErrors) {
  std::mt19937 rng(42);
  for (int version = 1; version <= 40; ++version) {
    for (int level = 0; level < 4; ++level) {
      if ((version + level) % 3 != 0 && version > 3) continue;  // a spread of symbols keeps it quick
      SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
      // One more than the version below can hold, so that any count from here to this version's
      // maximum still needs this version.
      const int fewest = version == 1 ? 0 : MostCharacters(kKinds[0], version - 1, level) + 1;
      const int count = fewest + static_cast<int>(rng() % (MostCharacters(kKinds[0], version, level) - fewest + 1));
      const Bytes input = RandomInput(kKinds[0], count, rng);
      Symbol s = Encode(kKinds[0], level, static_cast<int>(rng() % 8), input);
      ASSERT_EQ(s.info.version, version);

      const QrLevelLayout& l = QrLevelLayouts[version][level];
      const std::vector<int> owner = BlockOfPlacedCodeword(version, level);
      const auto modules = CodewordModules(version);
      std::vector<int> left(l.count1 + l.count2);
      // Draws for each block how many codewords to damage, from 0 to the t it can correct.
      for (int b = 0; b < l.count1 + l.count2; ++b)
        left[b] = static_cast<int>(rng() % (QrBlockSizes[b < l.count1 ? l.block1 : l.block2].t + 1));
      std::vector<int> order(l.totalCodewords);
      for (int i = 0; i < l.totalCodewords; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), rng);
      int corrupted = 0;
      // The shuffled order visits each codeword once, so none is damaged twice, which could undo
      // the first change and spoil the count.
      for (const int i : order) {
        if (left[owner[i]] == 0) continue;
        --left[owner[i]];
        CorruptCodeword(s.matrix, s.size, modules[i], static_cast<std::uint8_t>(1 + rng() % 255));
        ++corrupted;
      }
      const Decoded d = Decode(s.matrix, s.size);
      ExpectSegment(d, kKinds[0], input);
      EXPECT_EQ(d.info.correctedCount, corrupted);
    }
  }
}

// Half of all codewords corrupted: a failure, never wrong data as success.
TEST(EncoderRoundTrip, FarTooManyErrorsFail) {
  std::mt19937 rng(7);
  for (int version = 1; version <= 40; ++version) {
    const int level = version % 4;
    SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
    const Bytes input = RandomInput(kKinds[0], MostCharacters(kKinds[0], version, level), rng);
    Symbol s = Encode(kKinds[0], level, version % 8, input);
    const auto modules = CodewordModules(version);
    // Only modules of codewords are flipped, so the format information stays readable and the
    // failure has to come from the coded data.
    for (std::size_t i = 0; i < modules.size(); ++i)
      if (rng() % 2) CorruptCodeword(s.matrix, s.size, modules[i], static_cast<std::uint8_t>(1 + rng() % 255));
    EXPECT_EQ(Decode(s.matrix, s.size).result, QR_ERR_CODED_DATA);
  }
}

}  // namespace
