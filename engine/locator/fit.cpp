// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/fit.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/locator/matrix.h"
#include "engine/scratch.h"

namespace qr2d::engine {

namespace {

// Work matrices stay in place up to the pairs of the largest symbol: three
// finders and 46 alignment patterns, two rows each, at most 8 unknowns.
constexpr std::size_t kMaxRows = 2 * (3 + 46);
constexpr std::size_t kMaxSystem = kMaxRows * 8;
using SystemScratch = QrScratch<float, kMaxSystem>;
using RhsScratch = QrScratch<float, kMaxRows>;

// Which matrix routine a solve failed in, for the projective fit's trace.
enum class FailedStep { kNone, kTranspose, kInverse, kMulti };

// Solves the rows x unknowns system a x = b: by the inverse when it is
// square, otherwise by the normal equations. Throws std::bad_alloc when a
// work matrix beyond the in-place size cannot be had.
FailedStep Solve(std::span<float> a, std::span<const float> b, std::int32_t rows,
                 std::int32_t unknowns, std::span<float> x) {
  if (rows == unknowns) {
    if (MatrixInverse(a, unknowns, unknowns) != 0) return FailedStep::kInverse;
    if (MatrixMulti(a, unknowns, unknowns, b, rows, 1, x) != 0) return FailedStep::kMulti;
    return FailedStep::kNone;
  }
  SystemScratch transposed(a.size()), normal(static_cast<std::size_t>(unknowns) * unknowns), product(a.size());
  const std::span<float> t = transposed.Span(), n = normal.Span(), p = product.Span();
  if (MatrixTranspose(a, rows, unknowns, t) != 0) return FailedStep::kTranspose;
  if (MatrixMulti(t, unknowns, rows, a, rows, unknowns, n) != 0) return FailedStep::kMulti;
  if (MatrixInverse(n, unknowns, unknowns) != 0) return FailedStep::kInverse;
  if (MatrixMulti(n, unknowns, unknowns, t, unknowns, rows, p) != 0) return FailedStep::kMulti;
  if (MatrixMulti(p, unknowns, rows, b, rows, 1, x) != 0) return FailedStep::kMulti;
  return FailedStep::kNone;
}

// Pair i gives rows 2i (for X) and 2i + 1 (for Y) of the affine system.
void AffineRows(std::span<const PointPair> pairs, std::span<float> a, std::span<float> b) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto u = static_cast<float>(pairs[i].u), v = static_cast<float>(pairs[i].v);
    float* x = &a[12 * i];
    float* y = x + 6;
    x[0] = u, x[1] = v, x[4] = 1;
    y[2] = u, y[3] = v, y[5] = 1;
    b[2 * i] = static_cast<float>(pairs[i].X);
    b[2 * i + 1] = static_cast<float>(pairs[i].Y);
  }
}

// The projective system, linear in c0..c7 after multiplying out the
// denominator; the products are formed in integers first.
void ProjectiveRows(std::span<const PointPair> pairs, std::span<float> a, std::span<float> b) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::int64_t u = pairs[i].u, v = pairs[i].v, X = pairs[i].X, Y = pairs[i].Y;
    float* x = &a[16 * i];
    float* y = x + 8;
    x[0] = static_cast<float>(u), x[1] = static_cast<float>(v), x[2] = 1;
    x[6] = static_cast<float>(-X * u), x[7] = static_cast<float>(-X * v);
    y[3] = static_cast<float>(u), y[4] = static_cast<float>(v), y[5] = 1;
    y[6] = static_cast<float>(-Y * u), y[7] = static_cast<float>(-Y * v);
    b[2 * i] = static_cast<float>(X);
    b[2 * i + 1] = static_cast<float>(Y);
  }
}

}  // namespace

QrResult QrFitAffine(std::span<const PointPair> pairs, AffineMap& map) {
  if (pairs.size() < 3) return QR_ERR_FIT;
  const auto rows = static_cast<std::int32_t>(2 * pairs.size());
  try {
    SystemScratch a(static_cast<std::size_t>(rows) * 6);
    RhsScratch b(static_cast<std::size_t>(rows));
    AffineRows(pairs, a.Span(), b.Span());
    std::array<float, 6> x{};
    if (Solve(a.Span(), b.Span(), rows, 6, x) != FailedStep::kNone) return QR_ERR_FIT;
    map.a = x;
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  return QR_OK;
}

QrResult QrFitProjective(std::span<const PointPair> pairs, ProjectiveMap& map) {
  if (pairs.size() < 4) return QR_ERR_FIT;
  const auto rows = static_cast<std::int32_t>(2 * pairs.size());
  FailedStep failed;
  std::array<float, 8> x{};
  try {
    SystemScratch a(static_cast<std::size_t>(rows) * 8);
    RhsScratch b(static_cast<std::size_t>(rows));
    ProjectiveRows(pairs, a.Span(), b.Span());
    failed = Solve(a.Span(), b.Span(), rows, 8, x);
  } catch (const std::bad_alloc&) {
    return QR_ERR_MEMORY;
  }
  switch (failed) {
    case FailedStep::kNone:
      map.c = x;
      return QR_OK;
    case FailedStep::kTranspose:
      QrReportError(QR_ERR_FIT, "Error in MatrixTranspose!");
      break;
    case FailedStep::kInverse:
      QrReportError(QR_ERR_FIT, "Error in MatrixInverse!");
      break;
    case FailedStep::kMulti:
      QrReportError(QR_ERR_FIT, "Error in MatrixMulti!");
      break;
  }
  return QR_ERR_FIT;
}

}  // namespace qr2d::engine
