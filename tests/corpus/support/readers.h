// SPDX-License-Identifier: Apache-2.0
// The three readers a corpus picture is given to: our reading ladder, and
// zxing-cpp and ZBar in-process as peers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/picture_readers.h"
#include "locator/support/render.h"

namespace corpus {

using qrtest::ReadOurs;
// zxing-cpp, QR Code only, its default hints, every symbol it finds, from
// the colour picture.
std::vector<std::string> ReadZxing(const render::Picture& p);
// ZBar, QR Code only, binary data kept as it is, every symbol it finds, from
// the picture's luma.
inline std::vector<std::string> ReadZbar(const render::Picture& p) { return qrtest::ReadZbarAll(p); }

// An RGB PNG of the picture; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const render::Picture& p);

}  // namespace corpus
