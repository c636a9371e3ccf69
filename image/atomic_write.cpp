#include "image/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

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

// A new file beside target, ".<name>.<random>", that nobody else has.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^ static_cast<std::uint64_t>(getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random() % 1000000000));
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

  std::filesystem::path temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  // A folder that takes no new file may still hold a file the user may
  // write: that one is written in place, as it always could be.
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM) && access(target.c_str(), W_OK) == 0)
    return WriteInPlace(target, bytes);
  if (fd < 0) return false;
  bool ok = (!exists || fchmod(fd, info.st_mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
  SavedErrno saved;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (ok) saved.value = errno;  // the rename's failure
  unlink(temporary.c_str());
  return false;
}
