// SPDX-License-Identifier: Apache-2.0
// Motion-JPEG frames from a camera, decoded with libjpeg-turbo straight into
// a 24-bit bottom-up frame (rows padded to four bytes).
#pragma once

#include <cstdint>
#include <span>

// False, leaving the frame partly written, when the data is not a decodable
// JPEG of exactly width x height pixels or the frame is too small.
bool DecodeMjpegFrame(std::span<const std::uint8_t> jpeg, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> frame);
