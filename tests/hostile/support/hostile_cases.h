// SPDX-License-Identifier: Apache-2.0
// The hostile files that both the qr2d tests and the picture-layer tests
// feed in, each with what the picture layer must answer.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "image/picture_file.h"
#include "support/hostile_files.h"

using namespace qr2d::engine;

struct HostileCase {
  std::string name;  // the test's name
  std::string file;  // the name in the scratch folder
  std::function<void(const std::filesystem::path&)> make;  // nothing for a missing file
  PictureReadStatus status;
  const char* caption = nullptr;  // the reader's fatal-error caption, when it reports one (else no message at all)
  bool unreadable = false;        // only another user than the owner finds it unreadable
  const char* reason = nullptr;   // the system's reason that qr2d prints, when there is one
};

std::vector<HostileCase> HostileCases();

// Names the case in test output.
void PrintTo(const HostileCase& c, std::ostream* os);

// A 4000 x 3000 picture of noise: read, then refused by the locator.
inline constexpr int kNoiseWidth = 4000;
inline constexpr int kNoiseHeight = 3000;
