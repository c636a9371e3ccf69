// 64 x 64 bit blocks transposed: for the finder search's column plane and
// the mask penalty's module columns.
#pragma once

#include <cstdint>

// Transposes a 64 x 64 bit block in place: bit c of word r moves to bit r of word c.
void QrTranspose64(std::uint64_t (&block)[64]);
