// Decoder: a picture in any layout through the reading ladder.
#include <new>

#include "engine/api/errors.h"
#include "engine/api/image_rows.h"
#include "engine/api/symbol_fields.h"
#include "engine/read_symbol.h"

namespace qr2d {

struct Decoder::Workspace {
  QrDecodeWorkspace engine;
  std::vector<std::uint8_t> pixels;  // the picture in the engine's layout: BGR, or grey for the first pass
  std::vector<QrSymbolRead> reads;
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

namespace {

// The first pass alone, as one read; a grey picture goes to the locator as
// it is.
QrResult ReadFirstPassOnly(QrDecodeWorkspace& ws, const std::vector<std::uint8_t>& pixels, bool grey, int width,
                           int height, std::vector<QrSymbolRead>& reads) {
  reads.clear();
  QrSymbolRead read;
  read.output.resize(static_cast<std::size_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText)));
  std::int32_t length = static_cast<std::int32_t>(read.output.size());
  const QrResult rc = grey ? QrDecodeGreyImage(ws, read.info, pixels.data(), width, height, kQrOutputText,
                                               read.output.data(), length)
                           : QrDecodeImage(ws, read.info, pixels.data(), width, height, kQrOutputText,
                                           read.output.data(), length);
  if (rc != QR_OK) return rc;
  read.length = length;
  read.corners = QrFirstPassCorners(ws.locator, height, false);
  reads.push_back(std::move(read));
  return QR_OK;
}

}  // namespace

Result<std::vector<Symbol>> Decoder::decode(const ImageView& view, const DecodeOptions& options) {
  if (const Error invalid = validate(view); invalid != Error::Ok) return invalid;
  if (options.maxSymbols == 0) return Error::BadOption;
  try {
    if (!workspace_) workspace_ = std::make_unique<Workspace>();
    Workspace& ws = *workspace_;
    QrResult rc;
    if (options.tryHarder) {
      // The ladder's further attempts take BGR only.
      ToBottomUpBgr(view, ws.pixels);
      rc = QrReadSymbols(ws.engine, ws.pixels.data(), view.width, view.height, kQrOutputText, ws.reads);
    } else {
      const bool grey = IsGrey(view);
      grey ? ToBottomUpGrey(view, ws.pixels) : ToBottomUpBgr(view, ws.pixels);
      rc = ReadFirstPassOnly(ws.engine, ws.pixels, grey, view.width, view.height, ws.reads);
    }
    if (rc != QR_OK) return FromEngine(rc);
    std::vector<Symbol> symbols;
    for (const QrSymbolRead& read : ws.reads) {
      if (symbols.size() >= options.maxSymbols) break;
      if (std::optional<Symbol> s = MakeSymbol(read)) symbols.push_back(std::move(*s));
    }
    if (symbols.empty()) return Error::Unsupported;  // read and verified, but in a form not split yet
    return symbols;
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

}  // namespace qr2d
