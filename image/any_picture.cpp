// SPDX-License-Identifier: Apache-2.0
#include "image/any_picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "image/file_handle.h"
#include "image/gif_file.h"
#include "image/webp_file.h"

namespace qr2d::engine {

namespace {

// Picks a reader for a picture from its first bytes, whether it comes from memory or from a file.
// The kind leads to one of three ends: the usual reader, whose outcome goes into read.picture; a
// GIF or WebP reader, which works on bytes in memory and reports through read.error; or the
// unsupported flag. A file for the second group is therefore loaded whole, up to a size limit,
// before it is decoded.
bool HasLibraryReader(PictureKind kind) { return kind == PictureKind::Gif || kind == PictureKind::Webp; }

bool HasUsualReader(PictureKind kind) {
  return kind == PictureKind::Bmp || kind == PictureKind::Jpeg || kind == PictureKind::Png ||
         kind == PictureKind::Unknown;
}

void ReadWithLibrary(std::span<const std::uint8_t> bytes, DibImage& image, const PictureLimits& limits,
                     AnyPictureRead& read) {
  std::string error;
  // Every kind but Gif goes to the WebP reader, so read.kind must be set and have passed
  // HasLibraryReader.
  const bool ok = read.kind == PictureKind::Gif ? ReadGifBytes(bytes, image, error, limits)
                                                : ReadWebpBytes(bytes, image, error, limits);
  // Ok() judges by an empty error, so a failure without words needs a text of its own or it would
  // pass as success.
  if (!ok) read.error = error.empty() ? "damaged file" : error;
}

}  // namespace

AnyPictureRead ReadAnyPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages, const PictureLimits& limits) {
  AnyPictureRead read;
  read.kind = SniffPictureKind(bytes.first(std::min(bytes.size(), kPictureKindHeadBytes)));
  if (HasUsualReader(read.kind))
    read.picture = ReadPictureBytes(bytes, image, messages, limits);
  else if (HasLibraryReader(read.kind))
    ReadWithLibrary(bytes, image, limits, read);
  else
    read.unsupported = true;
  return read;
}

AnyPictureRead ReadAnyPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages, const PictureLimits& limits) {
  AnyPictureRead read;
  std::array<std::uint8_t, kPictureKindHeadBytes> head{};
  std::size_t got = 0;
  // If the file does not open, got stays 0 and the kind is judged from an empty span.
  if (UniqueFile file = OpenFile(path, "rb")) got = std::fread(head.data(), 1, head.size(), file.get());
  read.kind = SniffPictureKind(std::span(head).first(got));
  if (HasUsualReader(read.kind)) {
    read.picture = ReadPictureFile(path, image, messages, limits);
    return read;
  }
  if (!HasLibraryReader(read.kind)) {
    read.unsupported = true;
    return read;
  }
  // Opened afresh, so reading starts at the first byte again and the head is included.
  UniqueFile file = OpenFile(path, "rb");
  if (!file) {
    read.error = std::strerror(errno);
    return read;
  }
  try {
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) {
      // Tested before the chunk is added, so the buffer never holds more than the limit.
      if (bytes.size() + n > MaxPictureInputBytes(limits)) {
        read.error = "the file is larger than any picture accepted";
        return read;
      }
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    ReadWithLibrary(bytes, image, limits, read);
  } catch (const std::bad_alloc&) {
    read.error = "not enough memory";
  }
  return read;
}

}  // namespace qr2d::engine
