// SPDX-License-Identifier: Apache-2.0
// rMQR sizes by name, "R13x77": height, then width, as the standard and
// zint name them.
#pragma once

#include <string>
#include <string_view>

namespace qr2d::engine {

// "R13x77" for a size index 0..31; empty outside.
std::string RmqrSizeName(int sizeIndex);

// The size index of a name ("R13x77", either letter in either case); -1 for
// anything else, a height and width rMQR lacks included.
int RmqrSizeIndexOfName(std::string_view name);

}  // namespace qr2d::engine
