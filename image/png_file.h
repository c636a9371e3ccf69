// SPDX-License-Identifier: Apache-2.0
// PNG reading with libpng into a DibImage: grey, grey+alpha, palette, RGB,
// RGBA, any bit depth; alpha is composited onto white.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "image/byte_source.h"
#include "image/dib_image.h"
#include "image/picture_limits.h"
#include "image/picture_messages.h"

namespace qr2d::engine {

inline constexpr char kPngFatalErrorCaption[] = "PNG Fatal Error";

// True when bytes start with the 8-byte PNG signature.
bool IsPngSignature(std::span<const std::uint8_t> bytes);

// Reads a PNG file into image; bitCount receives the file's bits per pixel
// (channels x bit depth). False, image and bitCount unchanged, when the file
// cannot be opened or read, is damaged, is larger than the limits allow, or
// memory cannot be had; libpng's message goes to messages as a fatal error.
bool ReadPngFile(const std::filesystem::path& path, DibImage& image, int& bitCount,
                 const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

// The same for a PNG file held in memory.
bool ReadPngBytes(std::span<const std::uint8_t> bytes, DibImage& image, int& bitCount,
                  const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

enum class PngReadStatus {
  PngOk,
  PngTooLarge,  // the header claims more pixels than the limits allow
  PngFailed,    // any other failure, reported through messages
};

// The same from any source of the file's bytes (offset 0 is the signature).
PngReadStatus ReadPngSource(ByteSource& source, DibImage& image, int& bitCount,
                            const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

}  // namespace qr2d::engine
