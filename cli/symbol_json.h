// SPDX-License-Identifier: Apache-2.0
// The JSON forms qr2d prints, one object a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/family.h"
#include "engine/locator/symbol_corners.h"
#include "engine/tables.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

// The fields of one decoded symbol: text, bytes_hex, symbology, version
// (its number) and version_name ("7", "M3", "R13x77"), level, mask,
// corrected, segments, its data modes' fields (symbology identifier, ECI,
// GS1, structured append), what its text holds (content) and, where a
// picture held it, corners.
nlohmann::ordered_json SymbolJson(QrFamily family, const QrSymbolInfo& info, const std::vector<DecodedSegment>& segments,
                                  const std::optional<QrSymbolCorners>& corners);

// What a text holds: {"type": "wifi", "ssid": ..., "hidden": false}, the
// fields ContentFields names.
nlohmann::ordered_json ContentJson(const std::string& text);

// The object as one line, newline included; text that is not UTF-8 is
// replaced, not refused.
std::string JsonLine(const nlohmann::ordered_json& j);
