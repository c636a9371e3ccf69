// Matrix: its modules and its pictures.
#include <new>

#include "image/symbol_bitmap.h"
#include "qr2d/qr2d.h"

namespace qr2d {

namespace {

Error FromImageStatus(SymbolImageStatus status) {
  switch (status) {
    case SymbolImageStatus::Ok: return Error::Ok;
    case SymbolImageStatus::BadModuleSize:
    case SymbolImageStatus::BadMargin: return Error::BadOption;
    case SymbolImageStatus::NoMemory: return Error::OutOfMemory;
    default: return Error::Internal;
  }
}

// Runs build on a fresh Out and turns its status into a Result. The output is dropped when the
// status is a failure, and std::bad_alloc becomes an error value; other exceptions pass through.
template <typename Out, typename Build>
Result<Out> Render(Build build) {
  try {
    Out out;
    const Error e = FromImageStatus(build(out));
    if (e != Error::Ok) return e;
    return out;
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

}  // namespace

bool Matrix::dark(int x, int y) const {
  // Coordinates outside the symbol count as light. toText relies on this for its margin and for
  // the row below the last one.
  if (x < 0 || y < 0 || x >= size_ || y >= size_) return false;
  return modules_[static_cast<std::size_t>(y) * size_ + x] != 0;
}

Result<std::vector<std::uint8_t>> Matrix::toPng(int moduleSize, int margin) const {
  return Render<std::vector<std::uint8_t>>(
      [&](std::vector<std::uint8_t>& out) { return BuildSymbolPng(modules_, size_, moduleSize, out, margin); });
}

Result<std::vector<std::uint8_t>> Matrix::toBmp(int moduleSize, int margin) const {
  return Render<std::vector<std::uint8_t>>(
      [&](std::vector<std::uint8_t>& out) { return BuildSymbolBitmap(modules_, size_, moduleSize, out, margin); });
}

Result<std::string> Matrix::toSvg(int margin) const {
  return Render<std::string>([&](std::string& out) { return BuildSymbolSvg(modules_, size_, out, margin); });
}

std::string Matrix::toText(TextStyle style, int margin) const {
  std::string out;
  // The digit form has one line per module row and ignores margin.
  if (style == TextStyle::Digits) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) out += dark(x, y) ? '1' : '0';
      out += '\n';
    }
    return out;
  }
  // Each character shows two module rows: upper half, lower half, both, or none.
  static constexpr const char* kCells[4] = {" ", "\u2580", "\u2584", "\u2588"};
  margin = margin < 0 ? 0 : margin;
  // Steps two module rows per text line. With size 21 and margin 4, y runs from -4 to 24, giving
  // 15 lines of 29 cells; the last line pairs row 24 with row 25, which lies beyond the margin and
  // reads as light.
  for (int y = -margin; y < size_ + margin; y += 2) {
    // Bit 0 of the index is the upper module and bit 1 the lower, so a light module above a dark
    // one gives index 2, the lower half block.
    for (int x = -margin; x < size_ + margin; ++x) out += kCells[(dark(x, y) ? 1 : 0) | (dark(x, y + 1) ? 2 : 0)];
    out += '\n';
  }
  return out;
}

}  // namespace qr2d
