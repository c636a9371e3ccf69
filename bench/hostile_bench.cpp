// SPDX-License-Identifier: Apache-2.0
#include "bench/hostile_bench.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch_decode.h"
#include "support/hostile_pictures.h"

namespace {

using hostile::Bytes;

// One row: make builds the picture's bytes when the row first runs, options go on the command line
// between "decode" and the file, and pixels is what the peak memory is divided by.
struct HostileCase {
  std::string name;
  std::function<Bytes()> make;
  std::int64_t pixels;  // of the picture as decoded; 0 when it is refused
  std::vector<std::string> options;
};

// The same interlaced 10000 by 10000 picture is listed twice: with no options it counts as
// refused, so 0 pixels, and with the limit raised it counts as its full 100,000,000.
std::vector<HostileCase> Cases() {
  constexpr int kPhoto = 6000;  // 36 megapixels, within the default limit
  constexpr std::int64_t kPhotoPixels = std::int64_t{kPhoto} * kPhoto;
  return {
      {"scan-bomb-2006-scans-2048px", [] { return hostile::ProgressiveScanBomb(2048, 2048, 2006); }, 0, {}},
      {"scan-bomb-500-scans-8000px", [] { return hostile::ProgressiveScanBomb(8000, 8000, 500); }, 0, {}},
      {"scan-bomb-999-scans-6000px", [] { return hostile::ProgressiveScanBomb(6000, 6000, 999); }, 0, {}},
      {"jpeg-claiming-10000px", [] { return hostile::JpegClaiming(10000, 10000); }, 0, {}},
      {"jpeg-progressive-cmyk-claiming-8000x5000", [] { return hostile::JpegClaiming(8000, 5000, 4, true); }, 0, {}},
      {"jpeg-10-components-6000px", [] { return hostile::JpegClaiming(6000, 6000, 10, true); }, 0, {}},
      {"png-claiming-8000x5000", [] { return hostile::GreyPngClaiming(8000, 5000, false); }, 0, {}},
      {"webp-claiming-8000x5000", [] { return hostile::WebpClaiming(8000, 5000); }, 0, {}},
      {"gif-claiming-8000x5000", [] { return hostile::GifClaiming(8000, 5000); }, 0, {}},
      {"webp-lossless-flat-8000x5000", [] { return hostile::ShadedWebp(8000, 5000, false, true); }, 40'000'000, {}},
      {"interlaced-png-10000px", [] { return hostile::InterlacedPngBomb(10000, 10000); }, 0, {}},
      {"interlaced-png-10000px-max-pixels-raised", [] { return hostile::InterlacedPngBomb(10000, 10000); },
       100'000'000, {"--max-pixels", "100000000"}},
      {"photo-36mp-jpeg", [] { return hostile::ShadedJpeg(kPhoto, kPhoto); }, kPhotoPixels, {}},
      {"photo-36mp-progressive-jpeg", [] { return hostile::ShadedJpeg(kPhoto, kPhoto, true); }, kPhotoPixels, {}},
      {"photo-36mp-png", [] { return hostile::ShadedPng(kPhoto, kPhoto); }, kPhotoPixels, {}},
      {"photo-36mp-interlaced-png", [] { return hostile::ShadedPng(kPhoto, kPhoto, true); }, kPhotoPixels, {}},
      {"photo-36mp-lossless-webp", [] { return hostile::ShadedWebp(kPhoto, kPhoto); }, kPhotoPixels, {}},
      {"photo-36mp-lossless-webp-alpha", [] { return hostile::ShadedWebp(kPhoto, kPhoto, true); }, kPhotoPixels, {}},
  };
}

// A folder of the run's pictures, removed at exit.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qr-bench-hostile-XXXXXX").string();
    // mkdtemp puts the chosen name in place of the X's, in pattern itself, so pattern is the real
    // folder afterwards. On failure m_dir stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
  }
  ~Scratch() {
    // The overload with an error code reports a failed removal instead of throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
  }
  const std::filesystem::path& Dir() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
};

// What one run gave; ok stays false unless a full answer came back and the program ended by
// exiting.
struct Run {
  bool ok = false;
  double seconds = 0;
  double peakBytes = 0;
};

// A child's peak resident memory (wait4's ru_maxrss) counts the memory of
// the process it was forked from; so the runs are started by a small
// process forked before the benchmark loads anything, which takes one run
// a line ("arg\targ...\n") and answers "exited peak_kB seconds\n".
class Runner {
 public:
  Runner() {
    int requests[2], answers[2];
    // Without its pipes the runner keeps null streams and no child, and Decode then returns a run
    // that is not ok.
    if (pipe(requests) != 0 || pipe(answers) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // The child must drop its own copy of the request pipe's writing end, or fgets in Serve
      // would never see the end of input and the destructor would wait forever.
      close(requests[1]), close(answers[0]);
      Serve(requests[0], answers[1]);
      // Leaving the constructor normally would let the child go on registering benchmarks as a
      // second copy of the parent.
      _exit(0);
    }
    // With the parent's copy of the answers' writing end closed, a child that dies gives end of
    // file in Decode rather than a read that never returns.
    close(requests[0]), close(answers[1]);
    m_requests = fdopen(requests[1], "w");
    m_answers = fdopen(answers[0], "r");
  }
  ~Runner() {
    // Closing the requests is what ends the loop in Serve, so it has to come before waitpid.
    if (m_requests != nullptr) std::fclose(m_requests);
    if (m_answers != nullptr) std::fclose(m_answers);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Sends one request and blocks until its answer, so requests and answers stay paired. Tabs and
  // newlines separate fields and runs, so no option or path may contain them.
  Run Decode(const std::filesystem::path& file, const std::vector<std::string>& options) {
    Run run;
    if (m_requests == nullptr) return run;
    std::string line = "decode";
    for (const std::string& field : options) line.append(1, '\t').append(field);
    line.append(1, '\t').append(file.string()).append(1, '\n');
    std::fputs(line.c_str(), m_requests);
    std::fflush(m_requests);
    int exited = 0;
    long peakKb = 0;
    // The %d skips the newline left over from the previous answer. Fewer than three values means
    // the child gave no full answer, and ok stays false.
    if (std::fscanf(m_answers, "%d %ld %lf", &exited, &peakKb, &run.seconds) != 3) return run;
    run.ok = exited != 0;
    run.peakBytes = static_cast<double>(peakKb) * 1024;
    return run;
  }

 private:
  static void Serve(int requests, int answers) {
    std::FILE* in = fdopen(requests, "r");
    std::FILE* out = fdopen(answers, "w");
    char buffer[4096];
    // A request must fit the buffer with its newline, at most 4095 characters, since each fgets is
    // taken as one whole run.
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
      std::vector<std::string> args = {QR2D_PROGRAM};
      std::string field;
      // A tab ends a field and the newline ends the line: "decode\t-j\t8\tdir\n" gives decode, -j
      // and 8 here, and dir is added after the loop.
      for (const char* p = buffer; *p != '\0' && *p != '\n'; ++p) {
        if (*p == '\t') args.push_back(field), field.clear();
        else field += *p;
      }
      args.push_back(field);
      // These pointers lead into the strings of args, so args must not change from here until
      // execv.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      const auto start = std::chrono::steady_clock::now();
      const pid_t pid = fork();
      if (pid == 0) {
        // The program's output goes to /dev/null, so it neither mixes with the benchmark's table
        // nor costs terminal time.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1), dup2(null, 2);
        execv(QR2D_PROGRAM, argv.data());
        _exit(127);
      }
      int status = 0;
      rusage usage{};
      // wait4 gives the usage of this one child, so an earlier, larger run cannot raise the
      // figure. The test of pid keeps a failed fork, -1, from meaning "wait for any child".
      const bool reaped = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Any exit status of qr2d's own counts; a signal does not.
      std::fprintf(out, "%d %ld %f\n", reaped && WIFEXITED(status) ? 1 : 0, usage.ru_maxrss, seconds);
      // A pipe is fully buffered, so without the flush the answer would stay here while Decode
      // waits for it.
      std::fflush(out);
    }
  }

  pid_t m_pid = -1;
  std::FILE* m_requests = nullptr;
  std::FILE* m_answers = nullptr;
};

}  // namespace

namespace {

// Runs qr2d decode on path three times: each run's wall time, the peak
// resident memory of the largest, and that per pixel when pixels is known.
void MeasureRuns(benchmark::State& state, Runner& runner, const std::filesystem::path& path,
                 const std::vector<std::string>& options, std::int64_t pixels, double inputBytes) {
  double peak = 0;
  for (auto _ : state) {
    const Run run = runner.Decode(path, options);
    if (!run.ok) {
      // The loop has to be left after SkipWithError; returning also leaves the counters unset.
      state.SkipWithError("qr2d did not run to its end");
      return;
    }
    // The time is the one Serve took around fork, exec and wait, so the pipe traffic is not part
    // of it.
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakBytes);
  }
  state.counters["file_KB"] = inputBytes / 1024;
  state.counters["peak_MB"] = peak / (1 << 20);
  // For example, a peak of 144,000,000 bytes over 36,000,000 pixels gives 4; the test avoids
  // dividing by zero.
  state.counters["bytes_per_pixel"] = pixels > 0 ? peak / static_cast<double>(pixels) : 0;
}

// A folder of 16 copies of a 40-megapixel PNG through a batch: its peak
// follows the pixel budget (four such pictures), not the threads.
struct BatchCase {
  std::string name;
  std::vector<std::string> options;
};

constexpr int kBatchCopies = 16;
constexpr int kBatchSide = 6324;  // 39.99 megapixels, within the default limit

// Both rows read the same folder and differ only in their options.
std::vector<BatchCase> BatchCases() {
  return {{"batch-16-pictures-40mp-j8", {"-j", "8"}}, {"batch-16-pictures-40mp-every-core", {"-r"}}};
}

// The first row to run fills the folder and later calls find it there; the test looks only at the
// folder, not at the files in it.
std::filesystem::path BatchFolder(const std::filesystem::path& scratch) {
  const std::filesystem::path folder = scratch / "batch-40mp";
  if (std::filesystem::exists(folder)) return folder;
  std::filesystem::create_directory(folder);
  // The picture is encoded once and the same bytes are written under 16 names, p00.png to p15.png.
  const Bytes bytes = hostile::ShadedPng(kBatchSide, kBatchSide);
  for (int i = 0; i < kBatchCopies; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before a run reads it.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return folder;
}

}  // namespace

void RegisterHostileBenchmarks() {
  const auto scratch = std::make_shared<Scratch>();
  // The fork happens here, before any picture is made: the lambdas below build theirs only when a
  // row runs, so that memory never reaches the small process.
  const auto runner = std::make_shared<Runner>();
  for (const HostileCase& c : Cases()) {
    // The case is captured by value because the list from Cases() is gone when the row runs; the
    // shared pointers keep the folder and the runner alive as long as a row holds them.
    benchmark::RegisterBenchmark(("hostile/" + c.name).c_str(), [scratch, runner, c](benchmark::State& state) {
      const std::filesystem::path file = scratch->Dir() / c.name;
      if (!std::filesystem::exists(file)) {
        const Bytes bytes = c.make();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
      }
      MeasureRuns(state, *runner, file, c.options, c.pixels, static_cast<double>(std::filesystem::file_size(file)));
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  }
  for (const BatchCase& c : BatchCases()) {
    benchmark::RegisterBenchmark(("hostile/" + c.name).c_str(), [scratch, runner, c](benchmark::State& state) {
      const std::filesystem::path folder = BatchFolder(scratch->Dir());
      double bytes = 0;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
      // The divisor is the batch's pixel budget rather than the pixels of all 16 pictures, as the
      // budget is what bounds the memory.
      MeasureRuns(state, *runner, folder, c.options, kDefaultBatchPixelBudget, bytes);
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  }
}
