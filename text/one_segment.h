// SPDX-License-Identifier: Apache-2.0
// A whole text as one segment, for the small symbologies (rMQR, Micro QR)
// whose writers take a forced mode or measure a refusal in a single mode:
// which mode holds it, its bytes in that mode, and the bits its characters
// take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "text/text_encoding.h"

namespace qr2d::engine {

struct OneSegment {
  int mode = 0;                     // kQrModeNumeric .. kQrModeKanji; 0: the mode asked for cannot hold the text
  std::optional<std::string> sjis;  // Kanji: the text's Shift JIS form
  std::span<const std::uint8_t> text;

  // The segment's characters as stored: the Shift JIS form for Kanji.
  std::span<const std::uint8_t> Bytes() const {
    return sjis ? std::span(reinterpret_cast<const std::uint8_t*>(sjis->data()), sjis->size()) : text;
  }
  std::size_t Characters() const { return mode == kQrModeKanji ? Bytes().size() / 2 : Bytes().size(); }
};

// The text (UTF-8) in the mode asked for, or for Auto in the most compact of
// numeric, alphanumeric, Kanji and byte that holds all of it. Chinese is
// never held (neither symbology has it). An empty text holds in every mode.
OneSegment OneSegmentOf(std::span<const std::uint8_t> text, TextMode mode);

// The data bits of n characters of a mode, without indicator or count.
long SegmentDataBits(int mode, std::size_t n);

// The most characters of a mode whose data bits fit in room bits and whose
// count a field of countBits holds.
std::size_t MostSegmentCharacters(int mode, long room, int countBits);

// "numeric", "alphanumeric", "Kanji" or "byte", as refusals name the modes.
const char* SegmentModeWord(int mode);

}  // namespace qr2d::engine
