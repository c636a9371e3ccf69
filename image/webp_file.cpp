#include "image/webp_file.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "image/picture_limits.h"

namespace {

bool ReadStillWebp(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                   const PictureLimits& limits);

}  // namespace

// An animation is read by its first frame, as a GIF is: a still bitstream of
// its own inside the file.
bool ReadWebpBytes(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                   const PictureLimits& limits) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return error = "damaged WebP file", false;
  if (!features.has_animation) return ReadStillWebp(bytes, image, error, limits);
  const WebPData data{bytes.data(), bytes.size()};
  const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  WebPIterator frame;
  if (!demux || !WebPDemuxGetFrame(demux.get(), 1, &frame)) return error = "damaged WebP file", false;
  const std::span<const std::uint8_t> first(frame.fragment.bytes, frame.fragment.size);
  WebPDemuxReleaseIterator(&frame);
  return ReadStillWebp(first, image, error, limits);
}

namespace {

bool ReadStillWebp(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                   const PictureLimits& limits) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return error = "damaged WebP file", false;
  if (!PictureSizeAllowed(width, height, limits)) return error = "the WebP picture is empty or too large", false;
  DibImage out;
  if (!CreateDibImage(out, width, height)) return error = "not enough memory", false;
  const std::unique_ptr<std::uint8_t, void (*)(void*)> rgba(WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height),
                                                            WebPFree);
  if (!rgba) return error = "damaged WebP file", false;
  auto pixels = out.Pixels();
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba.get() + y * 4 * w;
    std::uint8_t* dst = pixels.data() + (h - 1 - y) * 3 * w;  // bottom-up
    for (std::size_t x = 0; x < w; ++x, src += 4, dst += 3) {
      // Over white: c * a + 255 * (1 - a).
      const unsigned a = src[3];
      const auto over = [a](unsigned c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
      dst[0] = over(src[2]);
      dst[1] = over(src[1]);
      dst[2] = over(src[0]);
    }
  }
  image = std::move(out);
  return true;
}

}  // namespace
