// SPDX-License-Identifier: Apache-2.0
#include <new>
#include <string_view>

#include "app/codec.h"
#include "engine/decode_image.h"
#include "engine/encoder.h"

using namespace qr2d::engine;

namespace {

// Adapts the engine's QR reader and encoder, and the library's general encoder, to the Codec
// interface. Only the read path keeps state between calls; both encoding calls hand their
// arguments straight on.
class EngineCodec final : public Codec {
 public:
  QrResult readSymbols(const DibImage& picture, std::vector<QrSymbolRead>& symbols) override {
    try {
      // Made on the first read, so a codec that only encodes never allocates it. Being inside the
      // try, a failed allocation comes back as QR_ERR_MEMORY.
      if (!workspace_) workspace_ = std::make_unique<QrDecodeWorkspace>();
      return QrReadSymbols(*workspace_, picture.Pixels().data(), picture.Width(), picture.Height(), kQrOutputText,
                           symbols);
    } catch (const std::bad_alloc&) {
      return QR_ERR_MEMORY;
    }
  }

  QrResult encodeSegment(QrSymbolInfo& info, std::span<const std::uint8_t> data, std::span<std::uint8_t> matrix,
                         int& size) override {
    return QrEncoding(info, data, matrix, size);
  }

  qr2d::Result<qr2d::Matrix> encode(std::span<const std::uint8_t> data, bool asText,
                                    const qr2d::EncodeOptions& options) override {
    // The string_view covers the same bytes with an explicit length, so zero bytes inside the text
    // don't cut it short.
    if (asText) return qr2d::encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
    return qr2d::encode(data, options);
  }

 private:
  // Kept across the five decodes a second, so that they reuse its buffers.
  std::unique_ptr<QrDecodeWorkspace> workspace_;
};

}  // namespace

std::unique_ptr<Codec> MakeEngineCodec() { return std::make_unique<EngineCodec>(); }
