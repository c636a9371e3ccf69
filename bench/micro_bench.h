// SPDX-License-Identifier: Apache-2.0
// Micro QR read from camera-like pictures (tests/micro's generated set)
// through qr2d::Decoder with default options, beside zxing-cpp 1.4's
// ReadBarcode, which reads Micro QR.
#pragma once

void RegisterMicroBenchmarks();
