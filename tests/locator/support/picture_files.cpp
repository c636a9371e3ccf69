// SPDX-License-Identifier: Apache-2.0
#include "support/picture_files.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Top-down RGB rows of a bottom-up BGR picture.
std::vector<std::uint8_t> TopDownRgb(const render::Picture& p) {
  std::vector<std::uint8_t> rgb(p.pixels.size());
  const std::size_t row = static_cast<std::size_t>(p.width) * 3;
  for (int y = 0; y < p.height; ++y) {
    // The last stored row is the top one displayed: at height 3, y = 0 reads stored row 2.
    const std::uint8_t* in = &p.pixels[(static_cast<std::size_t>(p.height) - 1 - y) * row];
    std::uint8_t* out = &rgb[static_cast<std::size_t>(y) * row];
    // x counts bytes, three per pixel; blue and red trade places and green stays.
    for (std::size_t x = 0; x < row; x += 3) out[x] = in[x + 2], out[x + 1] = in[x + 1], out[x + 2] = in[x];
  }
  return rgb;
}

}  // namespace

DibImage ToDibImage(const render::Picture& picture) {
  DibImage image;
  EXPECT_TRUE(CreateDibImage(image, picture.width, picture.height));
  // Both sides keep rows bottom-up in BGR, so nothing is flipped; the image must hold at least
  // width * height * 3 bytes.
  std::memcpy(image.Pixels().data(), picture.pixels.data(), picture.pixels.size());
  return image;
}

render::Picture FromDibImage(const DibImage& image) {
  render::Picture p{image.Width(), image.Height(), {}};
  const auto px = image.Pixels();
  p.pixels.assign(px.begin(), px.end());
  return p;
}

bool WriteJpegFile(const std::filesystem::path& path, const render::Picture& picture, int quality) {
  File file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  std::vector<std::uint8_t> rgb = TopDownRgb(picture);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager goes in before jpeg_create_compress, which may already report errors through
  // it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file.get());
  c.image_width = static_cast<JDIMENSION>(picture.width);
  c.image_height = static_cast<JDIMENSION>(picture.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before this call; the quality follows,
  // as the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which serves as both loop counter and row index.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(c.next_scanline) * picture.width * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  // Writes out the data still buffered, so it must run while the file is open; file closes it on
  // return.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

bool WritePngFile(const std::filesystem::path& path, const render::Picture& picture) {
  std::vector<std::uint8_t> rgb = TopDownRgb(picture);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 means tightly packed rows, top row first, which is how TopDownRgb lays them
  // out.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

ScratchFolder::ScratchFolder(const char* name)
    // One folder per process: other builds may run the same tests at once.
    : dir_(std::filesystem::path(::testing::TempDir()) / ("locator_tests." + std::to_string(getpid())) / name) {
  // Process ids get reused, so a folder left by an earlier run is emptied first.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

ScratchFolder::~ScratchFolder() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_.parent_path(), ec);
}
