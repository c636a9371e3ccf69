// SPDX-License-Identifier: Apache-2.0
// Checks shared by the engine targets.
#pragma once

#include <cstdint>
#include <span>

#include "engine/decoder.h"
#include "engine/result.h"
#include "engine/tables.h"

using namespace qr2d::engine;

// True for QR_OK and every QR_ERR_ code: a failure is always one of them.
bool FuzzIsResultCode(QrResult rc);

// What a picture target fills info with before a decode.
inline constexpr std::int32_t kFuzzSentinel = -7;

// Checks what a picture decode (QrDecodeImage or QrReadSymbol) gave: a
// result code; info untouched where no symbol was found; on QR_OK a valid
// info and, for text output, a well-formed stream, for raw output the whole
// capacity of out. True on QR_OK.
bool FuzzCheckPictureRead(QrResult rc, const QrSymbolInfo& info, std::int32_t kind, std::span<const std::uint8_t> out,
                          std::int32_t outLength);
