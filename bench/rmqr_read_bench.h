// SPDX-License-Identifier: Apache-2.0
// rMQR read from camera-like pictures through qr2d::Decoder with its
// default options. zxing-cpp 1.4 reads no rMQR: the rows are ours alone.
#pragma once

// rmqr/<kind>/decode for the kinds of tests/rmqr's camera scenes (tilt,
// perspective, blur, small modules, mirrored, several beside a QR symbol),
// ten pictures each from a fixed seed, made when a row first runs; besides
// the "pictures", "read" and "median" of every set, "symbols" is the
// symbols read a pass and "present" those the pictures hold.
void RegisterRmqrReadBenchmarks();
