// SPDX-License-Identifier: Apache-2.0
// The character set guessed for byte segments without an ECI: real Japanese
// texts written in Shift JIS and real Chinese texts written in GB18030 must
// each come back as themselves, never as the other language.
#include <gtest/gtest.h>

#include <string>

#include "text/byte_text_guess.h"
#include "text/charset.h"

using namespace qr2d::engine;

namespace {

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Labels, signs and sentences as people write them; half-width katakana as
// Japanese labels and older phones use it.
const char* const kJapanese[] = {
    "今度のバージョンでは文章の暗号化ができます。",
    "ｲﾗｽﾄ入りｶﾗｰQRｺｰﾄﾞ",
    "*ﾃﾞｻﾞｲﾝQR*\nhttp://d-qr.net/ex/",
    "ﾊﾟｿｺﾝ",
    "ｶﾞｲﾄﾞﾌﾞｯｸ",
    "ｺｰﾋｰ 120円",
    "東京都千代田区丸の内一丁目",
    "山田太郎",
    "お問い合わせはこちらまで",
    "カタカナ",
    "日本語",
    "営業時間 10:00～19:00",
    "【期間限定】送料無料！",
    "Google モバイル\nhttp://google.jp",
};

const char* const kChinese[] = {
    "中文",
    "二维码",
    "我们的产品质量第一",
    "北京市朝阳区建国路八十八号",
    "欢迎光临",
    "请扫描二维码关注我们",
    "人民币100元",
    "电话：010-12345678",
    "上海",
    "你好，世界！",
    "生产日期：2024年5月",
    "保质期十二个月",
    "中华人民共和国",
};

TEST(GuessByteText, JapaneseInShiftJisReadsAsJapanese) {
  for (const char* text : kJapanese) {
    const auto sjis = ConvertCharset("UTF-8", "CP932", std::string(text));
    ASSERT_TRUE(sjis.has_value()) << text;
    const GuessedText guess = GuessByteText(AsBytes(*sjis));
    EXPECT_EQ(guess.text, text) << "scores: Shift JIS " << ShiftJisScore(AsBytes(*sjis)) << ", GB18030 "
                                << Gb18030Score(AsBytes(*sjis));
    EXPECT_STREQ(guess.charset, "Shift_JIS") << text;
  }
}

TEST(GuessByteText, ChineseInGb18030ReadsAsChinese) {
  for (const char* text : kChinese) {
    const auto gb = ConvertCharset("UTF-8", "GB18030", std::string(text));
    ASSERT_TRUE(gb.has_value()) << text;
    const GuessedText guess = GuessByteText(AsBytes(*gb));
    EXPECT_EQ(guess.text, text) << "scores: Shift JIS " << ShiftJisScore(AsBytes(*gb)) << ", GB18030 "
                                << Gb18030Score(AsBytes(*gb));
    EXPECT_STREQ(guess.charset, "GB18030") << text;
  }
}

TEST(GuessByteText, Utf8FirstLatin1Last) {
  for (const char* text : kJapanese) EXPECT_STREQ(GuessByteText(AsBytes(text)).charset, "UTF-8") << text;
  for (const char* text : kChinese) EXPECT_STREQ(GuessByteText(AsBytes(text)).charset, "UTF-8") << text;
  const GuessedText latin = GuessByteText(AsBytes("caf\xE9 \xFF"));
  EXPECT_STREQ(latin.charset, "ISO-8859-1");
  EXPECT_EQ(latin.text, "caf\xC3\xA9 \xC3\xBF");
  EXPECT_STREQ(GuessByteText(AsBytes("")).charset, "UTF-8");
}

TEST(GuessByteText, OnlyOneReadingValid) {
  // 80 is a byte of neither: Latin-1.
  EXPECT_STREQ(GuessByteText(AsBytes("\x80" "A")).charset, "ISO-8859-1");
  // FD is no Shift JIS lead; FD A1 is a GB18030 character.
  EXPECT_STREQ(GuessByteText(AsBytes("\xFD\xA1")).charset, "GB18030");
  // A lone B1 is half-width katakana, and a GB18030 lead cut off.
  const GuessedText kana = GuessByteText(AsBytes("A\xB1"));
  EXPECT_STREQ(kana.charset, "Shift_JIS");
  EXPECT_EQ(kana.text, "A\xEF\xBD\xB1");
}

}  // namespace
