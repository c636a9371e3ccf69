// SPDX-License-Identifier: Apache-2.0
// The engine's result codes as the public errors.
#pragma once

#include "engine/result.h"
#include "qr2d/qr2d.h"

using namespace qr2d::engine;

namespace qr2d {

Error FromEngine(QrResult code);

}  // namespace qr2d
