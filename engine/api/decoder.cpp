// SPDX-License-Identifier: Apache-2.0
// Decoder: a picture in any layout through the reading ladder.
#include <new>

#include "engine/api/errors.h"
#include "engine/api/image_rows.h"
#include "engine/api/symbol_fields.h"
#include "engine/read_symbol.h"

using namespace qr2d::engine;

namespace qr2d {

struct Decoder::Workspace {
  QrDecodeWorkspace engine;
  std::vector<std::uint8_t> pixels;  // YUYV's Y as rows of grey levels
  std::vector<QrSymbolRead> reads;
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

namespace {

// Rows of a colour view's luma, for the engine's grid attempts.
void FillLuma(const void* view, std::int32_t firstRow, std::span<std::uint8_t> levels) {
  ToGreyLevels(*static_cast<const ImageView*>(view), GreyWeighting::kLuma, firstRow, levels);
}

// The view as the engine reads it: Grey8 rows where they are, YUYV's Y
// gathered into rows of their own, colour made grey straight into the
// engine's workspace, in each weighting only where a stage needs it. The
// view outlives the decode that is handed these.
Result<QrPixels> EnginePixels(const ImageView& view, std::vector<std::uint8_t>& buffer, QrDecodeWorkspace& engine) {
  if (view.format == PixelFormat::Grey8) {
    const auto stride = static_cast<std::ptrdiff_t>(view.rowStride());
    const bool bottomUp = view.rowOrder == RowOrder::BottomUp;
    const std::uint8_t* top = bottomUp ? view.data + (view.height - 1) * stride : view.data;
    return QrPixels{top, view.width, view.height, QrPixelKind::kGrey, bottomUp ? -stride : stride, {}};
  }
  if (IsGrey(view)) {
    ToBottomUpGrey(view, buffer);
    return QrPixels{buffer.data(), view.width, view.height, QrPixelKind::kGrey, 0, {}};
  }
  std::span<std::uint8_t> firstPass;
  if (QrFirstPassPlaneOf(engine, view.width, view.height, firstPass) != QR_OK) return Error::OutOfMemory;
  ToGreyLevels(view, GreyWeighting::kFirstPass, firstPass);
  return QrPixels{nullptr, view.width, view.height, QrPixelKind::kGreyPlanes, 0, {&FillLuma, &view}};
}

}  // namespace

Result<std::vector<Symbol>> Decoder::decode(const ImageView& view, const DecodeOptions& options) {
  if (const Error invalid = validate(view); invalid != Error::Ok) return invalid;
  if (options.maxSymbols == 0) return Error::BadOption;
  try {
    if (!workspace_) workspace_ = std::make_unique<Workspace>();
    Workspace& ws = *workspace_;
    const Result<QrPixels> pixels = EnginePixels(view, ws.pixels, ws.engine);
    if (!pixels) return pixels.error();
    const QrReadLimits limits{options.tryHarder ? options.maxSymbols : 1, options.tryHarder};
    const QrResult rc = QrReadSymbols(ws.engine, *pixels, kQrOutputText, limits, ws.reads);
    if (rc != QR_OK) return FromEngine(rc);
    std::vector<Symbol> symbols;
    for (const QrSymbolRead& read : ws.reads)
      if (std::optional<Symbol> s = MakeSymbol(read)) symbols.push_back(std::move(*s));
    if (symbols.empty()) return Error::Unsupported;  // read and verified, but in a form not split yet
    return symbols;
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

}  // namespace qr2d
