// SPDX-License-Identifier: Apache-2.0
#include "cli/input_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/byte_source.h"

using namespace qr2d::engine;

// Sorts a path by stat first and opens it only when it is a regular file, since opening a FIFO
// could block and reading it would use up its data. Each failure returns at once with problem set,
// plus errno where InputProblemText needs it for its wording. The file is closed again on return,
// so only its kind and claimed size remain.
InputFile CheckInputFile(const std::string& path) {
  InputFile file;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    file.error = errno;
    file.problem = errno == ENOENT || errno == ENOTDIR ? InputProblem::Missing : InputProblem::Unreadable;
    return file;
  }
  if (S_ISDIR(info.st_mode)) {
    file.problem = InputProblem::Folder;
    return file;
  }
  file.regular = S_ISREG(info.st_mode);
  if (!file.regular) return file;  // a pipe or a device: read once, by its reader
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    file.error = errno;
    file.problem = InputProblem::Unreadable;
    return file;
  }
  FileByteSource source(f.get());
  std::array<std::uint8_t, kPictureKindHeadBytes> head{};
  const std::size_t got = source.ReadAt(0, head);
  // A short count alone may only mean a small file; ferror tells a failed read apart.
  if (std::ferror(f.get())) {
    file.error = errno;
    file.problem = InputProblem::Unreadable;
    return file;
  }
  // Just the got bytes are sniffed, so the zero padding after a short file is not taken for
  // content.
  file.kind = SniffPictureKind(std::span(head).first(got));
  file.claimed = PeekPictureDimensions(source);
  return file;
}

std::string InputProblemText(const InputFile& file) {
  switch (file.problem) {
    case InputProblem::None: return "";
    case InputProblem::Missing: return "no such file";
    case InputProblem::Folder: return "is a folder, not a file";
    case InputProblem::Unreadable: return std::string("cannot be read: ") + std::strerror(file.error);
  }
  return "";
}
