// SPDX-License-Identifier: Apache-2.0
#include "bench/our_reads.h"

#include <span>

#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

// The first pass alone, or the whole reading ladder: same contract.
using DecodeEntry = QrResult (*)(QrDecodeWorkspace&, QrSymbolInfo&, const std::uint8_t*, std::int32_t, std::int32_t,
                                 std::int32_t, std::uint8_t*, std::int32_t&);

// Reads takes either entry through one function pointer type, so FirstPass and Ladder only forward
// their arguments; what follows the decode is then the same code for both.
QrResult FirstPass(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                   std::int32_t height, std::int32_t kind, std::uint8_t* out, std::int32_t& length) {
  return QrDecodeImage(ws, info, pixels, width, height, kind, out, length);
}

QrResult Ladder(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                std::int32_t height, std::int32_t kind, std::uint8_t* out, std::int32_t& length) {
  return QrReadSymbol(ws, info, pixels, width, height, kind, out, length);
}

// Decodes into the reader's own workspace and buffer, overwriting what the previous picture left
// there, so one reader serves one call at a time.
bool Reads(DecodeEntry decode, OurReader& reader, const render::Picture& p, const ExpectedRead& expected) {
  QrSymbolInfo info{};
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  std::int32_t length = static_cast<std::int32_t>(reader.out.size());
  if (decode(reader.workspace, info, p.pixels.data(), p.width, p.height, kQrOutputText, reader.out.data(), length) !=
      QR_OK)
    return false;
  // With nothing expected, a successful decode is enough and the stream is not split.
  if (expected.bytes == nullptr && expected.text == nullptr) return true;
  const auto segments = SplitSegmentStream(std::span(reader.out).first(static_cast<std::size_t>(length)));
  if (!segments) return false;
  // Kept in a named string because the span given to Meets points into it.
  const std::string bytes = SegmentBytes(*segments);
  return Meets(expected, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
               [&] { return SegmentText(*segments); });
}

}  // namespace

// Sized for the largest version, so the one buffer holds the output of any symbol and never grows
// between pictures.
OurReader::OurReader() : out(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText))) {}

bool FirstPassReads(OurReader& reader, const render::Picture& picture, const ExpectedRead& expected) {
  return Reads(FirstPass, reader, picture, expected);
}

bool LadderReads(OurReader& reader, const render::Picture& picture, const ExpectedRead& expected) {
  return Reads(Ladder, reader, picture, expected);
}
