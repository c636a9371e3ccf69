// SPDX-License-Identifier: Apache-2.0
// JPEG reading with libjpeg (6.2 interface): a file or a memory block into
// top-down red-green-blue rows, or straight into a DibImage; within the
// picture limits, progressive scans included.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include <jpeglib.h>

#include "image/dib_image.h"
#include "image/picture_limits.h"
#include "image/picture_messages.h"

namespace qr2d::engine {

inline constexpr char kJpegFatalErrorCaption[] = "JPEG Fatal Error";
inline constexpr char kJpegWarningCaption[] = "JPEG Error";

// The error manager of one JPEG read: the library's standard manager followed
// by the jump buffer its fatal-error routine returns to, and the caller's
// message callback.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  const PictureMessageCallback* messages;
};

// Fatal-error routine installed in JpegErrorManager: reports the library's
// message as "JPEG Fatal Error" and jumps back to the reader. Does not return.
[[noreturn]] void JpegErrorExit(j_common_ptr decompressor);

// Message-output routine installed in JpegErrorManager: reports the message
// as a "JPEG Error" warning; decoding goes on.
void JpegOutputMessage(j_common_ptr decompressor);

// Decodes a JPEG file into width x height x 3 bytes, top row first, red, green,
// blue, no padding. Grey files give three equal samples; CMYK files give grey.
// Empty on failure (width and height 0): the file cannot be opened, memory
// cannot be had, the picture is larger than the limits allow, a progressive
// file has more scans than they allow (JpegScanLimit), or libjpeg reports a
// fatal error. Fatal errors and warnings go to messages.
std::vector<std::uint8_t> ReadJpegFile(const std::filesystem::path& path, int& width, int& height,
                                       const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

// The same for a JPEG file held in memory.
std::vector<std::uint8_t> ReadJpegBytes(std::span<const std::uint8_t> bytes, int& width, int& height,
                                        const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

enum class JpegReadStatus {
  JpegOk,
  JpegTooLarge,  // the header claims more pixels than the limits allow
  JpegFailed,    // any other failure, reported through messages
};

// The same decoding straight into a DibImage, bottom-up blue-green-red: the
// pixels a BMP file of the picture would carry, without a copy in between.
// file must stand at the start of the JPEG data. image is replaced only on
// JpegOk.
JpegReadStatus ReadJpegImage(std::FILE* file, DibImage& image, const PictureMessageCallback& messages = {},
                             const PictureLimits& limits = {});
JpegReadStatus ReadJpegImage(std::span<const std::uint8_t> bytes, DibImage& image,
                             const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

}  // namespace qr2d::engine
