// SPDX-License-Identifier: Apache-2.0
#include "cli/bounded_read.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

// Reads a stream in chunks of up to 64 KiB until it ends, fails or passes the caller's limit. The
// path variant opens the file, or takes standard input, and runs the same loop.
BoundedRead ReadBounded(std::FILE* f, std::size_t limit) {
  BoundedRead r;
  char chunk[65536];
  try {
    for (;;) {
      // With limit 10 and 10 bytes held, room is 1: one more byte makes 11 and means TooLong,
      // while the end of the input means Whole.
      const std::size_t room = limit - r.bytes.size() + 1;  // one byte more tells a longer input
      const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, room), f);
      r.bytes.append(chunk, got);
      if (r.bytes.size() > limit) {
        r.bytes.resize(limit);
        r.outcome = BoundedRead::Outcome::TooLong;
        return r;
      }
      if (got == 0) break;
    }
  } catch (const std::bad_alloc&) {
    r.outcome = BoundedRead::Outcome::Failed;
    r.error = ENOMEM;
    return r;
  }
  // fread returns 0 at the end and on an error alike; ferror tells them apart.
  if (std::ferror(f)) {
    r.outcome = BoundedRead::Outcome::Failed;
    r.error = errno;
  }
  return r;
}

BoundedRead ReadBoundedPath(const std::string& path, std::size_t limit) {
  if (path == "-") return ReadBounded(stdin, limit);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    BoundedRead r;
    r.outcome = BoundedRead::Outcome::Failed;
    r.error = errno;
    return r;
  }
  return ReadBounded(f.get(), limit);
}

std::string ByteSizeText(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  // 2048 gives "2 KiB", but 1536 stays "1536 bytes".
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}
