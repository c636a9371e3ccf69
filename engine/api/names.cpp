// The names of levels, modes, symbologies and versions.
#include "engine/micro_tables.h"
#include "engine/rmqr_size_name.h"
#include "engine/rmqr_tables.h"
#include "engine/tables.h"
#include "qr2d/qr2d.h"

namespace qr2d {

char levelName(Level level) {
  switch (level) {
    case Level::L: return 'L';
    case Level::M: return 'M';
    case Level::Q: return 'Q';
    case Level::H: return 'H';
  }
  return '?';
}

const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::Numeric: return "numeric";
    case Mode::Alphanumeric: return "alphanumeric";
    case Mode::Byte: return "byte";
    case Mode::Kanji: return "kanji";
    case Mode::Hanzi: return "hanzi";
  }
  return "unknown";
}

const char* symbologyName(Symbology symbology) {
  switch (symbology) {
    case Symbology::QRCode: return "QRCode";
    case Symbology::MicroQRCode: return "MicroQRCode";
    case Symbology::RMQRCode: return "rMQRCode";
  }
  return "unknown";
}

std::string versionName(Symbology symbology, int version) {
  switch (symbology) {
    case Symbology::QRCode:
      if (version >= 1 && version <= engine::kQrMaxVersion) return std::to_string(version);
      break;
    case Symbology::MicroQRCode:
      if (version >= engine::kMicroMinVersion && version <= engine::kMicroMaxVersion) return "M" + std::to_string(version);
      break;
    case Symbology::RMQRCode:
      if (version >= 1 && version <= engine::kRmqrSizeCount) return engine::RmqrSizeName(version - 1);
      break;
  }
  return {};
}

}  // namespace qr2d
