// SPDX-License-Identifier: Apache-2.0
#include "text/micro_text.h"

#include <optional>

#include "text/mode_fit.h"
#include "text/one_segment.h"
#include "text/text_units.h"

namespace qr2d::engine {

namespace {

// Level L where M1 may be written: M1 detection-only first, then L in M2-M4.
template <typename Encode>
QrResult EncodeAtLevel(const MicroSymbolInfo& request, Encode&& encode) {
  // Works on a copy, because the first attempt changes version and level and the second one needs
  // the request as it came. `encode` may therefore run twice.
  MicroSymbolInfo info = request;
  if (request.level == MicroLevel::L && request.version <= kMicroMinVersion) {
    info.version = kMicroMinVersion;
    info.level = MicroLevel::DetectionOnly;
    const QrResult rc = encode(info);
    // Only a text too long for M1, with no version asked for (0), goes on to the larger symbols.
    // Other errors, and a request for M1 itself, end here.
    if (rc != QR_ERR_CAPACITY || request.version == kMicroMinVersion) return rc;
    info = request;
  }
  return encode(info);
}

}  // namespace

int MicroVersionOfName(std::string_view name) {
  if (name.size() != 2 || (name[0] != 'M' && name[0] != 'm')) return 0;
  // "M3" gives '3' - '0' = 3; a character that is no digit from 1 to 4 falls outside the range and
  // gives 0, which elsewhere means that no version was asked for.
  const int version = name[1] - '0';
  return version >= kMicroMinVersion && version <= kMicroMaxVersion ? version : 0;
}

int MicroRequestedSymbol(int version, MicroLevel level) {
  // M1 is written with error detection only, so a request for L there is mapped the same way as in
  // EncodeAtLevel.
  if (version == kMicroMinVersion && level == MicroLevel::L) level = MicroLevel::DetectionOnly;
  return MicroSymbolNumber(version, level);
}

std::size_t MicroModeCapacity(int mode, int symbolNumber) {
  // Takes in the negative number MicroRequestedSymbol gives for a version and level that do not go
  // together.
  if (symbolNumber < 0 || symbolNumber >= static_cast<int>(kMicroSymbols.size())) return 0;
  const MicroSymbolEntry& entry = kMicroSymbols[static_cast<std::size_t>(symbolNumber)];
  const int countBits = MicroCountBits(mode, entry.version);
  // No count field means that this version does not have the mode.
  if (countBits == 0) return 0;
  // The mode indicator and the count field come out of the symbol's data bits first; the
  // characters get what remains.
  return MostSegmentCharacters(mode, entry.dataBits - MicroModeIndicatorBits(entry.version) - countBits, countBits);
}

MicroTextResult EncodeMicroText(std::span<const std::uint8_t> text, TextMode mode, const MicroSymbolInfo& request,
                                MicroSymbol& symbol) {
  MicroTextResult result;
  const OneSegment one = OneSegmentOf(text, mode);
  // Mode and character count are filled in even for Auto, where the encoder gets the prepared text
  // instead of this segment, because MicroCapacityText words its refusal from them.
  result.mode = one.mode;
  if (result.mode == 0) {
    result.code = QR_ERR_UNDEFINED;
    result.refusal = TextRefusal::Mode;
    return result;
  }
  result.characters = one.Characters();
  // Refuses an impossible pair of version and level before any encoding is tried. Version 0 leaves
  // the choice open and is not checked.
  if (request.version != 0 && MicroRequestedSymbol(request.version, request.level) < 0) {
    result.code = QR_ERR_UNDEFINED;
    result.refusal = TextRefusal::Engine;
    return result;
  }
  // Large enough for the largest symbol, as the size is known only once the encoder has chosen
  // one.
  std::vector<std::uint8_t> matrix(kMicroMaxModules);
  int size = 0;
  // Prepared outside the lambda, so that a second attempt after M1 uses the same result.
  std::optional<PreparedText> prepared;
  if (mode == TextMode::Auto && !text.empty()) prepared = PrepareText(text, nullptr, true);
  const MicroSegment segment{result.mode, one.Bytes()};
  result.code = EncodeAtLevel(request, [&](MicroSymbolInfo info) {
    const QrResult rc = mode == TextMode::Auto && !text.empty()
                            ? (prepared ? MicroEncodeText(info, prepared->Input(), kMicroEveryMode, matrix, size)
                                        : QR_ERR_UNDEFINED)
                            : MicroEncodeSegments(info, std::span(&segment, 1), matrix, size);
    // Records the attempt that succeeded, not the request: a text that fits M1 leaves
    // DetectionOnly here though L was asked for.
    if (rc == QR_OK) symbol.info = info;
    return rc;
  });
  // On a refusal `symbol` keeps what it held before, since its fields are set only on success.
  if (result.code != QR_OK) {
    result.refusal = TextRefusal::Engine;
    return result;
  }
  // Cuts the buffer down to the symbol: a size of 11 keeps 121 modules.
  matrix.resize(static_cast<std::size_t>(size) * size);
  symbol.modules = std::move(matrix);
  symbol.size = size;
  return result;
}

std::string MicroCapacityText(const MicroTextResult& refused, const MicroSymbolInfo& request) {
  const bool asked = request.version != 0;
  // With no version asked for, the largest one stands in, so the message names the most that could
  // have fitted at this level.
  const int symbolNumber = MicroRequestedSymbol(asked ? request.version : kMicroMaxVersion, request.level);
  const MicroSymbolEntry& entry = kMicroSymbols[static_cast<std::size_t>(symbolNumber < 0 ? 0 : symbolNumber)];
  const std::string name = "M" + std::to_string(entry.version);
  const std::string text = "the text is " + std::to_string(refused.characters) + " " +
                           ModeUnit(refused.mode, refused.characters) + "; ";
  // Answered before the capacity, which would be a bare 0 for a mode the symbol lacks and would
  // not tell the reader why.
  if (MicroCountBits(refused.mode, entry.version) == 0)
    return text + name + " has no " + SegmentModeWord(refused.mode) + " mode (M1 has numeric only, M2 adds " +
           "alphanumeric, M3 byte and Kanji)";
  const std::size_t most = MicroModeCapacity(refused.mode, symbolNumber);
  // Indexed by the value of MicroLevel, so the order must follow that enum. The '-' only holds the
  // place of DetectionOnly, which is worded separately below.
  const char levels[] = {'-', 'L', 'M', 'Q'};
  return text + (asked ? "" : "the largest Micro QR symbol, ") + name + (asked ? "" : ",") + " holds at most " +
         std::to_string(most) + " " + ModeUnit(refused.mode, most) + " in " + SegmentModeWord(refused.mode) +
         " mode " +
         (entry.level == MicroLevel::DetectionOnly
              ? std::string("with error detection only")
              : std::string("at level ") + levels[static_cast<int>(entry.level)]);
}

}  // namespace qr2d::engine
