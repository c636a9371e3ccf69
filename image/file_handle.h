// RAII for C stdio streams, which libjpeg's file source needs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

inline UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
  return UniqueFile(std::fopen(path.c_str(), mode));
}

// Closes the file and reports whether everything written reached it.
inline bool CloseWrittenFile(UniqueFile file) {
  std::FILE* raw = file.release();
  const bool flushed = std::ferror(raw) == 0;
  return (std::fclose(raw) == 0) && flushed;
}
