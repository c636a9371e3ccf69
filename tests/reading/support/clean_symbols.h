// Clean symbols for the reading table: encoding (ours or libqrencode),
// quarter turns and mirroring of the module matrix, rendering into the
// engine's picture format, and the three readers (ours, zxing-cpp, ZBar).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "locator/support/render.h"

namespace clean {

// A square module matrix, row 0 on top, non-zero = dark.
struct Symbol {
  int size = 0;
  std::vector<std::uint8_t> modules;
  int Version() const { return (size - 17) / 4; }
};

// Our encoder: data as one segment of codingType (1 numeric, 2 alphanumeric,
// 4 byte) at level index 0..3, automatic mask. Empty on refusal.
std::optional<Symbol> EncodeOurs(const std::string& data, int level, int codingType);
// libqrencode at version (the smallest it may use) and level index 0..3:
// all bytes in 8-bit mode, or as text with its own mode choice.
std::optional<Symbol> EncodeQrencode(const std::string& data, int version, int level, bool text);

// The most characters of codingType one segment holds at version and level
// by the standard's bit counts (header, count field, data bits).
int SegmentCapacity(int version, int level, int codingType);

// Quarter turns counter-clockwise as displayed, and the transpose (mirror).
Symbol Turn(const Symbol& s, int quarters);
Symbol Transpose(const Symbol& s);

// The symbol at px pixels per module with its top-left module corner at
// (left, top), y down, on a light width x height picture.
render::Picture RenderAxis(const Symbol& s, int px, int width, int height, int left, int top);
// The symbol turned by degrees counter-clockwise about its centre at
// (cx, cy) pixels, y down, supersampled 4 x 4.
render::Picture RenderTurned(const Symbol& s, double px, double degrees, int width, int height, double cx,
                             double cy);

// Our reading ladder: the bytes of every segment, or empty. code receives
// the result code.
std::optional<std::string> ReadOurs(const render::Picture& p, std::int32_t& code);
// zxing-cpp, QR Code only, its default hints (try harder, try rotate).
std::optional<std::string> ReadZxing(const render::Picture& p);
// ZBar, QR Code only, binary data kept as it is.
std::optional<std::string> ReadZbar(const render::Picture& p);

// A top-down grey copy of the picture.
std::vector<std::uint8_t> TopDownGrey(const render::Picture& p);
// An 8-bit grey PNG of the picture; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const render::Picture& p);

}  // namespace clean
