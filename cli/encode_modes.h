// SPDX-License-Identifier: Apache-2.0
// qr2d encode's choice of data modes, ECI and structured append: the text
// to symbols through the library's encoder (qr2d::encode).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/tables.h"

using namespace qr2d::engine;

// "auto", "byte", "numeric", "alnum", "chinese", "kanji".
inline constexpr const char* kEncodeModes[] = {"auto", "byte", "numeric", "alnum", "chinese", "kanji"};

struct EncodeModeRequest {
  std::string mode = "auto";
  std::string eci;  // empty: none
  int parts = 0;    // 0: one symbol; 2..16: structured append
  int minVersion = 0;  // 0: the smallest that holds the data
};

struct EncodedSymbols {
  std::vector<std::vector<std::uint8_t>> matrices;
  std::vector<QrSymbolInfo> infos;
  std::vector<int> sizes;
};

struct EncodeRefusal {
  bool usage;               // a wrong option (exit 2) rather than data the symbol cannot hold (exit 1)
  std::string message;      // the whole line
  std::int32_t code = 0;    // the engine's code, where the engine refused
};

// Encodes data (UTF-8 text, or any bytes for byte mode) at info's level and
// mask (kQrMaskAuto: the automatic choice). refusalText turns an engine code
// into the line to show.
std::optional<EncodeRefusal> EncodeInModes(const QrSymbolInfo& info, const EncodeModeRequest& request,
                                           std::span<const std::uint8_t> data, std::string (*refusalText)(std::int32_t),
                                           EncodedSymbols& out);

// FILE.png for one symbol; FILE-1.png ... FILE-N.png for the parts; standard
// output ("" or "-") for all of them.
std::string PartPath(const std::string& path, int part, int parts);
