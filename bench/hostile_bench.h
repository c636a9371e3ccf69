// SPDX-License-Identifier: Apache-2.0
// Hostile pictures through the real qr2d decode: each row's time is one
// run's wall time, with the run's peak resident memory beside it ("peak_MB")
// and that memory per pixel of the picture ("bytes_per_pixel", 0 for a
// picture refused before it is decoded). The batch rows read a folder of
// 40-megapixel pictures; their memory is per pixel of the batch's budget.
#pragma once

// Call it first in main: it forks the process that starts the runs while
// the benchmark is still small.
void RegisterHostileBenchmarks();
