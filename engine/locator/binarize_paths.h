// SPDX-License-Identifier: Apache-2.0
// The instruction sets the binarisation can use, chosen by processor at run
// time; every path gives the same bytes.
#pragma once

namespace qr2d::engine {

enum class QrSimdPath { kPortable, kSsse3, kAvx2 };

// Whether this processor runs the path.
bool QrSimdPathSupported(QrSimdPath path);

// The fastest path of the dispatch set (QrDispatchIsa: the portable one
// under QR2D_ISA=scalar).
QrSimdPath QrBestSimdPath();

}  // namespace qr2d::engine
