// The names of levels and modes.
#include "qr2d/qr2d.h"

namespace qr2d {

char levelName(Level level) {
  switch (level) {
    case Level::L: return 'L';
    case Level::M: return 'M';
    case Level::Q: return 'Q';
    case Level::H: return 'H';
  }
  // Only a value outside the four levels gets here. modeName ends in the same kind of fallback,
  // and its strings are literals that the caller must not free.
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

}  // namespace qr2d
