#include "text/segment_text.h"

#include "engine/tables.h"
#include "text/charset.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    int extra = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string ByteRunText(std::span<const std::uint8_t> bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes.begin(), bytes.end());
  if (auto gb = ConvertCharset("GB18030", "UTF-8", bytes)) return *gb;
  if (auto latin = ConvertCharset("ISO-8859-1", "UTF-8", bytes)) return *latin;
  return kReplacement;  // unreachable: every byte is an ISO-8859-1 character
}

std::string ChineseText(std::span<const std::uint8_t> characters) {
  if (auto text = ConvertCharset("GB2312", "UTF-8", characters)) return *text;
  // Some character is not in GB 2312: convert one by one.
  std::string out;
  for (std::size_t i = 0; i + 1 < characters.size(); i += 2) {
    const auto one = ConvertCharset("GB2312", "UTF-8", characters.subspan(i, 2));
    out += one ? *one : kReplacement;
  }
  return out;
}

}  // namespace

std::optional<std::vector<DecodedSegment>> SplitSegmentStream(std::span<const std::uint8_t> stream) {
  std::vector<DecodedSegment> segments;
  std::size_t at = 0;
  while (at < stream.size() && stream[at] != 0) {
    DecodedSegment s;
    s.mode = stream[at++];
    if (s.mode != kQrModeNumeric && s.mode != kQrModeAlnum && s.mode != kQrModeByte && s.mode != kQrModeHanzi)
      return std::nullopt;
    const std::size_t header = s.mode == kQrModeHanzi ? 3 : 2;
    if (stream.size() - at < header) return std::nullopt;
    if (s.mode == kQrModeHanzi) s.subset = stream[at++];
    s.count = static_cast<std::uint16_t>(stream[at] << 8 | stream[at + 1]);
    at += 2;
    const std::size_t length = s.mode == kQrModeHanzi ? 2u * s.count : s.count;
    if (stream.size() - at < length) return std::nullopt;
    s.characters = stream.subspan(at, length);
    at += length;
    segments.push_back(s);
  }
  return segments;
}

std::string SegmentBytes(std::span<const DecodedSegment> segments) {
  std::string out;
  for (const DecodedSegment& s : segments) out.append(s.characters.begin(), s.characters.end());
  return out;
}

std::string SegmentText(std::span<const DecodedSegment> segments) {
  std::string out;
  std::vector<std::uint8_t> byteRun;  // a character may straddle two byte segments
  auto flushBytes = [&] {
    if (!byteRun.empty()) out += ByteRunText(byteRun);
    byteRun.clear();
  };
  for (const DecodedSegment& s : segments) {
    if (s.mode == kQrModeByte) {
      byteRun.insert(byteRun.end(), s.characters.begin(), s.characters.end());
      continue;
    }
    flushBytes();
    // Numeric and alphanumeric characters are ASCII and pass unchanged.
    out += s.mode == kQrModeHanzi ? ChineseText(s.characters) : ByteRunText(s.characters);
  }
  flushBytes();
  return out;
}

const char* SegmentModeName(std::uint8_t mode) {
  switch (mode) {
    case kQrModeNumeric: return "numeric";
    case kQrModeAlnum: return "alphanumeric";
    case kQrModeByte: return "byte";
    case kQrModeHanzi: return "chinese";
    default: return "unknown";
  }
}
