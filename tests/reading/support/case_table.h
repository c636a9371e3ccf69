// SPDX-License-Identifier: Apache-2.0
// The generated table of clean-symbol cases: one fixed seed, one list of
// parameter sets, each turned into a picture and the bytes it must read as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "locator/support/render.h"

namespace clean {

enum class Encoder { Ours, Qrencode };
// Byte segments of any bytes or of printable text (libqrencode: its own mode
// choice for text), and our numeric and alphanumeric segments.
enum class Data { Bytes, Text, Numeric, Alphanumeric };
// Where the symbol with its margin sits: the picture's centre, a corner or
// the middle of an edge (index 0..3: top-left, top-right, bottom-right,
// bottom-left / top, right, bottom, left), or the picture is exactly the
// symbol with its margin.
enum class Placement { Centre, Corner, Edge, Crop };

struct Case {
  int index = -1;           // position in the table, -1 for a named case
  std::string name;         // named cases only
  Encoder encoder = Encoder::Ours;
  int level = 1;            // 0 L, 1 M, 2 Q, 3 H
  int version = 1;          // aimed at; the symbol's own is in the result
  Data data = Data::Bytes;
  int length = 0;           // characters of data
  int moduleSize = 4;       // pixels per module
  int margin = 4;           // light modules kept between symbol and picture edge
  int width = 0, height = 0;  // 0 with Placement::Crop
  Placement placement = Placement::Centre;
  int where = 0;            // which corner or edge
  double rotation = 0;      // degrees counter-clockwise as displayed
  bool mirrored = false;
  std::uint32_t seed = 1;   // of the data
};

struct Built {
  std::string bytes;        // what the picture must read as
  int version = 0;          // of the symbol drawn
  render::Picture picture;  // empty when the case cannot be built
  int clearance = 0;        // light modules actually around the symbol (at least margin)
};

// The table: count cases from the fixed seed.
std::vector<Case> GenerateTable(int count, std::uint32_t seed);
// The picture and expected bytes of a case.
Built BuildCase(const Case& c);
// One line naming every parameter of a case.
std::string Describe(const Case& c, const Built& b);
// Parameter names for the breakdown.
const char* EncoderName(Encoder e);
const char* DataName(Data d);
const char* PlacementName(Placement p);

}  // namespace clean
