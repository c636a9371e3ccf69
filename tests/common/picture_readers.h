// SPDX-License-Identifier: Apache-2.0
// Readers of the generated picture sets' pictures: our reading ladder, and
// ZBar in-process as a peer (zxing-cpp is asked differently by each set).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "locator/support/render.h"

namespace qrtest {

// Our reading ladder: the bytes of every segment, or empty; code receives
// the result code.
std::optional<std::string> ReadOurs(const render::Picture& p, std::int32_t& code);

// ZBar, QR Code only, binary data kept as it is, every symbol it finds, from
// the picture's luma.
std::vector<std::string> ReadZbarAll(const render::Picture& p);

// The picture's luma, top row first.
std::vector<std::uint8_t> TopDownGrey(const render::Picture& p);

}  // namespace qrtest
