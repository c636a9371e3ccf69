// SPDX-License-Identifier: Apache-2.0
// What qr2d decode prints of each file, the same one by one and in a batch
// (-j, -r): a line a symbol ("FILE: text" with several files), or under
// --json an object a symbol, each with its file; a file without a symbol
// its words on standard error and, under --json, one object with "ok": false.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/family.h"
#include "engine/locator/symbol_corners.h"
#include "engine/read_symbol.h"
#include "engine/tables.h"

using namespace qr2d::engine;

// Exit statuses; a run reports the worst of its files.
inline constexpr int kExitDecoded = 0;
inline constexpr int kExitNotDecoded = 1;  // a picture without a symbol that decodes
inline constexpr int kExitNoPicture = 2;   // a file that is no picture (or matrix) we can read; usage errors too
inline constexpr int kExitMissing = 3;
inline constexpr int kExitFolder = 4;
inline constexpr int kExitUnreadable = 5;
inline constexpr int kExitUnsupported = 6;  // a picture format not read here

struct DecodeForm {
  bool json = false;
  bool raw = false;      // each symbol's bytes as they are, a newline between two symbols
  bool named = false;    // text lines start with "FILE: "
  bool escaped = false;  // control characters shown as ^[ (standard output is a terminal)
  bool quiet = false;    // nothing on standard error
  bool verbose = false;  // the engine's code after the words of a failure
};

// One symbol read, or the engine's failure to find one.
struct DecodedSymbol {
  QrResult result = QR_OK;
  QrFamily family = QrFamily::kQr;
  QrSymbolInfo info{};  // as engine/read_symbol.h gives it for each kind
  std::vector<std::uint8_t> stream;        // the segment stream, terminator excluded
  std::optional<QrSymbolCorners> corners;  // where a picture holds it
};

// What one file gives: for standard output, for standard error, its exit
// status, and the structured-append parts among its symbols, to be joined
// once the run has read every file (not under --raw).
struct FileReport {
  std::string out;
  std::string err;
  int status = kExitDecoded;
  std::vector<std::vector<std::uint8_t>> parts;
};

// The symbols of one file; a file without any: the failure (a symbol whose
// result is not QR_OK) or none.
// What the reading ladder gave (its code, and the symbols where QR_OK) as
// the symbols to report: one failure when it read none.
std::vector<DecodedSymbol> DecodedSymbols(QrResult rc, const std::vector<QrSymbolRead>& symbols);

FileReport ReportSymbols(const DecodeForm& form, const std::string& file, const std::vector<DecodedSymbol>& symbols);

// A file that held no picture or matrix to read: text says why.
FileReport ReportUnreadable(const DecodeForm& form, const std::string& file, const std::string& text, int status);
