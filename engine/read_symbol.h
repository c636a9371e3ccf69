// The reading ladder: the first pass (QrDecodeImage) first, then further attempts that
// run only where it fails. Every result it reports was verified by error
// correction; a further attempt can turn a miss into a read, never a read
// into another text.
#pragma once

#include <cstdint>

#include "engine/decode_image.h"
#include "engine/result.h"
#include "engine/tables.h"
#include "engine/trace.h"

// Same contract as QrDecodeImage (pixels: unpadded bottom-up BGR rows). When
// every attempt fails, the first attempt's code is returned and info is left
// as the first attempt left it. trace, when given, receives the figures and
// pictures of every stage (for whoever debugs a miss); it costs copies.
QrResult QrReadSymbol(QrDecodeWorkspace& ws, QrSymbolInfo& info, const std::uint8_t* pixels, std::int32_t width,
                      std::int32_t height, std::int32_t outputKind, std::uint8_t* out, std::int32_t& outLength,
                      QrTrace* trace = nullptr);
