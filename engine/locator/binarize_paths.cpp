// SPDX-License-Identifier: Apache-2.0
#include "engine/locator/binarize_paths.h"

#include "engine/isa.h"

namespace qr2d::engine {

// Asks about the processor itself, not the dispatch set, so a path may be supported here yet
// passed over by QrBestSimdPath.
bool QrSimdPathSupported(QrSimdPath path) {
  const QrIsa isa = QrProcessorIsa();
  switch (path) {
    case QrSimdPath::kPortable:
      return true;
    case QrSimdPath::kSsse3:
      return isa.ssse3;
    case QrSimdPath::kAvx2:
      return isa.avx2;
  }
  return false;
}

QrSimdPath QrBestSimdPath() {
  const QrIsa& isa = QrDispatchIsa();
  // Tested before SSSE3, which AVX2 processors also have: the other order would hide this path.
  if (isa.avx2) return QrSimdPath::kAvx2;
  if (isa.ssse3) return QrSimdPath::kSsse3;
  return QrSimdPath::kPortable;
}

}  // namespace qr2d::engine
