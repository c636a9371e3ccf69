// SPDX-License-Identifier: Apache-2.0
#include "cli/picture_walk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

// Walks the inputs depth first without recursive calls: folders_ is a stack of sorted listings,
// each with its own position, and Next works on the innermost until it runs out. Only when the
// stack is empty does it take the next input, so one named folder is finished before the next
// argument starts. An unlistable folder is returned as an entry with problem set, and the
// following call carries on after it.
PictureWalk::PictureWalk(std::vector<std::string> inputs, bool recursive)
    : inputs_(std::move(inputs)), recursive_(recursive) {}

bool PictureWalk::IsPictureName(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 9> kSuffixes = {".bmp", ".dib", ".jpg", ".jpeg", ".jpe",
                                                                ".jfif", ".png", ".gif", ".webp"};
  std::string suffix = path.extension().string();
  // Lowercasing lets IMG.JPG match; unsigned char keeps bytes above 127 within the range tolower
  // accepts.
  std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kSuffixes.begin(), kSuffixes.end(), suffix) != kSuffixes.end();
}

std::optional<WalkEntry> PictureWalk::Open(const std::filesystem::path& folder) {
  Listing listing;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    listing.entries.push_back(it->path());
  // A failure part way through the listing also ends here, and the entries gathered so far are
  // dropped.
  if (error) return WalkEntry{folder.string(), "cannot list the folder (" + error.message() + ")"};
  // directory_iterator promises no order, so name order comes from this sort.
  std::sort(listing.entries.begin(), listing.entries.end());
  folders_.push_back(std::move(listing));
  return std::nullopt;
}

std::optional<WalkEntry> PictureWalk::Next() {
  for (;;) {
    if (folders_.empty()) {
      if (nextInput_ == inputs_.size()) return std::nullopt;
      const std::string& input = inputs_[nextInput_++];
      std::error_code error;
      if (input == "-" || !std::filesystem::is_directory(input, error)) return WalkEntry{input, {}};
      if (auto problem = Open(input)) return problem;
      continue;
    }
    Listing& top = folders_.back();
    if (top.next == top.entries.size()) {
      folders_.pop_back();
      continue;
    }
    // The position moves on before Open is called, because its push_back may reallocate folders_
    // and leave top dangling.
    const std::filesystem::path path = top.entries[top.next++];
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      // A linked folder is not followed: it may lead back up the tree.
      if (!recursive_ || std::filesystem::is_symlink(path, error)) continue;
      if (auto problem = Open(path)) return problem;
      continue;
    }
    // Every entry of a picture's name gets its line: a dangling link, a
    // link loop or a FIFO too, which the reader names for what it is.
    if (IsPictureName(path)) return WalkEntry{path.string(), {}, true};
  }
}
