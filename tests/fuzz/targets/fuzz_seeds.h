// SPDX-License-Identifier: Apache-2.0
// Small valid inputs for each target, made by our own encoder and picture
// writers (and libjpeg and libpng where we have no writer of our own).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

using FuzzSeed = std::vector<std::uint8_t>;

// The seeds of the target of that name (empty for an unknown name).
std::vector<FuzzSeed> MakeFuzzSeeds(std::string_view target);
