// SPDX-License-Identifier: Apache-2.0
#include "support/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace hostile {
namespace {

// Compresses rows handed over by a callback into a JPEG held in memory, using libjpeg. The library
// reports fatal errors through error_exit, which must not return, so the handler jumps back to the
// setjmp in WriteJpeg, where the compressor is released and a C++ exception thrown. The handler
// finds the jump buffer by casting the err pointer, which works because pub is the first member.
struct JpegWriteErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void JpegWriteFailed(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegWriteErrors*>(c->err)->jump, 1); }

J_COLOR_SPACE ColourSpace(int components) {
  return components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : components == 4 ? JCS_CMYK : JCS_UNKNOWN;
}

}  // namespace

std::vector<std::uint8_t> WriteJpeg(int width, int height, const JpegKind& kind,
                                    const std::function<void(int, std::uint8_t*)>& row) {
  jpeg_compress_struct c{};
  JpegWriteErrors errors{};
  c.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegWriteFailed;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::vector<JSAMPLE> samples(static_cast<std::size_t>(width) * kind.components);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    throw std::runtime_error("libjpeg could not write the picture");
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &length);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = kind.components;
  c.in_color_space = ColourSpace(kind.components);
  // The defaults depend on in_color_space and overwrite the coding settings, so the colour space
  // is set before this call and the choices of the kind after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kind.quality, TRUE);
  if (kind.progressive) jpeg_simple_progression(&c);
  c.arith_code = kind.arithmetic ? TRUE : FALSE;
  c.restart_interval = static_cast<unsigned>(kind.restartInterval);
  // For colour the defaults sample luma 2x2 against 1x1 for chroma; bringing luma down to 1x1
  // leaves chroma at full size.
  if (kind.fullChroma) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    row(static_cast<int>(c.next_scanline), samples.data());
    JSAMPROW p = samples.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

}  // namespace hostile
