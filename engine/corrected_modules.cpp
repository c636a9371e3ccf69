// SPDX-License-Identifier: Apache-2.0
#include "engine/corrected_modules.h"

#include "engine/decoder.h"
#include "engine/encoder.h"
#include "engine/layout.h"
#include "engine/placement.h"
#include "engine/tables.h"

namespace qr2d::engine {

// Decodes the sampled modules to raw data codewords, encodes these again with the same version,
// level and mask, and compares the resulting symbol with the sample, module by module. A step that
// fails returns its code before changed is written, so the caller's vector then keeps its old
// contents.
QrResult QrCorrectedModules(std::span<const std::uint8_t> matrix, int size, std::vector<std::uint8_t>& changed) {
  QrSymbolInfo info{};
  const int version = QrVersionFromSize(size);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrRequiredOutputLength(version, kQrOutputRaw)));
  std::int32_t length = static_cast<std::int32_t>(data.size());
  const QrResult rc = QrDecodeMatrix(info, matrix, size, kQrOutputRaw, data.data(), length);
  if (rc != QR_OK) return rc;

  QrSymbolInfo build = info;
  build.ecLevel = QrEcIndicatorMap[info.ecLevel];  // the encoder speaks level indices
  // The buffer was sized from the version, before the level was known, so only this many of its
  // bytes are data codewords.
  const std::size_t dataCodewords = static_cast<std::size_t>(QrDataCodewords(version, build.ecLevel));
  std::vector<std::uint8_t> sequence(static_cast<std::size_t>(QrLevelLayouts[version][build.ecLevel].totalCodewords));
  QrResult built = QrInterleaveCodewords(build, data, dataCodewords, sequence);
  if (built != QR_OK) return built;
  const std::size_t modules = static_cast<std::size_t>(size) * size;
  std::vector<std::uint8_t> map(modules), rebuilt(modules);
  QrBuildDataMap(build, map);
  built = QrBuildSymbol(build, rebuilt, map, sequence);
  if (built != QR_OK) return built;
  changed.assign(modules, 0);
  // Both sides are reduced to dark or light first, so two different nonzero values count as equal.
  for (std::size_t i = 0; i < modules; ++i) changed[i] = (rebuilt[i] != 0) != (matrix[i] != 0);
  return QR_OK;
}

}  // namespace qr2d::engine
