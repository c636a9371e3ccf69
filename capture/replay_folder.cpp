// SPDX-License-Identifier: Apache-2.0
#include "capture/replay_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>

#include "capture/frame_fit.h"
#include "image/picture_file.h"

using namespace qr2d::engine;

namespace {

// Turns a folder into a sorted list of playable files and loads one of them into a frame.
// ListReplayFolder picks the kind from the extensions, ReplayFrameFormat turns that kind into a
// header, and LoadReplayFrame needs the same kind and header to choose between a plain read and a
// decode with fitting. Extensions are lowered first, so ".JPG" and ".jpg" count alike.
std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool IsPicture(const std::string& ext) { return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png"; }

bool ReadRawFrame(const std::filesystem::path& file, std::span<std::uint8_t> frame) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Raw frames are read without any header, so the byte count is the one check of their size: 640
  // x 480 must be 614,400 bytes.
  if (ec || size != frame.size()) return false;
  std::ifstream in(file, std::ios::binary);
  return in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size())) &&
         static_cast<std::size_t>(in.gcount()) == frame.size();
}

}  // namespace

bool ListReplayFolder(const std::filesystem::path& folder, ReplayFolder& out, std::string& error) {
  std::vector<std::filesystem::path> pictures;
  std::vector<std::filesystem::path> raw;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    error = "cannot read the replay folder " + folder.string() + " (" + ec.message() + ")";
    return false;
  }
  for (const auto& entry : it) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string ext = LowerExtension(entry.path());
    if (ext == ".yuyv") raw.push_back(entry.path());
    else if (IsPicture(ext)) pictures.push_back(entry.path());
  }
  // A single raw frame is enough to leave all the pictures out, because one frame format has to
  // serve the whole list.
  out.kind = raw.empty() ? ReplayKind::Pictures : ReplayKind::Raw422;
  out.files = raw.empty() ? std::move(pictures) : std::move(raw);
  if (out.files.empty()) {
    error = "the replay folder " + folder.string() + " holds no BMP, JPEG, PNG or .yuyv frames";
    return false;
  }
  // Names compare character by character: "f10.png" sorts before "f2.png", but after "f02.png".
  std::sort(out.files.begin(), out.files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  return true;
}

BITMAPINFOHEADER ReplayFrameFormat(ReplayKind kind, std::int32_t width, std::int32_t height) {
  return kind == ReplayKind::Raw422 ? MakePackedFrameFormat(width, height, 16, kCompressionYuy2)
                                    : MakeRgbFrameFormat(width, height);
}

bool LoadReplayFrame(const std::filesystem::path& file, ReplayKind kind, const BITMAPINFOHEADER& format,
                     std::span<std::uint8_t> frame) {
  if (frame.size() < format.biSizeImage) return false;
  // Cut to the exact frame size, since ReadRawFrame compares the file with the length of this
  // span.
  frame = frame.first(format.biSizeImage);
  if (kind == ReplayKind::Raw422) return ReadRawFrame(file, frame);
  DibImage picture;
  if (!ReadPictureFile(file, picture).Ok()) return false;
  FitPictureToFrame(picture, format.biWidth, format.biHeight, frame);
  return true;
}
