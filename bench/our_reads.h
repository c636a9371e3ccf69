// SPDX-License-Identifier: Apache-2.0
// Our two entries as the bench calls them, on the 24-bit picture with a
// reused workspace: the first pass (QrDecodeImage) and the reading ladder
// (QrReadSymbol).
#pragma once

#include <cstdint>
#include <vector>

#include "bench/expected_read.h"
#include "engine/decode_image.h"
#include "tests/locator/support/render.h"

using namespace qr2d::engine;

// The workspace and output buffer reused between pictures.
struct OurReader {
  QrDecodeWorkspace workspace;
  std::vector<std::uint8_t> out;
  OurReader();
};

// True when the entry read a symbol that meets the expectation (the bytes are
// the characters of every segment, the text as qr2d shows it).
bool FirstPassReads(OurReader& reader, const render::Picture& picture, const ExpectedRead& expected = {});
bool LadderReads(OurReader& reader, const render::Picture& picture, const ExpectedRead& expected = {});
