// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/matrix.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "engine/scratch.h"

namespace qr2d::engine {

QrResult MatrixTranspose(std::span<const float> src, std::int32_t rows, std::int32_t cols,
                         std::span<float> dst) {
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) dst[j * rows + i] = src[i * cols + j];
  return QR_OK;
}

// Each sum is accumulated in extended precision and rounded once when stored.
QrResult MatrixMulti(std::span<const float> a, std::int32_t rowsA, std::int32_t colsA,
                     std::span<const float> b, std::int32_t rowsB, std::int32_t colsB,
                     std::span<float> r) {
  if (colsA != rowsB) return QR_ERR_MATRIX_SIZE;
  for (std::int32_t i = 0; i < rowsA; ++i) {
    for (std::int32_t j = 0; j < colsB; ++j) {
      long double sum = 0;
      for (std::int32_t k = 0; k < colsA; ++k)
        sum += static_cast<long double>(a[i * colsA + k]) * b[k * colsB + j];
      r[i * colsB + j] = static_cast<float>(sum);
    }
  }
  return QR_OK;
}

namespace {

void SwapRows(std::span<float> a, std::int32_t n, std::int32_t r1, std::int32_t r2) {
  if (r1 == r2) return;
  for (std::int32_t c = 0; c < n; ++c) std::swap(a[r1 * n + c], a[r2 * n + c]);
}

void SwapColumns(std::span<float> a, std::int32_t n, std::int32_t c1, std::int32_t c2) {
  if (c1 == c2) return;
  for (std::int32_t r = 0; r < n; ++r) std::swap(a[r * n + c1], a[r * n + c2]);
}

// Largest magnitude in the lower-right block from (i, i); the first of equal
// maxima wins.
float FindPivot(std::span<const float> a, std::int32_t n, std::int32_t i, std::int32_t& row,
                std::int32_t& col) {
  float best = 0;
  row = i, col = i;
  for (std::int32_t j = i; j < n; ++j) {
    for (std::int32_t k = i; k < n; ++k) {
      const float m = std::fabs(a[j * n + k]);
      if (m > best) best = m, row = j, col = k;
    }
  }
  return best;
}

// One Gauss-Jordan round on pivot (i, i): the pivot inverted, its row
// scaled, the other rows cleared in its column.
void EliminateAround(std::span<float> a, std::int32_t n, std::int32_t i) {
  float& pivot = a[i * n + i];
  pivot = 1.0f / pivot;
  for (std::int32_t j = 0; j < n; ++j)
    if (j != i) a[i * n + j] = a[i * n + j] * pivot;
  for (std::int32_t k = 0; k < n; ++k) {
    if (k == i) continue;
    for (std::int32_t l = 0; l < n; ++l) {
      if (l == i) continue;
      const float product = a[k * n + i] * a[i * n + l];
      a[k * n + l] = a[k * n + l] - product;
    }
  }
  for (std::int32_t k = 0; k < n; ++k)
    if (k != i) a[k * n + i] = -a[k * n + i] * pivot;
}

// Gauss-Jordan rounds with full pivoting, then the pivoting undone.
QrResult InvertPivoted(std::span<float> a, std::int32_t n, std::span<std::int32_t> rowPivot,
                       std::span<std::int32_t> colPivot) {
  for (std::int32_t i = 0; i < n; ++i) {
    const float best = FindPivot(a, n, i, rowPivot[i], colPivot[i]);
    if (best < 1e-10) return QR_ERR_DIVIDE_BY_ZERO;
    SwapRows(a, n, i, rowPivot[i]);
    SwapColumns(a, n, i, colPivot[i]);
    EliminateAround(a, n, i);
  }
  // Undo the pivoting: the row exchanges become column exchanges and back.
  for (std::int32_t k = n - 1; k >= 0; --k) {
    SwapRows(a, n, k, colPivot[k]);
    SwapColumns(a, n, k, rowPivot[k]);
  }
  return QR_OK;
}

}  // namespace

QrResult MatrixInverse(std::span<float> a, std::int32_t n, std::int32_t m) {
  if (n != m) return QR_ERR_MATRIX_SIZE;
  try {
    // The locator's fits invert 6 x 6 and 8 x 8 matrices: their pivots stay in place.
    QrScratch<std::int32_t, 16> rowPivots(static_cast<std::size_t>(n)), colPivots(static_cast<std::size_t>(n));
    return InvertPivoted(a, n, rowPivots.Span(), colPivots.Span());
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
}

}  // namespace qr2d::engine
