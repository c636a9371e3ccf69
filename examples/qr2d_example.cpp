// SPDX-License-Identifier: Apache-2.0
// The qr2d library in a few lines: encode text into a symbol saved as a
// greyscale PGM picture, or read every symbol of such a picture.
//
//   qr2d_example encode "Hello, world" hello.pgm
//   qr2d_example decode hello.pgm
#include <qr2d/qr2d.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kScale = 4;  // pixels a module
constexpr int kQuiet = 4;  // light modules around the symbol

int Encode(const std::string& text, const std::string& file) {
  const qr2d::Result<qr2d::Matrix> matrix = qr2d::encode(text, {.level = qr2d::Level::M});
  if (!matrix) {
    std::cerr << "cannot encode: " << matrix.message() << "\n";
    return 1;
  }
  const int side = (matrix->size() + 2 * kQuiet) * kScale;
  std::vector<unsigned char> grey(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      grey[static_cast<std::size_t>(y) * side + x] = matrix->dark(x / kScale - kQuiet, y / kScale - kQuiet) ? 0 : 255;
  std::ofstream out(file, std::ios::binary);
  out << "P5\n" << side << " " << side << "\n255\n";
  out.write(reinterpret_cast<const char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  if (!out) {
    std::cerr << file << ": cannot write\n";
    return 1;
  }
  std::cout << "version " << matrix->version() << ", level " << qr2d::levelName(matrix->level()) << ", mask "
            << matrix->mask() << "\n";
  return 0;
}

int Decode(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();  // the single blank after the header
  if (!in || magic != "P5" || maxValue != 255 || width < 1 || height < 1) {
    std::cerr << file << ": not an 8-bit binary PGM picture\n";
    return 1;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // A short file is the library's to refuse: the view says how much there is.
  const qr2d::ImageView view(pixels.data(), static_cast<std::size_t>(in.gcount()), width, height,
                             qr2d::PixelFormat::Grey8);
  qr2d::Decoder decoder;
  const auto symbols = decoder.decode(view);
  if (!symbols) {
    std::cerr << file << ": " << symbols.message() << "\n";
    return 1;
  }
  for (const qr2d::Symbol& s : *symbols)
    std::cout << s.text << "\n  version " << s.version << ", level " << qr2d::levelName(s.level) << ", at ("
              << s.corners[0].x << ", " << s.corners[0].y << ")\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  if (args.size() == 2 && args[0] == "decode") return Decode(args[1]);
  std::cerr << "usage: qr2d_example encode TEXT FILE.pgm | decode FILE.pgm\n";
  return 2;
}
