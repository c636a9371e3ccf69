// SPDX-License-Identifier: Apache-2.0
// 64 x 64 bit blocks transposed: for the finder search's column plane and
// the mask penalty's module columns.
#pragma once

#include <cstdint>

namespace qr2d::engine {

// Transposes a 64 x 64 bit block in place: bit c of word r moves to bit r of word c.
void QrTranspose64(std::uint64_t (&block)[64]);

// The twins QrTranspose64 chooses between: the plain one (SSE2 where the
// target has it), and the AVX2 one, which returns false and leaves the
// block as it is where the processor lacks AVX2.
void QrTranspose64Plain(std::uint64_t (&block)[64]);
bool QrTranspose64Avx2(std::uint64_t (&block)[64]);

}  // namespace qr2d::engine
