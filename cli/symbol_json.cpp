// SPDX-License-Identifier: Apache-2.0
#include "cli/symbol_json.h"

#include <cmath>
#include <string>

#include "cli/decode_modes_output.h"
#include "text/content_fields.h"

namespace {

// Builds the JSON object for a decoded symbol: text and raw bytes are both derived from the same
// segments, then the mode fields, the parsed content and any corners are added. ordered_json keeps
// insertion order, so the order of these statements decides the order of keys in the output.
// JsonLine turns a finished object into printable text.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // unsigned char keeps the shift from giving a negative index; byte 0xAF becomes "af".
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

}  // namespace

nlohmann::ordered_json ContentJson(const std::string& text) {
  nlohmann::ordered_json content = nlohmann::ordered_json::object();
  // The visit stores each value with its own JSON type; a repeated name overwrites the earlier
  // value.
  for (const ContentField& f : ContentFields(ParseSymbolContent(text)))
    std::visit([&](const auto& value) { content[f.name] = value; }, f.value);
  return content;
}

nlohmann::ordered_json SymbolJson(QrFamily family, const QrSymbolInfo& info, const std::vector<DecodedSegment>& segments,
                                  const std::optional<QrSymbolCorners>& corners) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const DecodedSegment& s : segments) list.push_back({{"mode", SegmentModeName(s.mode)}, {"count", s.count}});
  static constexpr char kLevels[] = "LMQH";  // by level index
  const std::string text = SegmentText(segments);
  nlohmann::ordered_json j = {{"text", text},
                              {"bytes_hex", Hex(SegmentBytes(segments))},
                              {"symbology", QrFamilyName(family)},
                              {"version", info.version},
                              {"version_name", QrVersionName(family, info.version)},
                              {"level", std::string(1, kLevels[QrEcIndicatorMap[info.ecLevel & 3]])},
                              {"mask", info.mask},
                              {"corrected", info.correctedCount},
                              {"segments", list}};
  AddModeFields(j, segments);
  j["content"] = ContentJson(text);
  if (corners) {
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    for (const QrPointF& p : *corners) points.push_back({std::round(p.x * 10) / 10, std::round(p.y * 10) / 10});
    j["corners"] = points;
  }
  return j;
}

std::string JsonLine(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
