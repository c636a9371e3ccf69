// Decoder: a picture in any layout through the reading ladder.
#include <new>

#include "engine/api/errors.h"
#include "engine/api/image_rows.h"
#include "engine/api/symbol_fields.h"
#include "engine/read_symbol.h"

namespace qr2d {

struct Decoder::Workspace {
  QrDecodeWorkspace engine;
  std::vector<std::uint8_t> pixels;  // the picture in the engine's layout: bottom-up BGR or grey rows
  std::vector<QrSymbolRead> reads;
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

Result<std::vector<Symbol>> Decoder::decode(const ImageView& view, const DecodeOptions& options) {
  if (const Error invalid = validate(view); invalid != Error::Ok) return invalid;
  if (options.maxSymbols == 0) return Error::BadOption;
  try {
    if (!workspace_) workspace_ = std::make_unique<Workspace>();
    Workspace& ws = *workspace_;
    // A grey picture (a camera's luma) goes to the engine as it is.
    const bool grey = IsGrey(view);
    grey ? ToBottomUpGrey(view, ws.pixels) : ToBottomUpBgr(view, ws.pixels);
    const QrPixels pixels{ws.pixels.data(), view.width, view.height, grey};
    const QrReadLimits limits{options.tryHarder ? options.maxSymbols : 1, options.tryHarder};
    const QrResult rc = QrReadSymbols(ws.engine, pixels, kQrOutputText, limits, ws.reads);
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
