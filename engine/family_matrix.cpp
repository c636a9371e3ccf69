// SPDX-License-Identifier: Apache-2.0
#include "engine/family_matrix.h"

#include "engine/decoder.h"
#include "engine/micro_decoder.h"
#include "engine/micro_tables.h"
#include "engine/rmqr_decoder.h"
#include "engine/rmqr_tables.h"

namespace qr2d::engine {

namespace {

// QR's level indicators (format information): L 1, M 0, Q 3, H 2.
constexpr std::int32_t kIndicatorL = 1, kIndicatorM = 0, kIndicatorQ = 3, kIndicatorH = 2;

}  // namespace

bool QrFamilyOfShape(int height, int width, QrFamily& family) {
  // Sides grow by 4 from 21: 25 passes with a difference of 4, while 23 leaves 2 and is refused.
  // The family argument stays unwritten when no shape matches.
  if (height == width && height >= QrSymbolSize(kQrMinVersion) && height <= QrSymbolSize(kQrMaxVersion) &&
      (height - QrSymbolSize(kQrMinVersion)) % 4 == 0) {
    family = QrFamily::kQr;
    return true;
  }
  if (height == width && MicroVersionFromSize(height) != 0) {
    family = QrFamily::kMicro;
    return true;
  }
  if (RmqrSizeIndex(height, width) >= 0) {
    family = QrFamily::kRmqr;
    return true;
  }
  return false;
}

QrSymbolInfo QrInfoOfMicro(std::int32_t version, std::int32_t microLevel, std::int32_t mask, std::int32_t corrected) {
  QrSymbolInfo info;
  info.version = version;
  switch (static_cast<MicroLevel>(microLevel)) {
    case MicroLevel::DetectionOnly:
    // Detection only has no QR indicator of its own and is reported as L. The values stored are
    // format indicators, where L is 1 and M is 0, not the level index of QrDataCodewords, where L
    // is 0.
    case MicroLevel::L: info.ecLevel = kIndicatorL; break;
    case MicroLevel::M: info.ecLevel = kIndicatorM; break;
    case MicroLevel::Q: info.ecLevel = kIndicatorQ; break;
  }
  info.mask = mask;
  info.correctedCount = corrected;
  return info;
}

QrSymbolInfo QrInfoOfRmqr(std::int32_t sizeIndex, std::int32_t rmqrLevel, std::int32_t corrected) {
  QrSymbolInfo info;
  // Index 0 becomes version 1, the numbering QrVersionName expects and turns back into an index.
  info.version = sizeIndex + 1;
  info.ecLevel = rmqrLevel == kRmqrLevelH ? kIndicatorH : kIndicatorM;
  info.mask = 0;  // rMQR has one
  info.correctedCount = corrected;
  return info;
}

QrResult QrDecodeFamilyMatrix(std::span<const std::uint8_t> matrix, int height, int width, QrFamily& family,
                              QrSymbolInfo& info, std::vector<std::uint8_t>& stream) {
  QrFamily kind{};
  // The kind stays local until decoding succeeds, so a failure leaves the caller's family as it
  // was.
  if (!QrFamilyOfShape(height, width, kind)) return QR_ERR_MATRIX_SIZE;
  std::int32_t length = 0;
  QrResult rc = QR_ERR_UNDEFINED;
  switch (kind) {
    case QrFamily::kQr: {
      // QrDecodeMatrix refuses a buffer below this size before decoding. A 21 x 21 symbol holds at
      // most 19 data codewords, which gives 3 * 148 / 10 + 1 = 45 bytes.
      stream.resize(static_cast<std::size_t>(QrRequiredOutputLength(QrVersionFromSize(width), kQrOutputText)));
      // Goes in as the capacity and comes back as the number of bytes before the terminating zero.
      length = static_cast<std::int32_t>(stream.size());
      rc = QrDecodeMatrix(info, matrix, width, kQrOutputText, stream.data(), length);
      break;
    }
    case QrFamily::kMicro: {
      stream.resize(static_cast<std::size_t>(MicroRequiredOutputLength(MicroVersionFromSize(width), kQrOutputText)));
      length = static_cast<std::int32_t>(stream.size());
      MicroSymbolInfo micro;
      rc = MicroDecodeMatrix(micro, matrix, width, kQrOutputText, stream.data(), length);
      if (rc == QR_OK)
        info = QrInfoOfMicro(micro.version, static_cast<std::int32_t>(micro.level), micro.mask, micro.correctedCount);
      break;
    }
    case QrFamily::kRmqr: {
      RmqrDecoded decoded;
      rc = RmqrDecodeMatrix(matrix, height, width, decoded);
      if (rc == QR_OK) {
        info = QrInfoOfRmqr(decoded.format.sizeIndex, decoded.format.level, decoded.correctedCount);
        stream = std::move(decoded.stream);
        // This decoder supplies its own vector, whose last byte is the terminating zero;
        // subtracting it makes length mean the same as in the other two cases.
        length = static_cast<std::int32_t>(stream.size()) - 1;
      }
      break;
    }
  }
  if (rc != QR_OK) {
    stream.clear();
    return rc;
  }
  family = kind;
  // Cuts off the terminating zero and any unused capacity behind it.
  stream.resize(static_cast<std::size_t>(length));
  return QR_OK;
}

}  // namespace qr2d::engine
