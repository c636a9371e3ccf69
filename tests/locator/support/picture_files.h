// Rendered pictures to and from files, for the tests that go through BMP,
// JPEG and PNG files. The writers here are test-only (the program writes BMP
// and symbol PNGs through the image layer).
#pragma once

#include <filesystem>

#include "image/dib_image.h"
#include "support/render.h"

DibImage ToDibImage(const render::Picture& picture);
render::Picture FromDibImage(const DibImage& image);

// 24-bit colour files; false when the file cannot be written.
bool WriteJpegFile(const std::filesystem::path& path, const render::Picture& picture, int quality);
bool WritePngFile(const std::filesystem::path& path, const render::Picture& picture);

// A fresh folder for one test's files.
std::filesystem::path ScratchFolder(const char* name);
