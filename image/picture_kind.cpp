// SPDX-License-Identifier: Apache-2.0
#include "image/picture_kind.h"

#include <cstring>

namespace qr2d::engine {

namespace {

// Names a file's format by comparing its first bytes with fixed signatures, in order, the first
// match winning. A head too short for a signature simply fails that test, so any length may be
// passed, even none. Lengths are given explicitly because some signatures contain zero bytes,
// where a C string comparison would stop.
bool At(std::span<const std::uint8_t> head, std::size_t offset, const char* signature, std::size_t length) {
  return head.size() >= offset + length && std::memcmp(head.data() + offset, signature, length) == 0;
}

// ISO base media files: "ftyp" at 4, then the major brand.
bool HasBrand(std::span<const std::uint8_t> head, const char* brand) {
  return At(head, 4, "ftyp", 4) && At(head, 8, brand, 4);
}

}  // namespace

PictureKind SniffPictureKind(std::span<const std::uint8_t> head) {
  if (At(head, 0, "\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
  if (At(head, 0, "BM", 2)) return PictureKind::Bmp;
  if (At(head, 0, "\xFF\xD8\xFF", 3)) return PictureKind::Jpeg;
  if (At(head, 0, "GIF87a", 6) || At(head, 0, "GIF89a", 6)) return PictureKind::Gif;
  // Bytes 4 to 7 hold the RIFF chunk's size, which varies, so they are skipped.
  if (At(head, 0, "RIFF", 4) && At(head, 8, "WEBP", 4)) return PictureKind::Webp;
  if (At(head, 0, "II*\0", 4) || At(head, 0, "MM\0*", 4)) return PictureKind::Tiff;
  if (HasBrand(head, "avif") || HasBrand(head, "avis")) return PictureKind::Avif;
  // Only the major brand counts: a file led by "mif1" is Heif even if it lists "avif" among its
  // compatible brands.
  for (const char* brand : {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1"})
    if (HasBrand(head, brand)) return PictureKind::Heif;
  // Either the boxed file form or a bare codestream.
  if (At(head, 0, "\0\0\0\x0CjP  ", 8) || At(head, 0, "\xFF\x4F\xFF\x51", 4)) return PictureKind::Jpeg2000;
  if (At(head, 0, "%PDF", 4)) return PictureKind::Pdf;
  if (At(head, 0, "8BPS", 4)) return PictureKind::Psd;
  if (At(head, 0, "\0\0\1\0", 4)) return PictureKind::Ico;
  return PictureKind::Unknown;
}

const char* PictureKindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bmp: return "BMP";
    case PictureKind::Jpeg: return "JPEG";
    case PictureKind::Png: return "PNG";
    case PictureKind::Gif: return "GIF";
    case PictureKind::Webp: return "WebP";
    case PictureKind::Tiff: return "TIFF";
    case PictureKind::Heif: return "HEIF";
    case PictureKind::Avif: return "AVIF";
    case PictureKind::Jpeg2000: return "JPEG 2000";
    case PictureKind::Pdf: return "PDF";
    case PictureKind::Psd: return "Photoshop";
    case PictureKind::Ico: return "ICO";
    case PictureKind::Unknown: break;
  }
  // Also the answer for a value outside the enumerators.
  return "unknown";
}

}  // namespace qr2d::engine
