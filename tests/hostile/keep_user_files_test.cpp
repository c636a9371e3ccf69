// SPDX-License-Identifier: Apache-2.0
// A write that fails never costs the user the file that was there. Under a
// file-size limit (RLIMIT_FSIZE in a child, SIGXFSZ ignored so that the
// write fails rather than kills) WriteImageFile and qr2d encode -o fail, the
// old file keeps its bytes and no temporary file is left beside it. A good
// write replaces the file whole and keeps its permissions; a link is
// followed; a device is written in place and stays a device.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "image/symbol_bitmap.h"
#include "support/hostile_files.h"
#include "support/run_program.h"

using namespace qr2d::engine;

namespace {

constexpr rlim_t kSizeLimit = 100;  // bytes a process of the test may write into one file

Bytes Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In a child: files can hold kSizeLimit bytes at most, and a write beyond
// fails with EFBIG.
void LimitFileSize() {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kSizeLimit, kSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(KeepUserFiles, AFailedWriteLeavesTheOldFile) {
  const ScratchDir dir;
  const Bytes old(60, 'k');
  const std::filesystem::path path = dir.Write("keep.bmp", old);
  const auto before = dir.Listing();
  const int status = RunInChild([&path] {
    LimitFileSize();
    return WriteImageFile(path, Bytes(5000, 'n')) == SymbolImageStatus::WriteFailed ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(dir.Listing(), before);  // no temporary file left
}

TEST(KeepUserFiles, Qr2dEncodeLeavesTheOldFile) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  const Bytes old(60, 'k');
  const std::filesystem::path path = dir.Write("keep.bmp", old);
  const auto before = dir.Listing();
  const std::string program = Qr2d();
  const int status = RunInChild([&] {
    LimitFileSize();
    if (chdir(dir.Path().c_str()) != 0) return 126;
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "encode", "-o", "keep.bmp", "a symbol larger than 100 bytes", nullptr);
    return 127;
  });
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 125);
  EXPECT_NE(status, 127);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(dir.Listing(), before);
}

TEST(KeepUserFiles, AWriteReplacesTheFileWholeAndKeepsItsPermissions) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.Write("private.png", Bytes(40, 'o'));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(WriteImageFile(path, Bytes{1, 2, 3}), SymbolImageStatus::Ok);
  EXPECT_EQ(Contents(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(ModeOf(path), 0640u);

  const mode_t mask = umask(022);
  umask(mask);
  const std::filesystem::path fresh = dir.Path() / "new.png";
  ASSERT_EQ(WriteImageFile(fresh, Bytes{4}), SymbolImageStatus::Ok);
  EXPECT_EQ(ModeOf(fresh), 0666u & ~mask);
  EXPECT_EQ(dir.Listing().size(), 2u);
}

TEST(KeepUserFiles, ALinkIsFollowedAndStaysALink) {
  const ScratchDir dir;
  const std::filesystem::path real = dir.Write("real.bmp", Bytes(10, 'r'));
  const std::filesystem::path link = dir.Path() / "link.bmp";
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(WriteImageFile(link, Bytes{7, 7}), SymbolImageStatus::Ok);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Contents(real), (Bytes{7, 7}));
}

TEST(KeepUserFiles, ADeviceIsWrittenInPlace) {
  EXPECT_EQ(WriteImageFile("/dev/null", Bytes(10, 'x')), SymbolImageStatus::Ok);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_EQ(WriteImageFile("/dev/full", Bytes(10, 'x')), SymbolImageStatus::WriteFailed);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));  // not removed on failure
}

// A folder that takes no new file: the writable file in it is written in
// place, as before (run as another user than root, so the modes bind).
TEST(KeepUserFiles, AWritableFileInAClosedFolderIsWrittenInPlace) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.Write("shared.png", Bytes(30, 's'));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  const int status = RunUnprivileged([&path] { return WriteImageFile(path, Bytes{9, 9}) == SymbolImageStatus::Ok ? 0 : 1; });
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(path), (Bytes{9, 9}));
  EXPECT_EQ(dir.Listing().size(), 1u);
}

// ... and where the new bytes do not all go in there, the old ones are
// written back: the file is never left cut short.
TEST(KeepUserFiles, AFailedWriteInAClosedFolderKeepsTheOldBytes) {
  const ScratchDir dir;
  const Bytes old(60, 'k');
  const std::filesystem::path path = dir.Write("shared.png", old);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  const int status = RunUnprivileged([&path] {
    LimitFileSize();
    return WriteImageFile(path, Bytes(5000, 'n')) == SymbolImageStatus::WriteFailed ? 0 : 1;
  });
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(dir.Listing().size(), 1u);
}

// A file its owner made read-only is not replaced, as the shell's > does
// not replace it (run as another user than root, so the mode binds).
TEST(KeepUserFiles, AReadOnlyFileIsRefused) {
  const ScratchDir dir;
  const Bytes old(20, 'r');
  const std::filesystem::path path = dir.Write("locked.png", old);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const int status = RunUnprivileged([&path] {
    return WriteImageFile(path, Bytes{1, 2}) == SymbolImageStatus::WriteFailed && errno == EACCES ? 0 : 1;
  });
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(dir.Listing().size(), 1u);
}

// A run killed in the middle of its write (here by the file-size limit's
// own signal) leaves the old file and nothing beside it.
TEST(KeepUserFiles, ARunKilledMidWriteLeavesNoTemporaryFile) {
  const ScratchDir dir;
  const Bytes old(60, 'k');
  const std::filesystem::path path = dir.Write("keep.bmp", old);
  const auto before = dir.Listing();
  const int status = RunInChild([&path] {
    const rlimit limit{kSizeLimit, kSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    WriteImageFile(path, Bytes(5000, 'n'));  // SIGXFSZ ends the child here
    return 0;
  });
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 125);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(dir.Listing(), before);
}

TEST(KeepUserFiles, AFolderIsRefused) {
  const ScratchDir dir;
  EXPECT_EQ(WriteImageFile(dir.Path(), Bytes{1}), SymbolImageStatus::WriteFailed);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

}  // namespace
