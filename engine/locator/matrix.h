// SPDX-License-Identifier: Apache-2.0
// Small dense matrices of single-precision floats, row-major.
#pragma once

#include <cstdint>
#include <span>

#include "engine/result.h"

namespace qr2d::engine {

// dst (cols x rows) = transpose of src (rows x cols). Always 0.
QrResult MatrixTranspose(std::span<const float> src, std::int32_t rows, std::int32_t cols,
                         std::span<float> dst);

// r (rowsA x colsB) = a * b; QR_ERR_MATRIX_SIZE (r untouched) when colsA != rowsB.
QrResult MatrixMulti(std::span<const float> a, std::int32_t rowsA, std::int32_t colsA,
                     std::span<const float> b, std::int32_t rowsB, std::int32_t colsB,
                     std::span<float> r);

// Inverts the n x m matrix a in place by Gauss-Jordan elimination with full
// pivoting. QR_ERR_MATRIX_SIZE when n != m, QR_ERR_DIVIDE_BY_ZERO when a pivot
// is below 1e-10 in magnitude (a is then partly transformed), QR_ERR_MEMORY.
QrResult MatrixInverse(std::span<float> a, std::int32_t n, std::int32_t m);

}  // namespace qr2d::engine
