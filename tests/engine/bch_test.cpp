// SPDX-License-Identifier: Apache-2.0
#include "engine/bch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qr2d::engine;

namespace {

// Checks the coding of the format and version words and the functions that read them back from a
// symbol matrix. The matrix tests share one path: MatrixWithInfo writes valid words into a zeroed
// matrix of one byte per module, a helper then spoils one copy or both, and GetFormatInformation
// or QrCheckVersionInfo has to give the expected result. Format words travel as arrays of 15 bytes
// with the most significant bit first, whereas QrVersionBitPosition counts its bits from the least
// significant end. Copy numbers start at 1.
std::string Bits(std::span<const std::uint8_t> a) {
  std::string s;
  for (auto b : a) s += static_cast<char>('0' + b);
  return s;
}

// Packs the five data bits as indicator then mask, so indicator 3 with mask 5 becomes 29, or
// 11101. The indicator must be 0..3 and the mask 0..7, otherwise the fields overlap or lose bits.
std::array<std::uint8_t, 15> MaskedFormat(int indicator, int mask) {
  std::array<std::uint8_t, 5> data{};
  const int v = indicator << 3 | mask;
  for (int i = 0; i < 5; ++i) data[i] = (v >> (4 - i)) & 1;
  std::array<std::uint8_t, 15> out{};
  EXPECT_EQ(QrBchEncodeFormat(data, out), QR_OK);
  // The mask goes on after encoding because the code is defined on the unmasked word; DamageFormat
  // has to take it off again before it can compare with codewords.
  for (int i = 0; i < 15; ++i) out[i] ^= QrFormatMask[i];
  return out;
}

// A matrix with only the format (and for v >= 7 version) information written.
std::vector<std::uint8_t> MatrixWithInfo(int version, int indicator, int mask) {
  // The modules outside the information areas stay 0, which is enough here because the functions
  // under test are handed no data to decode.
  const int n = QrSymbolSize(version);
  std::vector<std::uint8_t> m(n * n, 0);
  const auto word = MaskedFormat(indicator, mask);
  for (int copy = 1; copy <= 2; ++copy) {
    // Both copies carry the same word, and pos[i] is the place of word[i] in either of them.
    const auto pos = QrFormatPositions(copy, n);
    for (int i = 0; i < 15; ++i) m[pos[i].row * n + pos[i].col] = word[i];
  }
  if (version >= 7)
    for (int copy = 1; copy <= 2; ++copy)
      for (int b = 0; b < 18; ++b) {
        // Bit b is taken with a plain right shift, so b = 0 is the lowest bit of the codeword, the
        // reverse of the index order in the format word.
        const auto p = QrVersionBitPosition(copy, n, b);
        m[p.row * n + p.col] = (QrVersionCodewords[version] >> b) & 1;
      }
  return m;
}

// A word at distance 4 or more from every codeword of the table.
template <typename Word, std::size_t Count>
std::uint32_t FarWord(const std::array<Word, Count>& table, std::size_t first) {
  // A two-byte table type means 15-bit format words and any other type means 18-bit version words.
  // The search runs upward from 0 and returns the smallest word that qualifies.
  for (std::uint32_t w = 0; w < (1u << (sizeof(Word) == 2 ? 15 : 18)); ++w) {
    bool far = true;
    // Entries below `first` are skipped because the version table is indexed by version and has no
    // codeword before 7. The loop ends at the first entry that is too near.
    for (std::size_t i = first; i < Count && far; ++i) far = std::popcount(w ^ table[i]) >= 4;
    if (far) return w;
  }
  // Reached when no word qualifies. For the format table 0 is itself a codeword, so there it
  // cannot be confused with a real find.
  return 0;
}

// ThreeBits is the most that the decoder corrects. FourBits changes the present word so that
// decoding fails, and Unreadable replaces the word whatever it was.
enum class Damage { None, ThreeBits, FourBits, Unreadable };

// Damages format copy `copy` of the matrix.
void DamageFormat(std::vector<std::uint8_t>& m, int version, int copy, Damage damage) {
  const int n = QrSymbolSize(version);
  const auto pos = QrFormatPositions(copy, n);
  std::array<std::uint8_t, 15> word{};
  // The mask comes off first, since both the trial decoding and the far word below are about
  // unmasked words.
  for (int i = 0; i < 15; ++i) word[i] = m[pos[i].row * n + pos[i].col] ^ QrFormatMask[i];
  switch (damage) {
    case Damage::None: break;
    case Damage::ThreeBits: word[0] ^= 1, word[7] ^= 1, word[14] ^= 1; break;
    case Damage::FourBits: {
      // Four flipped bits that no codeword lies within 3 of.
      std::array<std::uint8_t, 15> out{};
      // Codewords can lie 7 apart, so four flips may end 3 away from another codeword and decode
      // to that one. Each run of four neighbouring bits is tried, wrapping at the end (a = 13
      // flips 13, 14, 0 and 1), until one is rejected.
      for (int a = 0; a < 15; ++a) {
        auto w = word;
        w[a] ^= 1, w[(a + 1) % 15] ^= 1, w[(a + 2) % 15] ^= 1, w[(a + 3) % 15] ^= 1;
        if (QrBchDecodeFormat(w, out) < 0) {
          word = w;
          break;
        }
      }
      // If no run was rejected, word is still undamaged and this fails. A fatal assertion leaves
      // just this function, before the write-back, and the calling test carries on.
      ASSERT_LT(QrBchDecodeFormat(word, out), 0);
      break;
    }
    case Damage::Unreadable: {
      const std::uint32_t far = FarWord(QrFormatCodewords, 0);
      for (int i = 0; i < 15; ++i) word[i] = (far >> (14 - i)) & 1;
      break;
    }
  }
  // Puts the mask back, so the matrix again holds modules as a reader would find them.
  for (int i = 0; i < 15; ++i) m[pos[i].row * n + pos[i].col] = word[i] ^ QrFormatMask[i];
}

TEST(Bch, CodewordTables) {
  EXPECT_EQ(QrFormatCodewords[0], 0x0000);
  EXPECT_EQ(QrFormatCodewords[1], 0x0537);
  EXPECT_EQ(QrFormatCodewords[2], 0x0A6E);
  EXPECT_EQ(QrFormatCodewords[30], 0x7AC8);
  EXPECT_EQ(QrFormatCodewords[31], 0x7FFF);
  // The table is indexed by the version itself; version information starts at 7, so entry 6 holds
  // zero.
  EXPECT_EQ(QrVersionCodewords[6], 0u);
  EXPECT_EQ(QrVersionCodewords[7], 0x07C94u);
  EXPECT_EQ(QrVersionCodewords[8], 0x085BCu);
  EXPECT_EQ(QrVersionCodewords[40], 0x28C69u);
  // A distance of 7 lets three wrong bits be corrected without ambiguity, because 3 + 3 < 7.
  for (int a = 0; a < 32; ++a)
    for (int b = a + 1; b < 32; ++b)
      EXPECT_GE(std::popcount(static_cast<unsigned>(QrFormatCodewords[a] ^ QrFormatCodewords[b])), 7);
  // A distance of 8 also means that four wrong bits are always noticed: such a word is still at
  // least 4 away from the other codewords.
  for (int a = 7; a <= 40; ++a)
    for (int b = a + 1; b <= 40; ++b) EXPECT_GE(std::popcount(QrVersionCodewords[a] ^ QrVersionCodewords[b]), 8);
}

TEST(Bch, FormatExamples) {
  // Indicator 1 with mask 0 gives the data 01000 and the codeword 010001111010110; XOR with the
  // mask 101010000010010 gives this string.
  EXPECT_EQ(Bits(MaskedFormat(1, 0)), "111011111000100");  // L, mask 0
  EXPECT_EQ(Bits(MaskedFormat(0, 0)), "101010000010010");  // M, mask 0 = the mask itself
}

TEST(Bch, DecodersCorrectThreeBitsButNotFour) {
  for (int d = 0; d < 32; ++d) {
    std::array<std::uint8_t, 15> word{}, out{};
    for (int i = 0; i < 15; ++i) word[i] = (QrFormatCodewords[d] >> (14 - i)) & 1;
    for (int flips = 0; flips <= 4; ++flips) {
      auto received = word;
      // The offsets 0, 4, 8 and 12 stay distinct modulo 15, so exactly `flips` bits change; d
      // moves the pattern along the word. For d = 5 the places are 5, 9, 13 and 2.
      for (int i = 0; i < flips; ++i) received[(i * 4 + d) % 15] ^= 1;
      const QrResult r = QrBchDecodeFormat(received, out);
      if (flips <= 3) {
        // A non-negative result is the number of corrected bits, not merely a success flag.
        EXPECT_EQ(r, flips);
        EXPECT_EQ(out, word);
      } else if (r >= 0) {
        EXPECT_NE(out, word);  // a 4-bit error can only land near another codeword
      }
    }
  }
  std::array<std::uint8_t, 18> v{}, vout{};
  for (int i = 0; i < 18; ++i) v[i] = (QrVersionCodewords[20] >> (17 - i)) & 1;
  v[0] ^= 1, v[5] ^= 1, v[17] ^= 1;
  EXPECT_EQ(QrBchDecodeVersion(v, vout), 3);
  EXPECT_EQ(vout[1], 1);  // version 20 = 010100
  // The fourth flip leaves the word 4 away from version 20 and at least 8 - 4 = 4 from the others,
  // so the version decoder has to refuse it, unlike the format decoder, which may find a
  // neighbour.
  v[9] ^= 1;
  EXPECT_EQ(QrBchDecodeVersion(v, vout), QR_ERR_VERSION_INFO);
}

TEST(Bch, EncodeVersionRange) {
  std::array<std::uint8_t, 18> out{};
  // 7 is no bit value, so any write by a rejected call would show in the loop below.
  out.fill(7);
  // These spell 6 and 41, the nearest values on either side of the range 7..40.
  const std::array<std::uint8_t, 6> six = {0, 0, 0, 1, 1, 0};
  const std::array<std::uint8_t, 6> fortyOne = {1, 0, 1, 0, 0, 1};
  EXPECT_EQ(QrBchEncodeVersion(six, out), QR_ERR_UNDEFINED);
  EXPECT_EQ(QrBchEncodeVersion(fortyOne, out), QR_ERR_UNDEFINED);
  for (auto b : out) EXPECT_EQ(b, 7);
  // The first element is 2, which is not a bit; the encoder must reject it and not fold it into
  // the word.
  const std::array<std::uint8_t, 5> bad = {2, 0, 0, 0, 0};
  std::array<std::uint8_t, 15> f{};
  EXPECT_EQ(QrBchEncodeFormat(bad, f), QR_ERR_UNDEFINED);
}

TEST(FormatInformation, CopiesAndTheirFailures) {
  struct Case {
    const char* name;
    Damage copy1, copy2;
    QrResult expected;
  };
  const Case cases[] = {
      {"clean", Damage::None, Damage::None, QR_OK},
      {"three flipped in both copies", Damage::ThreeBits, Damage::ThreeBits, QR_OK},
      {"copy 1 unreadable, copy 2 decides", Damage::Unreadable, Damage::None, QR_OK},
      {"copy 2 unreadable, copy 1 decides", Damage::None, Damage::Unreadable, QR_OK},
      {"four flipped in copy 1, copy 2 decides", Damage::FourBits, Damage::None, QR_OK},
  };
  for (const Case& c : cases) {
    auto m = MatrixWithInfo(3, 3, 5);  // Q, mask 5
    DamageFormat(m, 3, 1, c.copy1);
    DamageFormat(m, 3, 2, c.copy2);
    QrSymbolInfo info;
    // The version tells the reader where the copies lie. The -1 values fall outside both ranges,
    // so a result that was not written cannot pass.
    info.version = 3;
    info.ecLevel = -1;
    info.mask = -1;
    EXPECT_EQ(GetFormatInformation(info, m), c.expected) << c.name;
    // ecLevel receives the indicator as coded in the word, here 3 for Q, and not the L, M, Q, H
    // index used by the layout tables.
    EXPECT_EQ(info.ecLevel, 3) << c.name;
    EXPECT_EQ(info.mask, 5) << c.name;
  }
}

TEST(FormatInformation, BothUnreadable) {
  // Static, so that the lambda can reach it without a capture; a lambda with captures would not
  // convert to a plain function pointer. It outlives the test body, hence the clear before use.
  static std::vector<std::string> reports;
  reports.clear();
  const auto previous = QrSetErrorTracer([](QrResult, const char* text) { reports.emplace_back(text); });
  auto m = MatrixWithInfo(2, 1, 2);
  DamageFormat(m, 2, 1, Damage::Unreadable);
  DamageFormat(m, 2, 2, Damage::Unreadable);
  QrSymbolInfo info;
  info.version = 2;
  // 9 is valid for neither field, which lets the checks below show that a failed read leaves both
  // alone.
  info.ecLevel = 9;
  info.mask = 9;
  EXPECT_EQ(GetFormatInformation(info, m), QR_ERR_TOO_MANY_ERRORS);
  EXPECT_EQ(info.ecLevel, 9);
  EXPECT_EQ(info.mask, 9);
  // Restored before the fatal assertion, which would otherwise return with this test's tracer
  // still installed.
  QrSetErrorTracer(previous);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "GetFormatInformation >> BCH(15,5)");
}

// Flips `flips` bits (0..3) of format copy `copy`, spread over the word.
void FlipFormatBits(std::vector<std::uint8_t>& m, int version, int copy, int flips) {
  const int n = QrSymbolSize(version);
  const auto pos = QrFormatPositions(copy, n);
  // Touches places 2, 7 and 12. A fourth flip would index 17, past the 15 positions. Flipping a
  // masked module flips the same bit of the unmasked word, so no unmasking is needed.
  for (int i = 0; i < flips; ++i) m[pos[5 * i + 2].row * n + pos[5 * i + 2].col] ^= 1;
}

// Both copies decode but to different words (copy 1: L, mask 2; copy 2: H,
// mask 6): the copy at the smaller Hamming distance is taken, as ISO/IEC
// 18004 prescribes; equal distances fail. Before, any disagreement failed.
TEST(FormatInformation, DisagreeingCopiesTheNearerWins) {
  struct Case {
    int flips1, flips2;
    QrResult expected;
    int ecLevel, mask;  // on success
  };
  // With at most three flips a copy still decodes to its own word, so the flip counts are the
  // distances being compared. Each unequal pair appears with its mirror image, which rules out a
  // fixed preference for one copy.
  const Case cases[] = {
      {0, 1, QR_OK, 1, 2}, {1, 0, QR_OK, 2, 6}, {0, 3, QR_OK, 1, 2}, {3, 0, QR_OK, 2, 6},
      {2, 3, QR_OK, 1, 2}, {3, 2, QR_OK, 2, 6}, {1, 2, QR_OK, 1, 2}, {2, 1, QR_OK, 2, 6},
      {0, 0, QR_ERR_TOO_MANY_ERRORS, 0, 0}, {1, 1, QR_ERR_TOO_MANY_ERRORS, 0, 0},
      {2, 2, QR_ERR_TOO_MANY_ERRORS, 0, 0}, {3, 3, QR_ERR_TOO_MANY_ERRORS, 0, 0},
  };
  static std::vector<std::string> reports;
  reports.clear();
  const auto previous = QrSetErrorTracer([](QrResult, const char* text) { reports.emplace_back(text); });
  // Version 7 repeats the cases in a matrix that carries version information as well.
  for (const int version : {2, 7}) {
    const int n = QrSymbolSize(version);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "version " << version << " distances " << c.flips1 << ", " << c.flips2);
      auto m = MatrixWithInfo(version, 1, 2);
      const auto other = MatrixWithInfo(version, 2, 6);
      // Replaces the modules of copy 2 alone, leaving copy 1 with the first word.
      for (const auto& p : QrFormatPositions(2, n)) m[p.row * n + p.col] = other[p.row * n + p.col];
      FlipFormatBits(m, version, 1, c.flips1);
      FlipFormatBits(m, version, 2, c.flips2);
      QrSymbolInfo info;
      info.version = version;
      info.ecLevel = 9;
      info.mask = 9;
      EXPECT_EQ(GetFormatInformation(info, m), c.expected);
      EXPECT_EQ(info.ecLevel, c.expected == QR_OK ? c.ecLevel : 9);
      EXPECT_EQ(info.mask, c.expected == QR_OK ? c.mask : 9);
    }
  }
  QrSetErrorTracer(previous);
  // Four of the twelve cases are ties and each runs for two versions, which makes eight.
  ASSERT_EQ(reports.size(), 8u) << "one report per tie";
  for (const auto& r : reports) EXPECT_EQ(r, "GetFormatInformation >> BCH(15,5)");
}

// The same word in both copies at different distances is the plain case.
TEST(FormatInformation, AgreeingCopiesAtDifferentDistances) {
  // Equal counts such as 1 and 1 succeed here although they fail in the test above: a tie matters
  // just when the decoded words differ.
  for (int flips1 = 0; flips1 <= 3; ++flips1)
    for (int flips2 = 0; flips2 <= 3; ++flips2) {
      auto m = MatrixWithInfo(4, 0, 7);
      FlipFormatBits(m, 4, 1, flips1);
      FlipFormatBits(m, 4, 2, flips2);
      QrSymbolInfo info;
      info.version = 4;
      EXPECT_EQ(GetFormatInformation(info, m), QR_OK) << flips1 << ", " << flips2;
      EXPECT_EQ(info.ecLevel, 0);
      EXPECT_EQ(info.mask, 7);
    }
}

TEST(VersionInformation, Version7UpperRightBlock) {
  const auto m = MatrixWithInfo(7, 0, 0);
  // 17 + 4 * 7 = 45. Three successive bits fill one row of the block, starting at column n - 11 =
  // 34.
  const int n = 45;
  // 0x07C94: bit 0 = 0 at (0,34); bit 17 = 0 at (5,36); bit 2 = 1 at (0,36).
  EXPECT_EQ(QrVersionBitPosition(2, n, 0).row, 0);
  EXPECT_EQ(QrVersionBitPosition(2, n, 0).col, 34);
  EXPECT_EQ(QrVersionBitPosition(2, n, 17).row, 5);
  EXPECT_EQ(QrVersionBitPosition(2, n, 17).col, 36);
  EXPECT_EQ(m[0 * n + 34], 0);
  EXPECT_EQ(m[0 * n + 36], 1);
  QrSymbolInfo info;
  info.version = 7;
  EXPECT_EQ(QrCheckVersionInfo(info, m), QR_OK);
}

TEST(VersionInformation, Failures) {
  const int v = 10, n = QrSymbolSize(v);
  // The zero word belongs to the (18,6) code, whose minimum distance is 8, but stands for no
  // version. The search therefore stops at 0, and the lambda below clears the copy it is given.
  const std::uint32_t far = FarWord(QrVersionCodewords, 7);
  auto clearCopy = [&](std::vector<std::uint8_t>& m, int copy) {
    for (int b = 0; b < 18; ++b) {
      const auto p = QrVersionBitPosition(copy, n, b);
      m[p.row * n + p.col] = (far >> b) & 1;
    }
  };
  QrSymbolInfo info;
  info.version = v;
  auto m = MatrixWithInfo(v, 0, 0);
  clearCopy(m, 1);
  EXPECT_EQ(QrCheckVersionInfo(info, m), QR_OK) << "copy 2 alone";
  // Works on the same matrix, so copy 1 is still spoiled and no readable copy remains.
  clearCopy(m, 2);
  EXPECT_EQ(QrCheckVersionInfo(info, m), QR_ERR_TOO_MANY_ERRORS) << "both unreadable";
  // The matrix is 57 modules wide while version 11 calls for 61.
  info.version = 11;
  EXPECT_EQ(QrCheckVersionInfo(info, MatrixWithInfo(v, 0, 0)), QR_ERR_TOO_MANY_ERRORS) << "size mismatch";
}

TEST(VersionInformation, PairsWithEqualLastFiveBitsPassTheComparison) {
  const int pairs[][2] = {{22, 40}, {24, 38}, {25, 39}, {26, 36}, {27, 37},
                          {28, 34}, {29, 35}, {30, 32}, {31, 33}};
  for (const auto& p : pairs) {
    // The two codewords still differ in at least 8 bits, so each copy decodes to its own version
    // and the agreement is confined to these low bits.
    EXPECT_EQ(QrVersionCodewords[p[0]] & 0x1F, QrVersionCodewords[p[1]] & 0x1F);
    // Lower-left says p[0], upper-right says p[1]: the lower-left version is checked.
    const int n = QrSymbolSize(p[0]);
    // The symbol has the size of p[0]; the loop then overwrites copy 2 alone with the codeword of
    // p[1].
    auto m = MatrixWithInfo(p[0], 0, 0);
    for (int b = 0; b < 18; ++b) {
      const auto q = QrVersionBitPosition(2, n, b);
      m[q.row * n + q.col] = (QrVersionCodewords[p[1]] >> b) & 1;
    }
    QrSymbolInfo info;
    info.version = p[0];
    EXPECT_EQ(QrCheckVersionInfo(info, m), QR_OK) << p[0];
  }
}

}  // namespace
