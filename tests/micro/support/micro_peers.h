// SPDX-License-Identifier: Apache-2.0
// Micro QR symbols as plain module matrices: written by our encoder and by
// the peers (segno, qrencode -M, zint -b 97), read by our decoder and by
// zxing-cpp's ZXingReader.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/micro_decoder.h"
#include "engine/micro_encoder.h"

namespace microtest {

// A square module matrix, row 0 on top, 1 = dark.
struct Matrix {
  int size = 0;
  std::vector<std::uint8_t> modules;
  bool operator==(const Matrix&) const = default;
};
// Rows of '#' and '.', for failure messages.
void PrintTo(const Matrix& m, std::ostream* out);

// One segment: its mode and characters (Kanji as Shift JIS).
struct Segment {
  int mode;
  std::string data;
};

// What our decoder read: the result, the symbol's parameters, its segments,
// the characters of all of them as they are, and the modes.
struct Read {
  qr2d::engine::QrResult result = qr2d::engine::QR_ERR_UNDEFINED;
  qr2d::engine::MicroSymbolInfo info;
  std::vector<Segment> segments;
  std::string bytes;
  std::set<int> modes;
};
Read DecodeOurs(const Matrix& m);

// Our encoder, one call of MicroEncodeSegments; empty on refusal.
std::optional<Matrix> EncodeOurs(const std::vector<Segment>& segments, int version, qr2d::engine::MicroLevel level,
                                 int mask = qr2d::engine::kMicroMaskAuto);

// "M1", "M2-L" ... of a version and level, as segno and zxing-cpp name them.
std::string Designator(int version, qr2d::engine::MicroLevel level);
// The level's letter for the peers' options ('L' for M1's detection only).
char LevelLetter(qr2d::engine::MicroLevel level);

bool HaveSegno();
// segno.make_micro(<arguments>) (Python source, e.g. "'123', version='M2'");
// the matrix and segno's designator. Empty when segno refuses.
struct SegnoSymbol {
  Matrix matrix;
  std::string designator;
  int mask = -1;
};
std::optional<SegnoSymbol> Segno(const std::string& arguments);

// qrencode -M -v version -l level with its own segmentation (-k: Shift JIS
// input with Kanji mode; -8: everything in byte mode).
std::optional<Matrix> Qrencode(const std::string& data, int version, char level, const std::string& flags = "");
// zint -b 97 --vers version --secure 1..3 (L, M, Q) [--mask]; its own
// segmentation of the UTF-8 input (Kanji in Shift JIS). mask -1: zint's choice.
std::optional<Matrix> Zint(const std::string& utf8, int version, int secure, int mask = -1);

// ZXingReader's bytes of the symbol, drawn 6 pixels a module with a quiet
// zone of two modules; empty when it reads nothing.
std::optional<std::string> ZxingBytes(const Matrix& m, std::string* format = nullptr);
// ZXingReader's bytes of a picture file (as -format MicroQRCode reads it).
std::optional<std::string> ZxingBytesOfFile(const std::string& path, std::string* format = nullptr);

// UTF-8 -> Shift JIS (CP932).
std::string ShiftJis(const std::string& utf8);

}  // namespace microtest
