// SPDX-License-Identifier: Apache-2.0
// Rendered pictures to and from files, for the tests that go through BMP,
// JPEG and PNG files. The writers here are test-only (the program writes BMP
// and symbol PNGs through the image layer).
#pragma once

#include <filesystem>
#include <string>

#include "image/dib_image.h"
#include "support/render.h"

using namespace qr2d::engine;

DibImage ToDibImage(const render::Picture& picture);
render::Picture FromDibImage(const DibImage& image);

// 24-bit colour files; false when the file cannot be written.
bool WriteJpegFile(const std::filesystem::path& path, const render::Picture& picture, int quality);
bool WritePngFile(const std::filesystem::path& path, const render::Picture& picture);

// A fresh folder for one test's files, removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path operator/(const std::string& file) const { return dir_ / file; }

 private:
  std::filesystem::path dir_;
};
