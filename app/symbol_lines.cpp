// SPDX-License-Identifier: Apache-2.0
#include "app/symbol_lines.h"

#include <string>

#include "text/append_report.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace {

// The symbol's text; reportedLength < 0: all its records.
std::string SymbolText(std::span<const std::uint8_t> records, std::int32_t reportedLength) {
  // Records that cannot be split give an empty text, and the symbol still takes its place in the
  // list.
  const auto segments = SplitSegmentStream(records);
  if (!segments) return {};
  std::vector<DecodedSegment> kept;
  std::int64_t consumed = 0;  // 3 + count per record read, as the length stop counts
  for (const DecodedSegment& segment : *segments) {
    // Tested before a record is taken, so one that starts exactly at the length is kept whole.
    // With counts 5, 4 and 10 and a length of 8, the second starts at 8 and stays; the third, at
    // 15, is dropped.
    if (reportedLength >= 0 && consumed > reportedLength) break;
    kept.push_back(segment);
    consumed += 3 + segment.count;
  }
  return SymbolLine(kept);
}

}  // namespace

SymbolLines TakeSymbolLines(const std::vector<QrSymbolRead>& symbols, bool lengthStop, AppendJoiner& joiner) {
  SymbolLines shown;
  std::vector<SymbolToShow> read;
  for (const QrSymbolRead& symbol : symbols) {
    QPolygonF outline;
    for (const QrPointF& corner : symbol.corners) outline << QPointF(corner.x, corner.y);
    // Every symbol gets its outline, seen before or not; only the corrections and kinds below are
    // limited to fresh ones.
    shown.outlines.push_back(outline);
    read.push_back({symbol.output, SymbolText(symbol.output, lengthStop ? symbol.length : -1)});
  }
  // The fresh flags are read by symbol index below, so read must hold one entry a symbol, in the
  // same order.
  const SymbolsReadOut out = ReadOutSymbols(read, joiner, lengthStop);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (!out.fresh[i]) continue;
    const QrSymbolRead& s = symbols[i];
    shown.freshCorrections.push_back(s.info.correctedCount);
    // A QR Code adds an empty text rather than nothing, which keeps the kinds in step with the
    // corrections.
    shown.freshKinds << (s.family == QrFamily::kQr ? QString()
                                                   : QStringLiteral("%1 %2").arg(QString::fromUtf8(QrFamilyName(s.family)),
                                                                                 QString::fromStdString(QrVersionName(s.family, s.info.version))));
  }
  for (const std::string& line : out.lines) shown.lines << QString::fromStdString(line);
  for (const std::string& status : out.partStatus) shown.partStatus << QString::fromStdString(status);
  shown.finished = out.finished;
  return shown;
}
