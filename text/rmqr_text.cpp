// SPDX-License-Identifier: Apache-2.0
#include "text/rmqr_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "engine/segments.h"
#include "engine/tables.h"
#include "text/one_segment.h"
#include "text/mode_fit.h"
#include "text/text_units.h"

namespace qr2d::engine {

namespace {

// The engine's rMQR functions number the modes their own way. A mode without an rMQR counterpart,
// including the 0 of a refused text, gives -1.
int RmqrModeOf(int mode) {
  switch (mode) {
    case kQrModeNumeric: return kRmqrModeNumeric;
    case kQrModeAlnum: return kRmqrModeAlnum;
    case kQrModeByte: return kRmqrModeByte;
    case kQrModeKanji: return kRmqrModeKanji;
    default: return -1;
  }
}

}  // namespace

std::size_t RmqrModeCapacity(int mode, int sizeIndex, int level) {
  const int rmqrMode = RmqrModeOf(mode);
  // Checked before the size and level reach the table lookups below.
  if (rmqrMode < 0 || sizeIndex < 0 || sizeIndex >= kRmqrSizeCount || (level != kRmqrLevelM && level != kRmqrLevelH))
    return 0;
  const int countBits = RmqrCountBits(rmqrMode, sizeIndex);
  // The mode indicator and the count field come off the data bits first. With 6 data codewords, 3
  // mode bits and a 3-bit count, 48 - 6 = 42 bits are left, which is 5 bytes. The count field sets
  // a second limit, here 7.
  return MostSegmentCharacters(mode, 8L * RmqrDataCodewords(sizeIndex, level) - kRmqrModeBits - countBits, countBits);
}

RmqrTextResult EncodeRmqrText(std::span<const std::uint8_t> text, TextMode mode, const RmqrEncodeRequest& request,
                              RmqrSymbol& symbol) {
  RmqrTextResult result;
  const OneSegment one = OneSegmentOf(text, mode);
  result.mode = one.mode;
  // QR_ERR_UNDEFINED can also come from the encoding below; the refusal field is what marks a mode
  // that cannot hold the text. characters stays 0 here.
  if (result.mode == 0) {
    result.code = QR_ERR_UNDEFINED;
    result.refusal = TextRefusal::Mode;
    return result;
  }
  // Set before encoding, so that a capacity refusal can still say how long the text is.
  result.characters = one.Characters();
  if (mode == TextMode::Auto && !text.empty()) {
    // The shortest mix of the four modes; the single mode above is what a
    // refusal measures the text in. (An empty text keeps its one empty
    // segment, which reads back as an empty text.)
    const std::optional<PreparedText> prepared = PrepareText(text, nullptr, true);
    result.code = prepared ? RmqrEncodeText(request, prepared->Input(), kRmqrEveryMode, symbol) : QR_ERR_UNDEFINED;
  } else {
    // The segment only points at the bytes, which for Kanji belong to one.sjis, so one must live
    // until the encoder returns.
    const RmqrSegment segment{result.mode, one.Bytes()};
    result.code = RmqrEncodeSegments(request, std::span(&segment, 1), symbol);
  }
  if (result.code != QR_OK) result.refusal = TextRefusal::Engine;
  return result;
}

std::string RmqrCapacityText(const RmqrTextResult& refused, const RmqrEncodeRequest& request) {
  // An index outside the table means the automatic size.
  const bool asked = request.sizeIndex >= 0 && request.sizeIndex < kRmqrSizeCount;
  // The search starts from size 0 and moves only to a strictly larger capacity, so the first of
  // equal sizes is kept.
  int sizeIndex = asked ? request.sizeIndex : 0;
  if (!asked)  // the size that holds the most of the mode
    for (int i = 1; i < kRmqrSizeCount; ++i)
      if (RmqrModeCapacity(refused.mode, i, request.level) > RmqrModeCapacity(refused.mode, sizeIndex, request.level))
        sizeIndex = i;
  const std::size_t most = RmqrModeCapacity(refused.mode, sizeIndex, request.level);
  // ModeUnit takes a coding type; passing the mode relies on numeric being 1 and byte 4 in both
  // numberings.
  return "the text is " + std::to_string(refused.characters) + " " + ModeUnit(refused.mode, refused.characters) +
         "; " + (asked ? "" : "the largest rMQR symbol, ") + RmqrSizeName(sizeIndex) + (asked ? "" : ",") +
         " holds at most " + std::to_string(most) + " " + ModeUnit(refused.mode, most) + " in " + SegmentModeWord(refused.mode) +
         " mode at level " + (request.level == kRmqrLevelM ? "M" : "H");
}

}  // namespace qr2d::engine
