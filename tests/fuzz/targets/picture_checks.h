// SPDX-License-Identifier: Apache-2.0
// Checks shared by the picture reader targets.
#pragma once

#include "image/dib_image.h"
#include "targets/fuzz_targets.h"

using namespace qr2d::engine;

// A DibImage that a reader returned: a 24-bit picture within the limits whose
// block holds every pixel row.
void FuzzCheckDibImage(const DibImage& image);

// The same for the picture read from input, whose header's claimed size, if
// the header peek gives one, covers it: what a batch reserves for a picture
// is never less than what its reader allocates.
void FuzzCheckPictureRead(FuzzInput input, const DibImage& image);
