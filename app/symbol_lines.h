// SPDX-License-Identifier: Apache-2.0
// What the symbols read in one picture come to on the screen: a line a
// symbol (a joined message once, in place of its parts), each outline, and
// how far the messages being joined have come.
#pragma once

#include <QPolygonF>
#include <QStringList>
#include <vector>

#include "engine/read_symbol.h"
#include "text/structured_append.h"

struct SymbolLines {
  QStringList lines;
  std::vector<QPolygonF> outlines;
  QStringList partStatus;  // of each message being joined: parts missing, joined, or why not
  std::vector<int> freshCorrections;  // the corrected-module count of each symbol not seen before
  QStringList freshKinds;             // and its kind where it is no QR Code: "MicroQRCode M3", else empty
  bool finished = false;   // a symbol that is no part, or a message with all its parts
};

// Parts go to joiner. lengthStop: the camera's road, which stops each
// symbol's text at its reported length, joins one message at a time across
// frames and shows a part once.
SymbolLines TakeSymbolLines(const std::vector<qr2d::engine::QrSymbolRead>& symbols, bool lengthStop,
                            qr2d::engine::AppendJoiner& joiner);
