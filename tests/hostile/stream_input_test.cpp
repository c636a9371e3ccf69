// SPDX-License-Identifier: Apache-2.0
// Pictures that can be read only once, as their bytes arrive: a FIFO, the
// /dev/fd/N path of a pipe (what a shell's process substitution hands
// over), and an endless device. The picture layer opens each file once and
// sniffs its kind from the same stream; an endless one stops at the limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <string>
#include <thread>

#include "image/picture_file.h"
#include "support/hostile_files.h"
#include "support/run_program.h"

using namespace qr2d::engine;

namespace {

// Writes bytes into a FIFO or a pipe on its own thread and closes it; a
// reader that goes away early only ends the writing (no SIGPIPE).
class Feeder {
 public:
  // Into the write end of a pipe.
  Feeder(int fd, Bytes bytes) : m_thread([fd, bytes = std::move(bytes)] { WriteAll(fd, bytes); }) {}
  // Into a FIFO, once a reader has opened it (given up after a while).
  Feeder(const std::filesystem::path& fifo, Bytes bytes)
      : m_thread([fifo, bytes = std::move(bytes)] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          int fd = -1;
          while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
                 std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          if (fd < 0) return;
          fcntl(fd, F_SETFL, 0);
          WriteAll(fd, bytes);
        }) {}
  ~Feeder() { m_thread.join(); }

 private:
  static void WriteAll(int fd, const Bytes& bytes) {
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  std::thread m_thread;
};

// A pipe whose read end a child inherits and whose write end it does not.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, 0) != 0) throw std::runtime_error("pipe");
    read = fds[0], write = fds[1];
    fcntl(write, F_SETFD, FD_CLOEXEC);
  }
  ~Pipe() { close(read); }
  std::string Path() const { return "/dev/fd/" + std::to_string(read); }
};

TEST(StreamInput, PictureLayerReadsAFifoOnce) {
  const ScratchDir dir;
  const std::filesystem::path fifo = dir.Path() / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // In a child, so that a second open (which would wait for a writer that
  // never comes) ends in SIGALRM rather than a hung test.
  const int status = RunInChild([&fifo] {
    alarm(60);
    const Feeder feeder(fifo, SymbolPng());
    DibImage image;
    const PictureReadResult r = ReadPictureFile(fifo, image);
    return r.Ok() && r.format == PictureFormat::Png ? 0 : 10 + static_cast<int>(r.status);
  });
  EXPECT_EQ(status, 0);
}

TEST(StreamInput, PictureLayerReadsADevFdPath) {
  const Pipe pipe;
  DibImage image;
  PictureReadResult r;
  {
    const Feeder feeder(pipe.write, SymbolPng());
    r = ReadPictureFile(pipe.Path(), image);
  }
  EXPECT_TRUE(r.Ok()) << PictureReadText(r);
  EXPECT_EQ(r.format, PictureFormat::Png);
}

TEST(StreamInput, EndlessDeviceStopsAtTheLimit) {
  DibImage image;
  PictureLimits limits;
  limits.maxPixels = 1'000'000;  // a few megabytes of zeros are read, no more
  const PictureReadResult r = ReadPictureFile("/dev/zero", image, {}, limits);
  EXPECT_EQ(r.status, PictureReadStatus::PictureTooLarge);
  EXPECT_TRUE(image.Empty());
}

TEST(StreamInput, Qr2dDecodesAFifo) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.Path() / "fifo.png").c_str(), 0600), 0);
  ProgramRun run;
  {
    const Feeder feeder(dir.Path() / "fifo.png", SymbolPng());
    run = RunProgram(Qr2d(), {"decode", "fifo.png"}, dir.Path(), false, 60);
  }
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "hostile\n");
}

TEST(StreamInput, Qr2dDecodesAProcessSubstitution) {
  if (Qr2d().empty()) GTEST_SKIP() << "qr2d is not built";
  const ScratchDir dir;
  const Pipe pipe;
  ProgramRun run;
  {
    const Feeder feeder(pipe.write, SymbolPng());
    run = RunProgram(Qr2d(), {"decode", pipe.Path()}, dir.Path(), false, 60);
  }
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "hostile\n");
}

}  // namespace
