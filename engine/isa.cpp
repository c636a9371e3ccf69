// SPDX-License-Identifier: Apache-2.0
#include "engine/isa.h"

#include <cstdlib>
#include <cstring>

namespace qr2d::engine {

QrIsa QrProcessorIsa() {
  QrIsa isa;
#if defined(__x86_64__) || defined(__i386__)
  isa.ssse3 = __builtin_cpu_supports("ssse3");
  isa.avx2 = __builtin_cpu_supports("avx2");
  isa.popcnt = __builtin_cpu_supports("popcnt");
  isa.bmi = __builtin_cpu_supports("bmi");
#endif
  return isa;
}

QrIsa QrChooseIsa(const QrIsa& processor, const char* setting) {
  if (setting != nullptr && std::strcmp(setting, "scalar") == 0) return QrIsa{};
  return processor;
}

const QrIsa& QrDispatchIsa() {
  // Read once: the choice must not change between two calls of one decode.
  static const QrIsa isa = QrChooseIsa(QrProcessorIsa(), std::getenv("QR2D_ISA"));
  return isa;
}

}  // namespace qr2d::engine
