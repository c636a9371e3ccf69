// SPDX-License-Identifier: Apache-2.0
// The encode rows of Micro QR and rMQR beside libzint (and libqrencode for
// Micro QR).
#pragma once

#include <vector>

#include "bench/summary_table.h"

// encode/<symbol>/ours, /qrencode (Micro QR) and /zint (where libzint is
// built in) for M1-M4 and for rMQR R7x43, R11x77, R13x99 and R17x139 at
// levels M and H: one text per row, of the row's mode, filling about 85 %
// of the symbol's data bits. The rows, for the table.
std::vector<FamilyEncodeRow> RegisterFamilyEncodeBenchmarks();
