// SPDX-License-Identifier: Apache-2.0
// Clean symbols for the reading table: encoding (ours or libqrencode),
// quarter turns and mirroring of the module matrix, rendering into the
// engine's picture format, and the three readers (ours, zxing-cpp, ZBar).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/peer_symbols.h"
#include "common/picture_readers.h"
#include "locator/support/render.h"

namespace clean {

using qrtest::EncodeOurs;
using qrtest::EncodeQrencode;
using qrtest::SegmentCapacity;
using qrtest::Symbol;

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

using qrtest::ReadOurs;
// zxing-cpp, QR Code only, its default hints (try harder, try rotate).
std::optional<std::string> ReadZxing(const render::Picture& p);
// ZBar, QR Code only, binary data kept as it is.
std::optional<std::string> ReadZbar(const render::Picture& p);

using qrtest::TopDownGrey;
// An 8-bit grey PNG of the picture; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const render::Picture& p);

}  // namespace clean
