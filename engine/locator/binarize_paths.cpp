#include "engine/locator/binarize_paths.h"

#include "engine/isa.h"

bool QrSimdPathSupported(QrSimdPath path) {
  switch (path) {
    case QrSimdPath::kPortable:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case QrSimdPath::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case QrSimdPath::kAvx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

QrSimdPath QrBestSimdPath() {
  const QrIsa& isa = QrDispatchIsa();
  if (isa.avx2) return QrSimdPath::kAvx2;
  if (isa.ssse3) return QrSimdPath::kSsse3;
  return QrSimdPath::kPortable;
}
