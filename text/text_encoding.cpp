// SPDX-License-Identifier: Apache-2.0
#include "text/text_encoding.h"

#include <algorithm>

#include "engine/encoder.h"

#include "text/byte_text_guess.h"
#include "text/eci_charsets.h"
#include "text/text_units.h"

namespace qr2d::engine {

namespace {

// Turns a text into one symbol or a structured-append series by trying several ways to write it
// and keeping the one with the smallest version. EncodeText has the text prepared as bytes and
// character units, Candidates pairs it with sets of allowed modes in order of preference, and
// EncodeCandidate builds the symbols. For a single symbol a planning pass normally cuts the list
// to one candidate before anything is built. The caller's symbols are replaced only on success;
// otherwise a code and a refusal come back.
constexpr std::uint32_t kSingleByteModes =
    QrModeBit(kQrModeNumeric) | QrModeBit(kQrModeAlnum) | QrModeBit(kQrModeByte);

// One way to write the text: its characters and the modes allowed.
struct Candidate {
  PreparedText text;
  std::uint32_t modes;
};

// The text with its non-ASCII characters kept out of byte mode, or nothing
// when one of them has neither allowed double-byte form.
std::optional<Candidate> DoubleByteOnly(const PreparedText& text, bool kanji, bool hanzi) {
  // Works on a copy, since the units change below and the caller's text also serves the other
  // candidates.
  Candidate c{text, kSingleByteModes};
  if (kanji) c.modes |= QrModeBit(kQrModeKanji);
  if (hanzi) c.modes |= QrModeBit(kQrModeHanzi);
  for (QrInputUnit& u : c.text.units) {
    // Clearing the values of a mode that is not allowed makes the test below count only forms this
    // candidate may use.
    if (!kanji) u.kanji = -1;
    if (!hanzi) u.hanzi = -1;
    // One-byte characters keep byte mode, so ASCII can still be written there.
    if (u.length == 1) continue;
    if (u.kanji < 0 && u.hanzi < 0) return std::nullopt;
    u.byteMode = false;
  }
  return c;
}

// The order is the preference, because EncodeText keeps the earlier of two equal candidates. A
// forced mode gives exactly one candidate, even if the text does not fit that mode; the encoder
// then reports it.
std::vector<Candidate> Candidates(const TextEncoding& how, const PreparedText& text) {
  switch (how.mode) {
    case TextMode::Byte: return {{text, QrModeBit(kQrModeByte)}};
    case TextMode::Numeric: return {{text, QrModeBit(kQrModeNumeric)}};
    case TextMode::Alphanumeric: return {{text, QrModeBit(kQrModeAlnum)}};
    case TextMode::Kanji: return {{text, QrModeBit(kQrModeKanji)}};
    case TextMode::Chinese: return {{text, QrModeBit(kQrModeHanzi)}};
    case TextMode::Auto: break;
  }
  std::vector<Candidate> all;
  if (how.eci) return {{text, kSingleByteModes}};
  // Also true for an empty text. The double-byte modes then have nothing to hold, and the plain
  // candidate stands alone.
  const bool ascii = std::all_of(text.units.begin(), text.units.end(), [](const QrInputUnit& u) { return u.length == 1; });
  if (auto kanji = DoubleByteOnly(text, true, false); kanji && !ascii) all.push_back(std::move(*kanji));
  all.push_back({text, kSingleByteModes});
  if (!ascii) {
    if (auto both = DoubleByteOnly(text, true, true)) all.push_back(std::move(*both));
    if (auto hanzi = DoubleByteOnly(text, false, true)) all.push_back(std::move(*hanzi));
  }
  return all;
}

// The largest version among the symbols.
int LargestVersion(const std::vector<QrEncodedSymbol>& symbols) {
  int v = 0;
  for (const QrEncodedSymbol& s : symbols) v = std::max(v, s.info.version);
  return v;
}

QrMixedOptions OptionsOf(const Candidate& c, const TextEncoding& how) {
  QrMixedOptions options;
  options.modes = c.modes;
  if (how.eci) options.eci = static_cast<std::int32_t>(*how.eci);
  if (how.minVersion > 0) options.minVersion = how.minVersion;
  return options;
}

QrResult EncodeCandidate(const QrSymbolInfo& info, const Candidate& c, const TextEncoding& how,
                         std::vector<QrEncodedSymbol>& symbols) {
  const QrMixedOptions options = OptionsOf(c, how);
  if (how.parts != 0) return QrEncodeStructuredAppend(info, c.text.Input(), options, how.parts, symbols);
  QrEncodedSymbol one;
  one.info = info;
  // The size is known only after encoding, so the buffer starts at its largest and is then cut to
  // size times size, 441 entries for a 21 by 21 symbol.
  one.matrix.assign(kQrMaxModules, 0);
  const QrResult rc = QrEncodeMixed(one.info, c.text.Input(), options, one.matrix, one.size);
  if (rc != QR_OK) return rc;
  one.matrix.resize(static_cast<std::size_t>(one.size) * one.size);
  symbols = {std::move(one)};
  return QR_OK;
}

}  // namespace

TextEncodingResult EncodeText(const QrSymbolInfo& info, std::span<const std::uint8_t> text, const TextEncoding& how,
                              std::vector<QrEncodedSymbol>& symbols) {
  const char* charset = how.eci ? EciCharset(*how.eci) : nullptr;
  if (charset != nullptr && std::string_view(charset) == "UTF-8") {
    // This check must come before charset is cleared: with a null charset PrepareText accepts
    // malformed input as plain bytes, which would then be announced as UTF-8.
    if (!IsValidUtf8(text)) return {QR_ERR_UNDEFINED, TextRefusal::Charset};
    charset = nullptr;  // the text is UTF-8 already
  }
  const bool doubleByte = how.mode == TextMode::Auto || how.mode == TextMode::Kanji || how.mode == TextMode::Chinese;
  const auto prepared = PrepareText(text, charset, doubleByte);
  if (!prepared) return {QR_ERR_UNDEFINED, TextRefusal::Charset};
  // Units are characters, not bytes: three characters cannot fill four parts, however many bytes
  // they take.
  if (how.parts != 0 && prepared->units.size() < static_cast<std::size_t>(how.parts))
    return {QR_ERR_UNDEFINED, TextRefusal::TooShort};

  std::vector<Candidate> candidates = Candidates(how, *prepared);
  if (how.parts == 0 && candidates.size() > 1) {
    // One symbol: the candidate of the smallest version (the first of
    // equals) is found by planning each, and only it is built.
    std::size_t chosen = candidates.size();
    int smallest = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      int version = 0;
      // A candidate that cannot be planned drops out without ending the search.
      if (QrMixedVersion(info, candidates[i].text.Input(), OptionsOf(candidates[i], how), version) != QR_OK) continue;
      // chosen equal to the list's size means none found yet. Versions 3, 2, 2 choose index 1, as
      // the strict comparison leaves the earlier of equals in place.
      if (chosen == candidates.size() || version < smallest) chosen = i, smallest = version;
    }
    // When no candidate can be planned the list stays whole, so the loop below meets the errors
    // and has a code to return.
    if (chosen < candidates.size()) {
      Candidate kept = std::move(candidates[chosen]);
      candidates.clear();
      candidates.push_back(std::move(kept));
    }
  }
  QrResult first = QR_OK;
  std::vector<QrEncodedSymbol> best;
  for (const Candidate& c : candidates) {
    std::vector<QrEncodedSymbol> these;
    const QrResult rc = EncodeCandidate(info, c, how, these);
    if (rc != QR_OK) {
      // Keeps the code of the earliest failure, that of the most preferred candidate to fail.
      if (first == QR_OK) first = rc;
      continue;
    }
    // A series is judged by its largest symbol: largest versions 4, 4, 3 keep the third candidate,
    // while 4, 4, 4 keep the first.
    if (best.empty() || LargestVersion(these) < LargestVersion(best)) best = std::move(these);
  }
  if (best.empty()) {
    const bool forced = how.mode != TextMode::Auto;
    // Only a forced mode can be blamed for an undefined character; under Auto the same code is
    // passed on as the engine's.
    return {first, forced && first == QR_ERR_UNDEFINED ? TextRefusal::Mode : TextRefusal::Engine};
  }
  symbols = std::move(best);
  return {};
}

}  // namespace qr2d::engine
