// The encoder pane's symbol type: QR Code, Micro QR or rMQR, and the sizes,
// levels, mask and shape the chosen one has. The library decides what each
// choice writes; the pane only offers what the symbology defines.
#include <QComboBox>

#include "app/barcode_dlg.h"
#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "res/resource.h"

namespace {

constexpr int kQrVersions = 40;
constexpr const char* kMicroQrVersions[] = {"M1", "M2", "M3", "M4"};
constexpr int kLevelRadios[] = {IDC_LEVEL_L, IDC_LEVEL_M, IDC_LEVEL_Q, IDC_LEVEL_H};

// The levels a symbology has, by level index L, M, Q, H. Micro QR's M1 has
// error detection only and H none; which level a version takes the library says.
std::array<bool, 4> LevelsOf(qr2d::Symbology symbology) {
  switch (symbology) {
    case qr2d::Symbology::MicroQRCode: return {true, true, true, false};
    case qr2d::Symbology::RMQRCode: return {false, true, false, true};
    default: return {true, true, true, true};
  }
}

}  // namespace

qr2d::Symbology CBarcodeDlg::ChosenSymbology() const {
  return m_cboSymbology.currentIndex() < 0 ? qr2d::Symbology::QRCode
                                           : static_cast<qr2d::Symbology>(m_cboSymbology.currentData().toInt());
}

void CBarcodeDlg::OfferSymbologyChoices() {
  const qr2d::Symbology symbology = ChosenSymbology();
  m_cboSymbolSize.clear();
  m_cboSymbolSize.addItem(QStringLiteral("Smallest"), symbology == qr2d::Symbology::QRCode ? QVariant(0) : QVariant(QString()));
  switch (symbology) {
    case qr2d::Symbology::QRCode:
      for (int version = 1; version <= kQrVersions; ++version)
        m_cboSymbolSize.addItem(QStringLiteral("Version %1 or larger").arg(version), version);
      break;
    case qr2d::Symbology::MicroQRCode:
      for (const char* name : kMicroQrVersions) m_cboSymbolSize.addItem(QString::fromLatin1(name), QString::fromLatin1(name));
      break;
    case qr2d::Symbology::RMQRCode:
      for (int index = 0; index < qr2d::engine::kRmqrSizeCount; ++index) {
        const QString name = QString::fromStdString(qr2d::engine::RmqrSizeName(index));
        m_cboSymbolSize.addItem(name, name);
      }
      break;
  }
  m_cboSymbolSize.setCurrentIndex(0);

  // A level the symbology lacks gives way to the next stronger one it has, else the next weaker.
  const std::array<bool, 4> levels = LevelsOf(symbology);
  for (int i = 0; i < 4; ++i) EnableItem(kLevelRadios[i], levels[i]);
  if (m_nLevelIndex >= 0 && m_nLevelIndex < 4 && !levels[m_nLevelIndex]) {
    int level = m_nLevelIndex;
    while (level < 4 && !levels[level]) ++level;
    if (level == 4) {
      level = m_nLevelIndex;
      while (level > 0 && !levels[level]) --level;
    }
    m_nLevelIndex = level;
    m_encodeInfo.ecLevel = level;
    UpdateData(false);
  }
  // Micro QR's four masks and rMQR's one are the library's to choose.
  const bool qr = symbology == qr2d::Symbology::QRCode;
  EnableItem(IDC_MASK, qr);
  EnableItem(IDC_MASK_LABEL, qr);
  m_cboRmqrShape.setVisible(symbology == qr2d::Symbology::RMQRCode);
  m_cboRmqrShape.setEnabled(true);
}

void CBarcodeDlg::OnSymbologyChange() {
  UpdateData(true);
  OfferSymbologyChoices();
  Reencode();
}

// The shape only steers the smallest size.
void CBarcodeDlg::OnSymbolSizeChange() {
  m_cboRmqrShape.setEnabled(m_cboSymbolSize.currentIndex() == 0);
  Reencode();
}
