// Checks shared by the picture reader targets.
#pragma once

#include "image/dib_image.h"

// A DibImage that a reader returned: a 24-bit picture within the limits whose
// block holds every pixel row.
void FuzzCheckDibImage(const DibImage& image);
