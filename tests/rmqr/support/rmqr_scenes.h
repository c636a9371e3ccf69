// SPDX-License-Identifier: Apache-2.0
// Camera-like pictures of rMQR symbols (and QR symbols beside them),
// generated from a fixed seed with the corpus's scenes: a sheet seen by a
// pinhole camera, lens blur, sensor noise, uneven light.
#pragma once

#include <string>
#include <vector>

#include "qr2d/qr2d.h"
#include "support/draw.h"
#include "support/scene.h"

namespace rmqrscenes {

enum class Trouble { Tilt, Perspective, Blur, SmallModules, UnevenLight, Mirrored, Several };

// A symbol drawn on the corpus's square sheets: its modules in the middle
// rows of a square as wide as it is, the rest paper.
struct Drawn {
  qrtest::Symbol square;
  int width = 0, height = 0;
  std::string bytes;
  std::string name;  // size and level, for a listing
  qr2d::Symbology symbology = qr2d::Symbology::RMQRCode;
};

struct Shot {
  corpus::Scene scene;
  std::vector<Drawn> symbols;
  std::string description;
};

// The next picture of a kind from d. Several: an rMQR, a QR symbol and
// another rMQR side by side; the others one rMQR (mirrored: read from the
// back) of any size and level, holding a text that about fills it.
Shot MakeShot(Trouble kind, corpus::Draw& d);

}  // namespace rmqrscenes
