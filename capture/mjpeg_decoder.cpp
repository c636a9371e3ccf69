// SPDX-License-Identifier: Apache-2.0
#include "capture/mjpeg_decoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "capture/frame_format.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// A damaged camera frame may raise warnings at every frame; they are not
// worth a line each, and the frame is still usable.
void JpegSilentMessage(j_common_ptr) {}

}  // namespace

bool DecodeMjpegFrame(std::span<const std::uint8_t> jpeg, std::int32_t width, std::int32_t height,
                      std::span<std::uint8_t> frame) {
  if (jpeg.empty() || width <= 0 || height <= 0) return false;
  const std::size_t stride = Rgb24RowBytes(width);
  if (frame.size() < stride * static_cast<std::size_t>(height)) return false;

  // No object with a destructor lives in this frame: the error exit jumps over it.
  jpeg_decompress_struct cinfo{};
  JpegErrorManager error{};
  cinfo.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.output_message = JpegSilentMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width != static_cast<JDIMENSION>(width) || cinfo.image_height != static_cast<JDIMENSION>(height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGR;  // grey frames are widened too
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    // The frame is bottom-up: picture row r goes to frame row height - 1 - r.
    JSAMPROW row = frame.data() + (static_cast<std::size_t>(height) - 1 - cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
