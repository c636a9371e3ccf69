// SPDX-License-Identifier: Apache-2.0
#include "image/jpeg_file.h"

#include <new>

#include "image/file_handle.h"
#include "image/picture_limits.h"

namespace qr2d::engine {

namespace {

void Report(const PictureMessageCallback* messages, PictureMessageKind kind, const char* caption,
            const char* text) noexcept {
  // A null pointer and an empty callback both mean that nobody listens.
  if (messages == nullptr || !*messages) return;
  try {
    (*messages)(kind, caption, text);
  } catch (...) {
    // Never let an exception travel through libjpeg's C frames.
  }
}

// Where the compressed bytes come from.
struct JpegInput {
  // A non-null file selects the stream; otherwise data and size are used.
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The progress monitor that ends a read whose scans pass the limit.
struct JpegScanGuard {
  // Must stay the first member: CheckScanCount casts libjpeg's progress pointer back to the whole
  // guard.
  jpeg_progress_mgr pub{};
  int scanLimit = kMaxJpegScans;
};

// Everything one read changes lives here, outside the frame that calls
// setjmp, so nothing there is left indeterminate by the jump back.
struct JpegRead {
  // Once set up, this holds pointers to errors and scans in the same object, so a JpegRead must
  // not be copied or moved during a read.
  jpeg_decompress_struct decompressor{};
  JpegErrorManager errors{};
  JpegScanGuard scans;
  PictureLimits limits;
  bool intoImage = false;          // rows go into image, else into rgb
  std::vector<std::uint8_t> rgb;   // top-down red-green-blue
  DibImage image;                  // bottom-up blue-green-red
  int width = 0;
  int height = 0;
  // Set only by CheckPictureSize, so ReadJpegInto can tell this refusal from other failures;
  // passing the scan limit counts as JpegFailed.
  bool tooLarge = false;
};

void ReportFatal(JpegRead& read, const char* text) {
  Report(read.errors.messages, PictureMessageKind::FatalError, kJpegFatalErrorCaption, text);
}

// Refuses pictures beyond the limits before anything is decompressed.
bool CheckPictureSize(JpegRead& read) {
  const jpeg_decompress_struct& d = read.decompressor;
  if (PictureSizeAllowed(d.image_width, d.image_height, read.limits)) return true;
  char text[JMSG_LENGTH_MAX];
  std::snprintf(text, sizeof text, "Image too large: %u x %u pixels (at most %lld a side and %lld in all)",
                d.image_width, d.image_height, static_cast<long long>(kMaxPictureSide),
                static_cast<long long>(MaxPixelsOf(read.limits)));
  ReportFatal(read, text);
  read.tooLarge = true;
  return false;
}

// The bytes libjpeg allocates for the coefficients of a file it holds whole
// (a progressive one, or one whose components come in scans of their own):
// every component's blocks, rounded up to whole MCUs, 128 bytes a block.
std::int64_t BufferedCoefficientBytes(const jpeg_decompress_struct& d) {
  if (!d.progressive_mode && d.comps_in_scan >= d.num_components) return 0;
  std::int64_t bytes = 0;
  for (int c = 0; c < d.num_components; ++c) {
    const jpeg_component_info& component = d.comp_info[c];
    const auto roundUp = [](std::int64_t n, std::int64_t step) { return (n + step - 1) / step * step; };
    bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
             roundUp(component.height_in_blocks, component.v_samp_factor) * std::int64_t{sizeof(JBLOCK)};
  }
  return bytes;
}

// Refuses, from the header, a file whose coefficients would take more than
// the budget: a few hundred bytes claiming 40 megapixels of four
// full-resolution components would have libjpeg allocate 320 MB for them.
bool CheckCoefficientBytes(JpegRead& read) {
  const jpeg_decompress_struct& d = read.decompressor;
  const std::int64_t bytes = BufferedCoefficientBytes(d);
  const std::int64_t budget = JpegCoefficientBudget(d.image_width, d.image_height, read.limits);
  if (bytes <= budget) return true;
  char text[JMSG_LENGTH_MAX];
  std::snprintf(text, sizeof text,
                "Image too large: %u x %u pixels of %d components, held whole while read, need %lld MB "
                "(at most %lld MB, what a colour photo of %lld pixels needs)",
                d.image_width, d.image_height, d.num_components, static_cast<long long>(bytes >> 20),
                static_cast<long long>(budget >> 20), static_cast<long long>(MaxPixelsOf(read.limits)));
  ReportFatal(read, text);
  read.tooLarge = true;
  return false;
}

// libjpeg calls this between the rows of every scan it takes in; past the
// limit the read ends as a fatal error does.
void CheckScanCount(j_common_ptr common) {
  auto* d = reinterpret_cast<j_decompress_ptr>(common);
  const auto* guard = reinterpret_cast<const JpegScanGuard*>(d->progress);
  // The scan whose number equals the limit is still taken in; the next one ends the read.
  if (d->input_scan_number <= guard->scanLimit) return;
  auto* errors = reinterpret_cast<JpegErrorManager*>(d->err);
  char text[JMSG_LENGTH_MAX];
  std::snprintf(text, sizeof text, "Too many scans: more than %d in a progressive picture of %u x %u pixels",
                guard->scanLimit, d->image_width, d->image_height);
  Report(errors->messages, PictureMessageKind::FatalError, kJpegFatalErrorCaption, text);
  // The jump skips libjpeg's frames and runs no destructors, so this function keeps only plain
  // locals. Decompress then frees the library's memory.
  std::longjmp(errors->jump, 1);
}

// Belongs between jpeg_read_header, which supplies the size the limit depends on, and
// jpeg_start_decompress, which already takes in the scans of a progressive file. Set before
// jpeg_create_decompress, the progress pointer would be cleared.
void InstallScanGuard(JpegRead& read) {
  jpeg_decompress_struct& d = read.decompressor;
  read.scans.pub.progress_monitor = CheckScanCount;
  read.scans.scanLimit = JpegScanLimit(std::int64_t{d.image_width} * d.image_height);
  d.progress = &read.scans.pub;
}

// n the file's components (from its header, before any buffer is made for
// them: a file of ten components asks for hundreds of megabytes) or the
// output's.
bool CheckComponents(JpegRead& read, int n) {
  if (n == 1 || n == 3 || n == 4) return true;
  char text[JMSG_LENGTH_MAX];
  std::snprintf(text, sizeof text, "Unsupported JPEG colour layout: %d components", n);
  ReportFatal(read, text);
  return false;
}

// Turns a failed allocation into a report and false, so that Decompress can still destroy the
// decompressor. Needs the output size, which jpeg_start_decompress settles.
bool AllocateOutput(JpegRead& read) {
  const jpeg_decompress_struct& d = read.decompressor;
  bool allocated = false;
  try {
    if (read.intoImage)
      allocated = CreateDibImage(read.image, static_cast<std::int32_t>(d.output_width),
                                 static_cast<std::int32_t>(d.output_height));
    else
      read.rgb.assign(3ull * d.output_width * d.output_height, 0), allocated = true;
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    ReportFatal(read, "Not enough memory for the picture");
    return false;
  }
  read.width = static_cast<int>(d.output_width);
  read.height = static_cast<int>(d.output_height);
  return true;
}

// Luminance of a CMYK sample; Adobe files store the inks inverted.
std::uint8_t CmykToGrey(const JSAMPLE* p, bool inverted) {
  unsigned c = p[0], m = p[1], y = p[2], k = p[3];
  // From here on 255 means no ink, so each product with k is a light intensity.
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  const unsigned r = c * k / 255, g = m * k / 255, b = y * k / 255;
  // The weights add up to 1000 and the 500 rounds to nearest. Inverted samples 255, 0, 0, 255 give
  // r = 255 and g = b = 0, hence (76245 + 500) / 1000 = 76.
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Fills output row `row` (counted from the top) from one scanline: red first
// into rgb, or blue first into the image's row counted from the bottom.
void StoreRow(JpegRead& read, const JSAMPLE* samples, JDIMENSION row) {
  const jpeg_decompress_struct& d = read.decompressor;
  const std::size_t rowBytes = static_cast<std::size_t>(d.output_width) * 3;
  // In an image 2 pixels wide and 4 high, row 0 goes to byte 3 * 6 = 18, the last row of the
  // block.
  std::uint8_t* out = read.intoImage ? read.image.Pixels().data() + (d.output_height - 1 - row) * rowBytes
                                     : read.rgb.data() + row * rowBytes;
  // Red and blue trade places 0 and 2 between the two outputs; green is in the middle of both.
  const int red = read.intoImage ? 2 : 0, blue = 2 - red;
  const int components = d.out_color_components;
  for (JDIMENSION x = 0; x < d.output_width; ++x, out += 3, samples += components) {
    if (components == 3) {
      out[red] = samples[0], out[1] = samples[1], out[blue] = samples[2];
    } else {
      const std::uint8_t grey = components == 1 ? samples[0] : CmykToGrey(samples, d.saw_Adobe_marker);
      out[0] = out[1] = out[2] = grey;
    }
  }
}

// The decompression proper. A fatal libjpeg error lands back at setjmp; only
// trivially destructible locals live in this frame.
bool Decompress(JpegRead& read, const JpegInput& input) {
  jpeg_decompress_struct* d = &read.decompressor;
  if (setjmp(read.errors.jump)) {
    jpeg_destroy_decompress(d);
    return false;
  }
  jpeg_create_decompress(d);
  if (input.file != nullptr)
    jpeg_stdio_src(d, input.file);
  else
    jpeg_mem_src(d, input.data, static_cast<unsigned long>(input.size));
  jpeg_read_header(d, TRUE);
  if (!CheckPictureSize(read) || !CheckComponents(read, d->num_components) || !CheckCoefficientBytes(read)) {
    jpeg_destroy_decompress(d);
    return false;
  }
  InstallScanGuard(read);
  jpeg_start_decompress(d);
  if (!CheckComponents(read, d->out_color_components) || !AllocateOutput(read)) {
    jpeg_destroy_decompress(d);
    return false;
  }
  JSAMPARRAY buffer = (*d->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(d), JPOOL_IMAGE,
                                              d->output_width * static_cast<JDIMENSION>(d->output_components), 1);
  while (d->output_scanline < d->output_height) {
    jpeg_read_scanlines(d, buffer, 1);
    StoreRow(read, buffer[0], d->output_scanline - 1);
  }
  jpeg_finish_decompress(d);
  jpeg_destroy_decompress(d);
  return true;
}

void Prepare(JpegRead& read, const PictureMessageCallback& messages, const PictureLimits& limits) {
  // jpeg_std_error fills in every routine, so the two replacements must follow it. The error
  // manager has to be in place before jpeg_create_decompress, which keeps this pointer while
  // clearing the rest.
  read.decompressor.err = jpeg_std_error(&read.errors.pub);
  read.errors.pub.error_exit = JpegErrorExit;
  read.errors.pub.output_message = JpegOutputMessage;
  // Only the address is kept, so the callback must live until the read ends.
  read.errors.messages = &messages;
  read.limits = limits;
}

std::vector<std::uint8_t> ReadJpeg(const JpegInput& input, int& width, int& height,
                                   const PictureMessageCallback& messages, const PictureLimits& limits) {
  width = height = 0;
  JpegRead read;
  Prepare(read, messages, limits);
  if (!Decompress(read, input)) return {};
  width = read.width;
  height = read.height;
  // A member is not moved implicitly on return; without std::move the whole picture would be
  // copied.
  return std::move(read.rgb);
}

JpegReadStatus ReadJpegInto(const JpegInput& input, DibImage& image, const PictureMessageCallback& messages,
                            const PictureLimits& limits) {
  JpegRead read;
  Prepare(read, messages, limits);
  read.intoImage = true;
  if (!Decompress(read, input)) return read.tooLarge ? JpegReadStatus::JpegTooLarge : JpegReadStatus::JpegFailed;
  image = std::move(read.image);
  return JpegReadStatus::JpegOk;
}

}  // namespace

[[noreturn]] void JpegErrorExit(j_common_ptr decompressor) {
  // err points at pub, the first member of JpegErrorManager, which makes the cast back valid.
  auto* errors = reinterpret_cast<JpegErrorManager*>(decompressor->err);
  char text[JMSG_LENGTH_MAX];
  (*errors->pub.format_message)(decompressor, text);
  Report(errors->messages, PictureMessageKind::FatalError, kJpegFatalErrorCaption, text);
  std::longjmp(errors->jump, 1);
}

// Replaces the standard routine, which would print to stderr.
void JpegOutputMessage(j_common_ptr decompressor) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(decompressor->err);
  char text[JMSG_LENGTH_MAX];
  (*errors->pub.format_message)(decompressor, text);
  Report(errors->messages, PictureMessageKind::Warning, kJpegWarningCaption, text);
}

std::vector<std::uint8_t> ReadJpegFile(const std::filesystem::path& path, int& width, int& height,
                                       const PictureMessageCallback& messages, const PictureLimits& limits) {
  // Zeroed here as well, because a failed open returns before ReadJpeg can do it.
  width = height = 0;
  UniqueFile file = OpenFile(path, "rb");
  if (!file) return {};
  JpegInput input;
  input.file = file.get();
  return ReadJpeg(input, width, height, messages, limits);
}

std::vector<std::uint8_t> ReadJpegBytes(std::span<const std::uint8_t> bytes, int& width, int& height,
                                        const PictureMessageCallback& messages, const PictureLimits& limits) {
  JpegInput input;
  input.data = bytes.data();
  input.size = bytes.size();
  return ReadJpeg(input, width, height, messages, limits);
}

// The stream stays open and remains the caller's. libjpeg reads it in buffers, so afterwards it
// may stand beyond the end of the JPEG data.
JpegReadStatus ReadJpegImage(std::FILE* file, DibImage& image, const PictureMessageCallback& messages,
                             const PictureLimits& limits) {
  JpegInput input;
  input.file = file;
  return ReadJpegInto(input, image, messages, limits);
}

JpegReadStatus ReadJpegImage(std::span<const std::uint8_t> bytes, DibImage& image,
                             const PictureMessageCallback& messages, const PictureLimits& limits) {
  JpegInput input;
  input.data = bytes.data();
  input.size = bytes.size();
  return ReadJpegInto(input, image, messages, limits);
}

}  // namespace qr2d::engine
