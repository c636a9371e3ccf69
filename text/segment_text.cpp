// SPDX-License-Identifier: Apache-2.0
#include "text/segment_text.h"

#include <cctype>

#include "engine/parser.h"
#include "engine/tables.h"
#include "text/byte_text_guess.h"
#include "text/charset.h"
#include "text/eci_charsets.h"

namespace qr2d::engine {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kGroupSeparator = '\x1D';

// Two-byte characters of one character set, one by one where the whole run
// does not convert.
std::string DoubleByteText(const char* charset, std::span<const std::uint8_t> characters) {
  // One bad pair makes the whole conversion fail; only then is the run taken apart, so that its
  // good characters survive.
  if (auto text = ConvertCharset(charset, "UTF-8", characters)) return *text;
  std::string out;
  // An odd last byte has no partner and is left out.
  for (std::size_t i = 0; i + 1 < characters.size(); i += 2) {
    const auto one = ConvertCharset(charset, "UTF-8", characters.subspan(i, 2));
    out += one ? *one : kReplacement;
  }
  return out;
}

// A run of byte segments in a known character set, or guessed.
std::string ByteRunText(std::span<const std::uint8_t> bytes, const char* charset) {
  if (charset == nullptr) return GuessByteText(bytes).text;
  if (auto text = ConvertCharset(charset, "UTF-8", bytes)) return *text;
  // Not valid in the announced set: what can be shown, byte by byte.
  std::string out;
  // A byte that is no character by itself in this set becomes one U+FFFD, so a broken run can give
  // several of them for one character.
  for (const std::uint8_t b : bytes) {
    const auto one = ConvertCharset(charset, "UTF-8", std::span(&b, 1));
    out += one ? *one : kReplacement;
  }
  return out;
}

// Alphanumeric characters under FNC1: "%" stands for the separator, "%%" for "%".
std::string Gs1Alphanumeric(std::span<const std::uint8_t> characters) {
  std::string out;
  // Read from left to right, taking a double "%" as one unit: "A%%B%C" becomes A, "%", B, the
  // separator, C. A single "%" at the end is a separator too.
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] != '%') {
      out += static_cast<char>(characters[i]);
    } else if (i + 1 < characters.size() && characters[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += kGroupSeparator;
    }
  }
  return out;
}

// Bytes of the characters of a segment of this mode and count; 0 for the
// modes without characters.
std::size_t CharacterBytes(std::uint8_t mode, std::uint16_t count) {
  if (mode == kQrModeHanzi || mode == kQrModeKanji) return 2u * count;
  if (mode == kQrModeNumeric || mode == kQrModeAlnum || mode == kQrModeByte) return count;
  return 0;
}

// The header of a segment without characters; false when it is cut short or
// malformed.
bool SplitHeaderSegment(std::span<const std::uint8_t> stream, std::size_t& at, DecodedSegment& s) {
  // at never passes the end of the stream, so this cannot wrap around.
  const std::size_t left = stream.size() - at;
  switch (s.mode) {
    case kQrModeFnc1First: return true;
    case kQrModeFnc1Second:
      if (left < 1) return false;
      s.applicationIndicator = stream[at++];
      return true;
    case kQrModeStructuredAppend:
      if (left < 2) return false;
      // The high half is the position, the low half the number of symbols less one: 0x13 is
      // position 1 of 4 symbols, the second one.
      s.position = static_cast<std::uint8_t>(stream[at] >> 4);
      s.total = static_cast<std::uint8_t>((stream[at] & 0x0F) + 1);
      s.parity = stream[at + 1];
      at += 2;
      return true;
    case kQrModeEci: {
      if (left < 1) return false;
      const int length = QrEciDesignatorLength(stream[at]);
      // The length must be 1 to 3 from here on, as it indexes kValueBits and counts the bytes
      // read.
      if (length == 0 || left < static_cast<std::size_t>(length)) return false;
      // The designator's leading 0, 10 or 110 bits are not part of the number.
      static constexpr std::uint8_t kValueBits[] = {0, 0x7F, 0x3F, 0x1F};
      // The first byte gives the top bits and the others follow, high byte first: 0x83 0xE8 is 3
      // << 8 | 0xE8 = 1000.
      s.eci = stream[at] & kValueBits[length];
      for (int i = 1; i < length; ++i) s.eci = s.eci << 8 | stream[at + i];
      at += static_cast<std::size_t>(length);
      return true;
    }
    // An unknown mode has no known length, so the next segment could not be found;
    // SplitSegmentStream gives up on the whole stream.
    default: return false;
  }
}

}  // namespace

std::optional<std::vector<DecodedSegment>> SplitSegmentStream(std::span<const std::uint8_t> stream,
                                                              std::size_t* end) {
  std::vector<DecodedSegment> segments;
  std::size_t at = 0;
  // An empty stream, or one that starts with the zero byte, gives an empty list, not a failure.
  while (at < stream.size() && stream[at] != 0) {
    DecodedSegment s;
    s.mode = stream[at++];
    const bool hasCharacters = s.mode == kQrModeNumeric || s.mode == kQrModeAlnum || s.mode == kQrModeByte ||
                               s.mode == kQrModeHanzi || s.mode == kQrModeKanji;
    if (!hasCharacters) {
      if (!SplitHeaderSegment(stream, at, s)) return std::nullopt;
      segments.push_back(s);
      continue;
    }
    // The two bytes of the count, and for Chinese the subset byte before them.
    const std::size_t header = s.mode == kQrModeHanzi ? 3 : 2;
    if (stream.size() - at < header) return std::nullopt;
    if (s.mode == kQrModeHanzi) s.subset = stream[at++];
    // High byte first: 0x01 0x02 is 258 characters.
    s.count = static_cast<std::uint16_t>(stream[at] << 8 | stream[at + 1]);
    at += 2;
    const std::size_t length = CharacterBytes(s.mode, s.count);
    // Compared with what is left, so that a count larger than the stream is refused before subspan
    // is called.
    if (stream.size() - at < length) return std::nullopt;
    // A view into the stream, not a copy: the stream must outlive the returned segments.
    s.characters = stream.subspan(at, length);
    at += length;
    segments.push_back(s);
  }
  // Written on success only; after a refusal the caller's value is unchanged.
  if (end != nullptr) *end = at;
  return segments;
}

std::string SegmentBytes(std::span<const DecodedSegment> segments) {
  std::string out;
  // Segments without characters, such as ECI or FNC1, have an empty span and add nothing.
  for (const DecodedSegment& s : segments) out.append(s.characters.begin(), s.characters.end());
  return out;
}

std::string SegmentText(std::span<const DecodedSegment> segments) {
  std::string out;
  const char* charset = nullptr;  // the ECI's; nullptr (none, or one we do not know): guess
  bool gs1 = false;
  std::vector<std::uint8_t> byteRun;  // a character may straddle byte segments (and symbols)
  // Converts the collected bytes with the character set in force at the moment of the call, so it
  // has to run before charset changes and before other text is appended.
  auto flushBytes = [&] {
    if (!byteRun.empty()) out += ByteRunText(byteRun, charset);
    byteRun.clear();
  };
  for (const DecodedSegment& s : segments) {
    switch (s.mode) {
      // Held back, not converted yet: the next segment may bring the rest of a character.
      case kQrModeByte: byteRun.insert(byteRun.end(), s.characters.begin(), s.characters.end()); continue;
      case kQrModeEci:
        // The bytes collected so far belong to the previous character set.
        flushBytes();
        charset = EciCharset(s.eci);
        continue;
      // Adds no text, so the byte run stays open across it, as it does across a structured append
      // header.
      case kQrModeFnc1First: gs1 = true; continue;
      case kQrModeFnc1Second:
        // Earlier bytes have to come out before the indicator.
        flushBytes();
        out += ApplicationIndicatorText(s.applicationIndicator);
        gs1 = true;
        continue;
      case kQrModeStructuredAppend: continue;
      default: break;
    }
    // The modes that get here append text of their own, so waiting bytes go first to keep the
    // order of the message.
    flushBytes();
    if (s.mode == kQrModeHanzi)
      out += DoubleByteText("GB2312", s.characters);
    else if (s.mode == kQrModeKanji)
      out += DoubleByteText("CP932", s.characters);
    else if (s.mode == kQrModeAlnum && gs1)
      out += Gs1Alphanumeric(s.characters);
    else  // numeric and alphanumeric characters are ASCII
      out.append(s.characters.begin(), s.characters.end());
  }
  // A message that ends in byte mode still has its last run waiting.
  flushBytes();
  return out;
}

std::string ApplicationIndicatorText(std::uint8_t value) {
  // Always two digits: 7 gives "07", 42 gives "42".
  if (value <= 99) return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  // 165 gives 65, the letter A. The result lies in 0..155, within the range isalpha accepts.
  const int letter = value - 100;
  if (std::isalpha(letter) != 0) return std::string(1, static_cast<char>(letter));
  return std::string();
}

const char* SegmentModeName(std::uint8_t mode) {
  switch (mode) {
    case kQrModeNumeric: return "numeric";
    case kQrModeAlnum: return "alphanumeric";
    case kQrModeByte: return "byte";
    case kQrModeKanji: return "kanji";
    case kQrModeHanzi: return "chinese";
    case kQrModeEci: return "eci";
    case kQrModeStructuredAppend: return "structured append";
    case kQrModeFnc1First: return "fnc1 first";
    case kQrModeFnc1Second: return "fnc1 second";
    default: return "unknown";
  }
}

}  // namespace qr2d::engine
