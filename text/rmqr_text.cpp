#include "text/rmqr_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/kanji.h"
#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "engine/segments.h"
#include "engine/tables.h"
#include "text/charset.h"
#include "text/mode_fit.h"
#include "text/text_units.h"

namespace qr2d::engine {

namespace {

bool AllDigits(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

bool AllAlphanumeric(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return QrAlphanumericValue(c) >= 0; });
}

// The text's Shift JIS form when every character is a Kanji-mode one.
std::optional<std::string> KanjiBytes(std::span<const std::uint8_t> text) {
  std::optional<std::string> sjis = ConvertCharset("UTF-8", "SHIFT_JIS", text);
  if (!sjis || sjis->empty() || sjis->size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < sjis->size(); i += 2)
    if (QrKanjiValue(static_cast<std::uint8_t>((*sjis)[i]), static_cast<std::uint8_t>((*sjis)[i + 1])) < 0)
      return std::nullopt;
  return sjis;
}

int RmqrModeOf(int mode) {
  switch (mode) {
    case kQrModeNumeric: return kRmqrModeNumeric;
    case kQrModeAlnum: return kRmqrModeAlnum;
    case kQrModeByte: return kRmqrModeByte;
    case kQrModeKanji: return kRmqrModeKanji;
    default: return -1;
  }
}

long DataBits(int mode, std::size_t n) {
  const long count = static_cast<long>(n);
  switch (mode) {
    case kQrModeNumeric: return 10 * (count / 3) + (count % 3 == 0 ? 0 : count % 3 == 1 ? 4 : 7);
    case kQrModeAlnum: return 11 * (count / 2) + 6 * (count % 2);
    case kQrModeByte: return 8 * count;
    case kQrModeKanji: return 13 * count;
    default: return 0;
  }
}

}  // namespace

std::size_t RmqrModeCapacity(int mode, int sizeIndex, int level) {
  const int rmqrMode = RmqrModeOf(mode);
  if (rmqrMode < 0 || sizeIndex < 0 || sizeIndex >= kRmqrSizeCount || (level != kRmqrLevelM && level != kRmqrLevelH))
    return 0;
  const int countBits = RmqrCountBits(rmqrMode, sizeIndex);
  const long room = 8L * RmqrDataCodewords(sizeIndex, level) - kRmqrModeBits - countBits;
  const std::size_t largestCount = (std::size_t{1} << countBits) - 1;
  std::size_t n = 0;
  while (n < largestCount && DataBits(mode, n + 1) <= room) ++n;
  return n;
}

RmqrTextResult EncodeRmqrText(std::span<const std::uint8_t> text, TextMode mode, const RmqrEncodeRequest& request,
                              RmqrSymbol& symbol) {
  RmqrTextResult result;
  std::optional<std::string> sjis;
  switch (mode) {
    case TextMode::Auto:
      if (AllDigits(text)) result.mode = kQrModeNumeric;
      else if (AllAlphanumeric(text)) result.mode = kQrModeAlnum;
      else if ((sjis = KanjiBytes(text))) result.mode = kQrModeKanji;
      else result.mode = kQrModeByte;
      break;
    case TextMode::Numeric: result.mode = AllDigits(text) ? kQrModeNumeric : 0; break;
    case TextMode::Alphanumeric: result.mode = AllAlphanumeric(text) ? kQrModeAlnum : 0; break;
    case TextMode::Kanji: result.mode = text.empty() || (sjis = KanjiBytes(text)) ? kQrModeKanji : 0; break;
    case TextMode::Byte: result.mode = kQrModeByte; break;
    case TextMode::Chinese: result.mode = 0; break;  // rMQR has no Chinese mode
  }
  if (result.mode == 0) {
    result.code = QR_ERR_UNDEFINED;
    result.refusal = TextRefusal::Mode;
    return result;
  }
  const std::span<const std::uint8_t> bytes =
      sjis ? std::span(reinterpret_cast<const std::uint8_t*>(sjis->data()), sjis->size()) : text;
  result.characters = result.mode == kQrModeKanji ? bytes.size() / 2 : bytes.size();
  if (mode == TextMode::Auto && !text.empty()) {
    // The shortest mix of the four modes; the single mode above is what a
    // refusal measures the text in. (An empty text keeps its one empty
    // segment, which reads back as an empty text.)
    const std::optional<PreparedText> prepared = PrepareText(text, nullptr, true);
    result.code = prepared ? RmqrEncodeText(request, prepared->Input(), kRmqrEveryMode, symbol) : QR_ERR_UNDEFINED;
  } else {
    const RmqrSegment segment{result.mode, bytes};
    result.code = RmqrEncodeSegments(request, std::span(&segment, 1), symbol);
  }
  if (result.code != QR_OK) result.refusal = TextRefusal::Engine;
  return result;
}

std::string RmqrCapacityText(const RmqrTextResult& refused, const RmqrEncodeRequest& request) {
  const bool asked = request.sizeIndex >= 0 && request.sizeIndex < kRmqrSizeCount;
  int sizeIndex = asked ? request.sizeIndex : 0;
  if (!asked)  // the size that holds the most of the mode
    for (int i = 1; i < kRmqrSizeCount; ++i)
      if (RmqrModeCapacity(refused.mode, i, request.level) > RmqrModeCapacity(refused.mode, sizeIndex, request.level))
        sizeIndex = i;
  const std::size_t most = RmqrModeCapacity(refused.mode, sizeIndex, request.level);
  const char* modeName = refused.mode == kQrModeNumeric ? "numeric"
                         : refused.mode == kQrModeAlnum ? "alphanumeric"
                         : refused.mode == kQrModeKanji ? "Kanji"
                                                        : "byte";
  return "the text is " + std::to_string(refused.characters) + " " + ModeUnit(refused.mode, refused.characters) +
         "; " + (asked ? "" : "the largest rMQR symbol, ") + RmqrSizeName(sizeIndex) + (asked ? "" : ",") +
         " holds at most " + std::to_string(most) + " " + ModeUnit(refused.mode, most) + " in " + modeName +
         " mode at level " + (request.level == kRmqrLevelM ? "M" : "H");
}

}  // namespace qr2d::engine
