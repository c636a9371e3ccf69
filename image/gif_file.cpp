// SPDX-License-Identifier: Apache-2.0
#include "image/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/picture_limits.h"

namespace qr2d::engine {

namespace {

// Decodes the first image of a GIF held in memory through giflib's sequential reader. ReadGifBytes
// opens the decoder on a MemoryInput, which giflib hands back to ReadFromMemory when it wants
// bytes, and ReadFirstImage then walks the records, noting transparency until an image descriptor
// turns up. Size, plausible length and colour table are checked before the picture is allocated,
// and its rows are then decoded in stored order. The caller's image is assigned only after the
// last row, so a failed read sets error and leaves the image alone.
struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* dst, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  // A negative count becomes 0 and a long one is cut to what is left, so at cannot pass the end;
  // giflib takes a short count as a failed read.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), in->bytes.size() - in->at);
  if (n > 0) std::memcpy(dst, in->bytes.data() + in->at, n);  // an empty input has no data pointer
  in->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using UniqueGif = std::unique_ptr<GifFileType, GifCloser>;

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "damaged GIF file";
}

// The transparent colour index a graphic control extension names, or -1.
int TransparentIndex(const GifByteType* ext) {
  // giflib puts the block's length in ext[0], so the flags are in ext[1] and the index in ext[4].
  return ext[0] >= 4 && (ext[1] & 1) != 0 ? ext[4] : -1;
}

// Row order of an interlaced image: four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For height 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// An LZW code has at least 2 bits and stands for at most 4096 pixels: a
// file of fewer bytes than its picture's pixels over 16384 cannot hold it,
// and is refused before the picture is allocated.
bool CanHoldPicture(std::span<const std::uint8_t> bytes, int width, int height) {
  constexpr std::uint64_t kMaxPixelsPerByte = 4096 * 8 / 2;
  return std::uint64_t(width) * std::uint64_t(height) <= kMaxPixelsPerByte * bytes.size();
}

bool ReadFirstImage(GifFileType* gif, std::span<const std::uint8_t> bytes, DibImage& out, std::string& error,
                    const PictureLimits& limits) {
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return error = GifError(gif->Error), false;
    if (type == TERMINATE_RECORD_TYPE) return error = "the GIF file holds no image", false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return error = GifError(gif->Error), false;
      // A later control block replaces an earlier one, back to -1 if it names no colour.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr) transparent = TransparentIndex(ext);
      // The remaining sub-blocks have to be read up to the null one before the next record can be
      // asked for.
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return error = GifError(gif->Error), false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return error = GifError(gif->Error), false;
    const int width = gif->Image.Width, height = gif->Image.Height;
    if (!PictureSizeAllowed(width, height, limits)) return error = "the GIF picture is empty or too large", false;
    if (!CanHoldPicture(bytes, width, height)) return error = "the GIF file is too short for its picture", false;
    // The image's own colour table takes precedence over the screen's.
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr) return error = "the GIF picture has no colour table", false;
    DibImage image;
    if (!CreateDibImage(image, width, height)) return error = "not enough memory", false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    auto pixels = image.Pixels();
    // giflib delivers lines in file order; y is the row each one belongs to, counted from the top.
    for (const int y : RowOrder(height, gif->Image.Interlace)) {
      if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return error = GifError(gif->Error), false;
      std::uint8_t* row = pixels.data() + static_cast<std::size_t>(height - 1 - y) * 3 * width;  // bottom-up
      for (int x = 0; x < width; ++x, row += 3) {
        const int index = line[x];
        // The index is checked against the table's size because pixel data can hold values beyond
        // a short table.
        if (index == transparent || index >= map->ColorCount) {
          row[0] = row[1] = row[2] = 255;  // transparent (or undefined) pixels on white
          continue;
        }
        const GifColorType& c = map->Colors[index];
        row[0] = c.Blue;
        row[1] = c.Green;
        row[2] = c.Red;
      }
    }
    out = std::move(image);
    return true;
  }
}

}  // namespace

bool ReadGifBytes(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                  const PictureLimits& limits) {
  // Declared before gif so that it is still alive when the decoder is closed.
  MemoryInput input{bytes};
  int code = 0;
  UniqueGif gif(DGifOpen(&input, ReadFromMemory, &code));
  if (!gif) return error = GifError(code), false;
  try {
    return ReadFirstImage(gif.get(), bytes, image, error, limits);
  } catch (const std::bad_alloc&) {
    error = "not enough memory";
    return false;
  }
}

}  // namespace qr2d::engine
