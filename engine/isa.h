// SPDX-License-Identifier: Apache-2.0
// The instruction-set extensions the vector kernels may use: those of the
// processor, unless the environment variable QR2D_ISA=scalar asks for the
// plain code everywhere (to test it, or to compare). Every kernel's plain
// twin gives the same results, so the choice changes speed only.
#pragma once

namespace qr2d::engine {

struct QrIsa {
  bool ssse3 = false;
  bool avx2 = false;
  bool popcnt = false;
  bool bmi = false;
};

// What this processor runs, whatever QR2D_ISA says.
QrIsa QrProcessorIsa();

// The processor's set as a QR2D_ISA value leaves it: "scalar" takes every
// extension away; unset, empty or any other value keeps them all.
QrIsa QrChooseIsa(const QrIsa& processor, const char* setting);

// The set every dispatch site uses: chosen once, on first use.
const QrIsa& QrDispatchIsa();

}  // namespace qr2d::engine
