// SPDX-License-Identifier: Apache-2.0
// qr2d decode over many pictures at once: folders walked, pictures read by
// several threads, the results in input order as qr2d decode prints them.
#pragma once

#include "cli/decode_report.h"
#include "image/picture_limits.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace qr2d::engine;

// The pixels of all the pictures being read at once, whatever the threads:
// four pictures at the default limit (a picture and its decoding take up
// to 6.4 bytes a pixel, so about 1 GB). Small pictures still run on
// every core; larger ones wait their turn, and one larger than the budget
// runs alone.
inline constexpr std::int64_t kDefaultBatchPixelBudget = 4 * kDefaultMaxPicturePixels;

struct BatchDecodeOptions {
  std::vector<std::string> inputs;  // files and folders
  bool recursive = false;
  int jobs = 0;  // threads; 0 for one per core
  std::string refused;  // an option of single pictures given as well ("--raw"): a usage error
  DecodeForm form;       // --json, -q, lines named; --raw is refused
  PictureLimits limits;  // --max-pixels
  std::int64_t pixelBudget = kDefaultBatchPixelBudget;  // --pixel-budget
};

// Whether a decode command line asks for a batch: -j (jobs >= 0) or -r.
// Without them a folder stays an unreadable file, as it always was.
inline bool WantsBatchDecode(int jobs, bool recursive) { return jobs >= 0 || recursive; }

// Runs the batch and returns the exit status, the highest of its pictures'
// as qr2d decode gives them one by one: 0 read, 1 no readable symbol, 2 no
// picture we can read, 3 missing, 4 a folder, 5 unreadable (or a link
// loop, or a FIFO met while walking a folder), 6 a format not read here. A
// progress line goes to standard error when it is a terminal.
int RunBatchDecode(const BatchDecodeOptions& options);
