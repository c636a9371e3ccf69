// SPDX-License-Identifier: Apache-2.0
// Modules drawn by qr2d read back by our rMQR decoder.
#pragma once

#include <optional>
#include <string>

#include "common/drawn_modules.h"

// The characters' bytes of every segment our rMQR decoder reads from the
// modules, or nothing when it refuses them.
std::optional<std::string> DecodedRmqrBytes(const DrawnModules& drawn);
