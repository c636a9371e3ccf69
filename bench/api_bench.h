// SPDX-License-Identifier: Apache-2.0
// The public API as a user calls it: qr2d::Decoder::decode with its default
// options on a Grey8 view, beside zxing-cpp's ReadBarcode and ReadBarcodes
// on the same grey pixels.
#pragma once

#include <vector>

#include "bench/corpus.h"
#include "bench/summary_table.h"

// api/<set>/decode, api/<set>/ReadBarcode and api/<set>/ReadBarcodes for
// every set (api/<set>/decode-rgb24 too for its RGB24 row); a set's pictures
// are made when one of them first runs. Besides "pictures", "read" and
// "median" as the decode rows give them, "symbols" is the symbols read a
// pass and "present" those the pictures hold. The rows of the table, in
// order.
std::vector<ApiRow> RegisterApiBenchmarks(const std::vector<CorpusPicture>& corpus);
