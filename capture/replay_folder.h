// SPDX-License-Identifier: Apache-2.0
// The frames of a replay folder: its BMP, JPEG and PNG pictures in name
// order, or, when it holds any, its raw packed 4:2:2 frames (".yuyv").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "capture/frame_format.h"

enum class ReplayKind { Pictures, Raw422 };

struct ReplayFolder {
  ReplayKind kind = ReplayKind::Pictures;
  std::vector<std::filesystem::path> files;  // in name order
};

// False, with the reason in error, when the folder cannot be read or holds
// nothing to play.
bool ListReplayFolder(const std::filesystem::path& folder, ReplayFolder& out, std::string& error);

// The frame format a folder plays at for a capture size.
BITMAPINFOHEADER ReplayFrameFormat(ReplayKind kind, std::int32_t width, std::int32_t height);

// Loads one file as a frame of the given format: a picture is fitted into
// the frame; a raw frame must be exactly the frame's size. False when the
// file cannot be read or does not fit.
bool LoadReplayFrame(const std::filesystem::path& file, ReplayKind kind, const BITMAPINFOHEADER& format,
                     std::span<std::uint8_t> frame);
