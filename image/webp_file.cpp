// SPDX-License-Identifier: Apache-2.0
#include "image/webp_file.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <new>

#include "image/picture_limits.h"

namespace qr2d::engine {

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

// A lossy key frame spends more than a bit on every 16 x 16 macroblock (its
// prediction modes have fixed odds): a file with fewer bits than the
// picture's macroblocks cannot hold it.
bool CanHoldPicture(std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& features) {
  const std::uint64_t macroblocks =
      std::uint64_t(features.width + 15) / 16 * static_cast<std::uint64_t>((features.height + 15) / 16);
  return 8 * std::uint64_t{bytes.size()} >= macroblocks;
}

// Decodes the top left pixel alone, a row of macroblocks: a file whose
// headers or first data are missing is refused before its picture is
// allocated.
VP8StatusCode DecodeFirstPixel(std::span<const std::uint8_t> bytes, WebPDecoderConfig& config) {
  config.options.use_cropping = 1;
  config.options.crop_left = config.options.crop_top = 0;
  config.options.crop_width = config.options.crop_height = 1;
  config.output.colorspace = MODE_BGR;
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  config.options.use_cropping = 0;
  return status;
}

// libwebp writes rows into `pixels`, bottom row first as the picture keeps them.
VP8StatusCode DecodeInto(std::span<const std::uint8_t> bytes, WebPDecoderConfig& config, WEBP_CSP_MODE mode,
                         std::uint8_t* pixels, int rowBytes) {
  config.options.flip = 1;
  config.output.colorspace = mode;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels;
  config.output.u.RGBA.stride = rowBytes;
  config.output.u.RGBA.size = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(config.input.height);
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  return status;
}

// False with the words for a decoding that did not succeed.
bool Decoded(VP8StatusCode status, std::string& error) {
  if (status == VP8_STATUS_OK) return true;
  error = status == VP8_STATUS_OUT_OF_MEMORY ? "not enough memory" : "damaged WebP file";
  return false;
}

std::uint8_t OverWhite(unsigned colour, unsigned alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// An opaque picture is decoded straight into the image. One with alpha goes
// through a blue-green-red-alpha copy, put over white into the image once
// libwebp has let its own buffers go.
bool ReadStillWebp(std::span<const std::uint8_t> bytes, DibImage& image, std::string& error,
                   const PictureLimits& limits) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return error = "unsupported libwebp version", false;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
    return error = "damaged WebP file", false;
  const int width = config.input.width, height = config.input.height;
  if (!PictureSizeAllowed(width, height, limits)) return error = "the WebP picture is empty or too large", false;
  // Lossy files are checked first. A lossless one can hold any picture of
  // one colour in a few dozen bytes, and libwebp would allocate its whole
  // frame to decode even one pixel of it.
  if (config.input.format == 1) {
    if (!CanHoldPicture(bytes, config.input)) return error = "damaged WebP file: too short for its picture", false;
    if (!Decoded(DecodeFirstPixel(bytes, config), error)) return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  DibImage out;
  if (!config.input.has_alpha) {
    if (!CreateDibImage(out, width, height)) return error = "not enough memory", false;
    if (!Decoded(DecodeInto(bytes, config, MODE_BGR, out.Pixels().data(), 3 * width), error)) return false;
    image = std::move(out);
    return true;
  }
  const std::unique_ptr<std::uint8_t[]> bgra(new (std::nothrow) std::uint8_t[4 * pixels]);
  if (!bgra) return error = "not enough memory", false;
  if (!Decoded(DecodeInto(bytes, config, MODE_BGRA, bgra.get(), 4 * width), error)) return false;
  if (!CreateDibImage(out, width, height)) return error = "not enough memory", false;
  const std::uint8_t* src = bgra.get();
  for (std::uint8_t *dst = out.Pixels().data(), *end = dst + 3 * pixels; dst != end; dst += 3, src += 4) {
    dst[0] = OverWhite(src[0], src[3]);
    dst[1] = OverWhite(src[1], src[3]);
    dst[2] = OverWhite(src[2], src[3]);
  }
  image = std::move(out);
  return true;
}

}  // namespace

}  // namespace qr2d::engine
