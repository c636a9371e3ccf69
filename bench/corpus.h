// SPDX-License-Identifier: Apache-2.0
// The public corpus of photographed and scanned symbols: every picture with
// the folder it lies in and the text it holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/locator/support/render.h"

struct CorpusPicture {
  std::string name;    // relative to the corpus: "qrcode-2/14.png"
  std::string folder;  // "qrcode-2"
  render::Picture picture;
  std::optional<std::string> text;  // NAME.txt beside it, normalised; none without one
};

// Every PNG or JPEG picture under the folder, in name order, as 24-bit
// bottom-up rows.
std::vector<CorpusPicture> LoadCorpus(const std::string& folder);
