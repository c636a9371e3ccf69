// SPDX-License-Identifier: Apache-2.0
// RAII for C stdio streams, which libjpeg's file source needs.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace qr2d::engine {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened; a folder does not open for reading
// (stdio would open it and fail only at the first read).
inline UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
  UniqueFile file(std::fopen(path.c_str(), mode));
  struct stat info;
  if (file && fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

// Closes the file and reports whether everything written reached it.
inline bool CloseWrittenFile(UniqueFile file) {
  std::FILE* raw = file.release();
  const bool flushed = std::ferror(raw) == 0;
  return (std::fclose(raw) == 0) && flushed;
}

}  // namespace qr2d::engine
