// SPDX-License-Identifier: Apache-2.0
// The pictures named on a command line: files as given, folders opened to
// the pictures inside them (and in their subfolders when recursive), in
// name order, one folder listing in memory at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WalkEntry {
  std::string path;
  std::string problem;  // set when path is a folder that could not be listed
  bool found = false;   // met while walking a folder, not named on the command line
};

class PictureWalk {
 public:
  PictureWalk(std::vector<std::string> inputs, bool recursive);

  // The next picture (or unlistable folder); nothing at the end.
  std::optional<WalkEntry> Next();

  // Whether a name is one of a picture that qr2d reads, by its suffix.
  static bool IsPictureName(const std::filesystem::path& path);

 private:
  struct Listing {
    std::vector<std::filesystem::path> entries;  // sorted
    std::size_t next = 0;
  };
  std::optional<WalkEntry> Open(const std::filesystem::path& folder);

  std::vector<std::string> inputs_;
  std::size_t nextInput_ = 0;
  bool recursive_ = false;
  std::vector<Listing> folders_;  // the folders being walked, innermost last
};
