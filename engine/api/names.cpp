// SPDX-License-Identifier: Apache-2.0
// The names of levels, modes, symbologies, versions and content types.
#include "engine/family.h"
#include "qr2d/qr2d.h"
#include "engine/api/public_content.h"
#include "text/content_fields.h"

namespace qr2d {

// Gives the public enums their display names. Levels and modes are spelled out here, with a
// fallback for a value outside the enum. Symbology, version and content type names come from the
// engine, so those values are first converted to the engine's own enums.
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

namespace {

// An unlisted value falls out of the switch and gets kQr, just as QRCode does, so the callers
// below have a family for any input.
engine::QrFamily FamilyOf(Symbology symbology) {
  switch (symbology) {
    case Symbology::QRCode: break;
    case Symbology::MicroQRCode: return engine::QrFamily::kMicro;
    case Symbology::RMQRCode: return engine::QrFamily::kRmqr;
  }
  return engine::QrFamily::kQr;
}

}  // namespace

const char* symbologyName(Symbology symbology) { return engine::QrFamilyName(FamilyOf(symbology)); }

std::string versionName(Symbology symbology, int version) {
  return engine::QrVersionName(FamilyOf(symbology), version);
}

// EngineContentType maps an out-of-range type to kText, so such a value gets the name of plain
// text.
const char* contentTypeName(ContentType type) { return engine::ContentTypeName(EngineContentType(type)); }

}  // namespace qr2d
