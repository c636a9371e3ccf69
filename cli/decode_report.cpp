// SPDX-License-Identifier: Apache-2.0
#include "cli/decode_report.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/shown_name.h"
#include "cli/symbol_json.h"
#include "text/result_text.h"
#include "text/segment_text.h"
#include "text/structured_append.h"
#include "text/terminal_safe.h"

using namespace qr2d::engine;

namespace {

using Json = nlohmann::ordered_json;

// "FILE: words" for standard error; texts of the image layer may begin with
// a space of their own.
std::string ErrorLine(const DecodeForm& form, const std::string& file, const std::string& text) {
  // An empty string means nothing to print, so callers can store the result in err without testing
  // quiet themselves.
  if (form.quiet) return {};
  // Keeps exactly one space after the colon when the text brings one: both "x" and " x" give
  // "FILE: x".
  const char* sep = !text.empty() && text.front() == ' ' ? ":" : ": ";
  return ShownName(file, stderr) + sep + text + "\n";
}

// Positions count from 0, so 0 and 1 are parts of a total of 2. A header with position 2 of 2 is
// no part, and the symbol is then shown like an ordinary one.
bool IsAppendPart(const std::vector<DecodedSegment>& segments) {
  const auto header = FindAppendHeader(segments);
  return header && header->position < header->total;
}

std::string TextLine(const DecodeForm& form, const std::string& file, const std::vector<DecodedSegment>& segments) {
  std::string text = SegmentText(segments);
  // Only the symbol's text is escaped here; the file name goes through ShownName on its own.
  if (form.escaped) text = EscapeForTerminal(text);
  return (form.named ? ShownName(file, stdout) + ": " : std::string()) + text + "\n";
}

FileReport NotDecoded(const DecodeForm& form, const std::string& file, QrResult code) {
  FileReport report;
  report.status = kExitNotDecoded;
  if (form.json) {
    report.out = JsonLine({{"file", file}, {"ok", false}, {"code", QrResultCode(code)}, {"message", QrResultMessage(code)}});
  } else {
    report.err = ErrorLine(form, file, form.verbose ? QrResultText(code) : QrResultMessage(code));
  }
  return report;
}

}  // namespace

std::vector<DecodedSymbol> DecodedSymbols(QrResult rc, const std::vector<QrSymbolRead>& symbols) {
  // A failed read becomes a single entry with an empty stream, which carries the code to
  // ReportSymbols.
  if (rc != QR_OK) return {DecodedSymbol{rc, QrFamily::kQr, QrSymbolInfo{}, {}, std::nullopt}};
  std::vector<DecodedSymbol> decoded;
  // Only the first length bytes of output belong to the symbol, so length must not exceed the size
  // of output.
  for (const QrSymbolRead& s : symbols)
    decoded.push_back({QR_OK, s.family, s.info,
                       std::vector<std::uint8_t>(s.output.begin(), s.output.begin() + s.length), s.corners});
  return decoded;
}

FileReport ReportSymbols(const DecodeForm& form, const std::string& file, const std::vector<DecodedSymbol>& symbols) {
  FileReport report;
  // Stays in place when the list is empty or when the streams that were read do not split;
  // otherwise the last engine failure in the list is the one reported.
  QrResult failure = QR_ERR_UNDEFINED;
  bool any = false;
  for (const DecodedSymbol& symbol : symbols) {
    const auto segments = symbol.result == QR_OK ? SplitSegmentStream(symbol.stream) : std::nullopt;
    if (!segments) {
      if (symbol.result != QR_OK) failure = symbol.result;
      continue;
    }
    // Taken before any is set, so the newline goes between symbols only: "A" and "B" give "A",
    // newline, "B" with none at the end.
    const bool first = !any;
    any = true;
    if (form.raw) {
      if (!first) report.out += '\n';
      report.out += SegmentBytes(*segments);
      continue;
    }
    // A part of a structured-append message is shown joined, once all are read.
    const bool part = IsAppendPart(*segments);
    // Under JSON a part gets its own record now as well as going to the joiner; as text it stays
    // unprinted here.
    if (part) report.parts.push_back(symbol.stream);
    if (form.json) {
      Json record = {{"file", file}, {"ok", true}};
      record.update(SymbolJson(symbol.family, symbol.info, *segments, symbol.corners));
      report.out += JsonLine(record);
    } else if (!part) {
      report.out += TextLine(form, file, *segments);
    }
  }
  // One decoded symbol is enough for success: failures beside it are dropped and the status stays
  // kExitDecoded.
  return any ? report : NotDecoded(form, file, failure);
}

FileReport ReportUnreadable(const DecodeForm& form, const std::string& file, const std::string& text, int status) {
  FileReport report;
  report.status = status;
  report.err = ErrorLine(form, file, text);
  // Under JSON the reason goes to both streams, unless quiet has emptied the error line.
  if (form.json) report.out = JsonLine({{"file", file}, {"ok", false}, {"message", text}});
  return report;
}
