// The three readers a corpus picture is given to: our reading ladder, and
// zxing-cpp and ZBar in-process as peers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "locator/support/render.h"

namespace corpus {

// Our reading ladder: the bytes of every segment, or empty; code receives
// the result code.
std::optional<std::string> ReadOurs(const render::Picture& p, std::int32_t& code);
// zxing-cpp, QR Code only, its default hints, every symbol it finds, from
// the colour picture.
std::vector<std::string> ReadZxing(const render::Picture& p);
// ZBar, QR Code only, binary data kept as it is, every symbol it finds, from
// the picture's luma.
std::vector<std::string> ReadZbar(const render::Picture& p);

// An RGB PNG of the picture; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const render::Picture& p);

}  // namespace corpus
