// SPDX-License-Identifier: Apache-2.0
// What stands at a path named on the command line, checked before a reader
// opens it, so that a missing file, a folder and a file that cannot be read
// each get words and an exit status of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/picture_dimensions.h"
#include "image/picture_kind.h"

using namespace qr2d::engine;

enum class InputProblem { None, Missing, Folder, Unreadable };

struct InputFile {
  InputProblem problem = InputProblem::None;
  int error = 0;             // errno behind Missing or Unreadable
  bool regular = false;      // a plain file: it can be opened again and sought
  PictureKind kind = PictureKind::Unknown;  // by its first bytes (plain files)
  std::optional<PictureDimensions> claimed;  // the size its header gives (plain files)
};

// Looks at path (not "-"): that it exists, is no folder, opens and gives its
// first bytes and the size its header claims.
InputFile CheckInputFile(const std::string& path);

// "no such file", "is a folder", "cannot be read: Permission denied".
std::string InputProblemText(const InputFile& file);
