// SPDX-License-Identifier: Apache-2.0
#include "image/picture_dimensions.h"

#include <array>
#include <cstring>

#include "image/picture_kind.h"

namespace qr2d::engine {

namespace {

using Dimensions = std::optional<PictureDimensions>;

// A header longer than this many steps (JPEG segments, GIF blocks) is not
// followed: the reader has the last word on it.
constexpr int kMaxSteps = 1 << 16;

template <std::size_t N>
bool ReadExactly(ByteSource& source, std::uint64_t offset, std::array<std::uint8_t, N>& out) {
  return source.ReadAt(offset, out) == N;
}

std::uint32_t Little(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

std::uint32_t Big(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

Dimensions Positive(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return PictureDimensions{width, height};
}

Dimensions PngDimensions(ByteSource& source) {
  std::array<std::uint8_t, 16> ihdr{};  // length, "IHDR", width, height
  if (!ReadExactly(source, 8, ihdr) || std::memcmp(&ihdr[4], "IHDR", 4) != 0) return std::nullopt;
  return Positive(Big(&ihdr[8], 4), Big(&ihdr[12], 4));
}

Dimensions BmpDimensions(ByteSource& source) {
  std::array<std::uint8_t, 12> info{};  // header size, then width and height
  if (!ReadExactly(source, 14, info)) return std::nullopt;
  if (Little(&info[0], 4) == 12) return Positive(Little(&info[4], 2), Little(&info[6], 2));  // OS/2 core header
  const auto height = static_cast<std::int32_t>(Little(&info[8], 4));
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;  // negative: top-down
  return Positive(static_cast<std::int32_t>(Little(&info[4], 4)), rows);
}

bool IsFrameHeader(std::uint8_t marker) {  // SOF0..SOF15 but DHT, JPG and DAC
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

Dimensions JpegDimensions(ByteSource& source) {
  std::uint64_t at = 2;  // past the start of image
  for (int step = 0; step < kMaxSteps; ++step) {
    std::array<std::uint8_t, 4> marker{};  // 0xFF, the code, the segment's length
    if (!ReadExactly(source, at, marker) || marker[0] != 0xFF) return std::nullopt;
    const std::uint8_t code = marker[1];
    if (code == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {  // markers without a segment
      at += 2;
      continue;
    }
    // The end, scan data before any frame header, or a stuffed zero that
    // libjpeg would skip as junk.
    if (code == 0xD9 || code == 0xDA || code == 0x00) return std::nullopt;
    if (IsFrameHeader(code)) {
      std::array<std::uint8_t, 5> frame{};  // precision, height, width
      if (!ReadExactly(source, at + 4, frame)) return std::nullopt;
      return Positive(Big(&frame[3], 2), Big(&frame[1], 2));
    }
    const std::uint32_t length = Big(&marker[2], 2);
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

Dimensions GifDimensions(ByteSource& source) {
  std::array<std::uint8_t, 7> screen{};  // logical screen: width, height, flags, background, aspect
  if (!ReadExactly(source, 6, screen)) return std::nullopt;
  std::uint64_t at = 13;
  if ((screen[4] & 0x80) != 0) at += 3u << ((screen[4] & 7) + 1);  // the global colour table
  for (int step = 0; step < kMaxSteps; ++step) {
    std::array<std::uint8_t, 1> introducer{};
    if (!ReadExactly(source, at, introducer)) return std::nullopt;
    if (introducer[0] == 0x2C) {  // the first image: left, top, width, height
      std::array<std::uint8_t, 8> image{};
      if (!ReadExactly(source, at + 1, image)) return std::nullopt;
      return Positive(Little(&image[4], 2), Little(&image[6], 2));
    }
    if (introducer[0] != 0x21) return std::nullopt;  // the trailer, or damage
    at += 2;  // past the introducer and the extension's label
    for (std::array<std::uint8_t, 1> size{}; step < kMaxSteps; ++step) {  // its sub-blocks, up to the empty one
      if (!ReadExactly(source, at, size)) return std::nullopt;
      at += 1 + size[0];
      if (size[0] == 0) break;
    }
  }
  return std::nullopt;
}

// The first chunk after "RIFF", its size, "WEBP": a lossy or a lossless
// bitstream, or the extended format's canvas (an animation's frames lie
// within it).
Dimensions WebpDimensions(ByteSource& source) {
  std::array<std::uint8_t, 18> chunk{};  // fourcc, size, the first ten bytes of its data
  if (!ReadExactly(source, 12, chunk)) return std::nullopt;
  const auto is = [&chunk](const char* fourcc) { return std::memcmp(chunk.data(), fourcc, 4) == 0; };
  const std::uint8_t* data = &chunk[8];
  if (is("VP8 ")) {  // frame tag, start code 9D 01 2A, 14-bit width and height
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return std::nullopt;
    return Positive(Little(&data[6], 2) & 0x3FFF, Little(&data[8], 2) & 0x3FFF);
  }
  if (is("VP8L")) {  // signature 0x2F, then width - 1 and height - 1 in 14 bits each
    if (data[0] != 0x2F) return std::nullopt;
    const std::uint32_t bits = Little(&data[1], 4);
    return Positive((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
  }
  if (is("VP8X")) return Positive(Little(&data[4], 3) + 1, Little(&data[7], 3) + 1);  // flags, reserved, canvas
  return std::nullopt;
}

}  // namespace

std::optional<PictureDimensions> PeekPictureDimensions(ByteSource& source) {
  std::array<std::uint8_t, kPictureKindHeadBytes> head{};
  const std::size_t got = source.ReadAt(0, head);
  const std::span<const std::uint8_t> first(head.data(), got);
  switch (SniffPictureKind(first)) {
    case PictureKind::Png: return PngDimensions(source);
    case PictureKind::Bmp: return BmpDimensions(source);
    case PictureKind::Jpeg: return JpegDimensions(source);
    case PictureKind::Gif: return GifDimensions(source);
    case PictureKind::Webp: return WebpDimensions(source);
    default: break;
  }
  // The JPEG reader takes a file by its first two bytes alone.
  if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) return JpegDimensions(source);
  return std::nullopt;
}

std::optional<PictureDimensions> PeekPictureDimensions(std::span<const std::uint8_t> bytes) {
  MemoryByteSource source(bytes);
  return PeekPictureDimensions(source);
}

}  // namespace qr2d::engine
