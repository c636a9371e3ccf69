// SPDX-License-Identifier: Apache-2.0
#include "image/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace qr2d::engine {

namespace {

// Keeps errno of the failure that matters across the clean-up after it.
struct SavedErrno {
  int value = errno;
  ~SavedErrno() { errno = value; }
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Not a file to keep: written in place, as any program writes a device.
bool WriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  SavedErrno saved;
  const bool closed = close(fd) == 0;
  if (!written) return false;
  saved.value = errno;
  return closed;
}

// The most of an old file kept in memory while its new contents are
// written over it.
constexpr off_t kMostKeptInPlace = off_t{256} << 20;

bool ReadAll(int fd, std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A file in a folder where no new file may be made, written where it is:
// over its old bytes, which are kept in memory and written back if the new
// ones do not all go in (a full disk, a file-size limit), so the file is
// never left cut short. Its blocks are its own, so the old bytes fit back.
bool WriteOverKeepingTheOld(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, off_t oldSize) {
  if (oldSize > kMostKeptInPlace) {
    errno = EFBIG;
    return false;
  }
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::uint8_t> old(static_cast<std::size_t>(oldSize));
  bool ok = ReadAll(fd, old) && lseek(fd, 0, SEEK_SET) == 0;
  const bool readable = ok;
  ok = ok && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
  SavedErrno saved;
  if (!ok && readable && lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, old)) (void)ftruncate(fd, oldSize);
  const bool closed = close(fd) == 0;
  if (!ok) return false;
  saved.value = errno;
  return closed;
}

// An unnamed file in target's folder (O_TMPFILE): a run killed before it is
// complete leaves nothing behind. -1 where the file system has none.
int CreateUnnamedBeside(const std::filesystem::path& target) {
#ifdef O_TMPFILE
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)target;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// A name beside target, ".<name>.<random>", most likely nobody else's.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^ static_cast<std::uint64_t>(getpid()));
  return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random() % 1000000000));
}

// A new file beside target under such a name, that nobody else has.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // A link is followed, so the file it names is replaced, not the link.
  std::filesystem::path target = path;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code error;
    target = std::filesystem::weakly_canonical(path, error);
    if (error) {
      errno = error.value();
      return false;
    }
  }
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return WriteInPlace(target, bytes);
  }
  // A file its owner made read-only is not replaced, as the shell's > does
  // not replace it.
  if (exists && access(target.c_str(), W_OK) != 0) return false;

  std::filesystem::path temporary;
  int fd = CreateUnnamedBeside(target);
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = CreateTemporaryBeside(target, temporary);
  // A folder that takes no new file may still hold a file the user may
  // write: that one is written where it is, its old bytes kept until the new
  // ones are all in.
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) return WriteOverKeepingTheOld(target, bytes, info.st_size);
  if (fd < 0) return false;
  bool ok = (!exists || fchmod(fd, info.st_mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
  if (ok && unnamed) {
    // Named only once complete, then moved over the target as a named one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
      temporary = TemporaryName(target);
      ok = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!ok && errno != EEXIST) break;
    }
    if (!ok) temporary.clear();
  }
  SavedErrno saved;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (ok) saved.value = errno;  // the rename's failure
  if (!temporary.empty()) unlink(temporary.c_str());
  return false;
}

}  // namespace qr2d::engine
