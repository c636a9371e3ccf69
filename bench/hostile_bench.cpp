#include "bench/hostile_bench.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/hostile_pictures.h"

extern char** environ;

namespace {

using hostile::Bytes;

struct HostileCase {
  std::string name;
  std::function<Bytes()> make;
  std::int64_t pixels;  // of the picture as decoded; 0 when it is refused
  std::vector<std::string> options;
};

// The claimed size of a small JPEG: its frame header rewritten.
Bytes Claiming(Bytes jpeg, int width, int height) {
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  return jpeg;
}

std::vector<HostileCase> Cases() {
  constexpr int kPhoto = 6000;  // 36 megapixels, within the default limit
  constexpr std::int64_t kPhotoPixels = std::int64_t{kPhoto} * kPhoto;
  return {
      {"scan-bomb-2006-scans-2048px", [] { return hostile::ProgressiveScanBomb(2048, 2048, 2006); }, 0, {}},
      {"scan-bomb-500-scans-8000px", [] { return hostile::ProgressiveScanBomb(8000, 8000, 500); }, 0, {}},
      {"scan-bomb-999-scans-6000px", [] { return hostile::ProgressiveScanBomb(6000, 6000, 999); }, 0, {}},
      {"jpeg-claiming-10000px", [] { return Claiming(hostile::ShadedJpeg(16, 16), 10000, 10000); }, 0, {}},
      {"interlaced-png-10000px", [] { return hostile::InterlacedPngBomb(10000, 10000); }, 0, {}},
      {"interlaced-png-10000px-max-pixels-raised", [] { return hostile::InterlacedPngBomb(10000, 10000); },
       100'000'000, {"--max-pixels", "100000000"}},
      {"photo-36mp-jpeg", [] { return hostile::ShadedJpeg(kPhoto, kPhoto); }, kPhotoPixels, {}},
      {"photo-36mp-progressive-jpeg", [] { return hostile::ShadedJpeg(kPhoto, kPhoto, true); }, kPhotoPixels, {}},
      {"photo-36mp-png", [] { return hostile::ShadedPng(kPhoto, kPhoto); }, kPhotoPixels, {}},
      {"photo-36mp-interlaced-png", [] { return hostile::ShadedPng(kPhoto, kPhoto, true); }, kPhotoPixels, {}},
  };
}

// A folder of the run's pictures, removed at exit.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qr-bench-hostile-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
  }
  const std::filesystem::path& Dir() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
};

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakBytes = 0;
};

// qr2d decode on the file, its output thrown away.
Run Decode(const std::filesystem::path& file, const std::vector<std::string>& options) {
  std::vector<std::string> args = {QR2D_PROGRAM, "decode"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QR2D_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  run.ok = WIFEXITED(status);  // any status of its own; a signal is a failure
  return run;
}

}  // namespace

void RegisterHostileBenchmarks() {
  const auto scratch = std::make_shared<Scratch>();
  for (const HostileCase& c : Cases()) {
    benchmark::RegisterBenchmark(("hostile/" + c.name).c_str(), [scratch, c](benchmark::State& state) {
      const std::filesystem::path file = scratch->Dir() / c.name;
      if (!std::filesystem::exists(file)) {
        const Bytes bytes = c.make();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
      }
      double peak = 0;
      for (auto _ : state) {
        const Run run = Decode(file, c.options);
        if (!run.ok) {
          state.SkipWithError("qr2d did not run to its end");
          return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakBytes);
      }
      state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
      state.counters["peak_MB"] = peak / (1 << 20);
      state.counters["bytes_per_pixel"] = c.pixels > 0 ? peak / static_cast<double>(c.pixels) : 0;
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  }
}
