// SPDX-License-Identifier: Apache-2.0
#include "cli/batch_decode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <optional>
#include <thread>
#include <utility>

#include "cli/bounded_read.h"
#include "cli/decode_modes_output.h"
#include "cli/decode_report.h"
#include "cli/input_file.h"
#include "cli/ordered_parallel.h"
#include "cli/pixel_budget.h"
#include "cli/shown_name.h"
#include "cli/picture_walk.h"
#include "engine/read_symbol.h"
#include "image/any_picture.h"
#include "image/picture_dimensions.h"

using namespace qr2d::engine;

namespace {

// Items in flight per thread: enough that a slow picture does not idle the
// others, few enough that waiting results stay small.
constexpr std::size_t kWindowPerThread = 4;

// What one picture gave: its report, after anything its reader said.
struct Outcome {
  std::string messages;  // the reader's, for standard error
  FileReport report;
};

// A file that gave no picture, with its status.
Outcome Unreadable(const BatchDecodeOptions& options, const std::string& file, const std::string& text, int status,
                   std::string messages = {}) {
  return {std::move(messages), ReportUnreadable(options.form, file, text, status)};
}

// The pixels a read may allocate: what the header claims, within the limit
// that the reader holds it to; the limit itself when the header tells
// nothing (the reader then decides); none for a kind nothing here reads.
std::int64_t PixelsToReserve(PictureKind kind, const std::optional<PictureDimensions>& claimed,
                             const PictureLimits& limits) {
  const bool read = kind == PictureKind::Unknown || kind == PictureKind::Bmp || kind == PictureKind::Jpeg ||
                    kind == PictureKind::Png || kind == PictureKind::Gif || kind == PictureKind::Webp;
  if (!read) return 0;
  return claimed ? std::min(claimed->Pixels(), MaxPixelsOf(limits)) : MaxPixelsOf(limits);
}

// A pipe or a device (a FIFO, <(...)) read whole, once, as it comes, since
// it cannot be opened twice; empty with the words for it in problem.
std::optional<std::string> ReadStream(const std::string& path, const PictureLimits& limits, std::string& problem) {
  BoundedRead stream = ReadBoundedPath(path, MaxPictureInputBytes(limits));
  switch (stream.outcome) {
    case BoundedRead::Outcome::Whole: return std::move(stream.bytes);
    case BoundedRead::Outcome::Failed: problem = std::string("cannot be read: ") + std::strerror(stream.error); break;
    case BoundedRead::Outcome::TooLong:
      problem = "the file holds more than " + ByteSizeText(MaxPictureInputBytes(limits)) +
                ", more than the largest picture accepted; reading stopped there";
      break;
  }
  return std::nullopt;
}

Outcome DecodeOne(const BatchDecodeOptions& options, const WalkEntry& entry, PixelBudget& budget) {
  if (!entry.problem.empty()) return Unreadable(options, entry.path, entry.problem, kExitUnreadable);
  // What stands at the path, told as plain qr2d decode tells it.
  const InputFile checked = CheckInputFile(entry.path);
  static constexpr int kStatus[] = {kExitDecoded, kExitMissing, kExitFolder, kExitUnreadable};  // by InputProblem
  if (checked.problem != InputProblem::None)
    return Unreadable(options, entry.path, InputProblemText(checked), kStatus[static_cast<int>(checked.problem)]);
  // A FIFO met in a folder may have no writer: it is named, not opened.
  if (!checked.regular && entry.found)
    return Unreadable(options, entry.path, "is a FIFO or a device, not read while walking a folder", kExitUnreadable);
  std::string messages;
  const PictureMessageCallback collect = [&](PictureMessageKind, const char* caption, const char* text) {
    if (!options.form.quiet) messages += ShownName(entry.path, stderr) + ": " + caption + ": " + text + "\n";
  };
  std::string problem;
  std::optional<std::string> stream;
  if (!checked.regular && !(stream = ReadStream(entry.path, options.limits, problem)))
    return Unreadable(options, entry.path, problem, kExitUnreadable);
  const std::span<const std::uint8_t> bytes =
      stream ? std::span(reinterpret_cast<const std::uint8_t*>(stream->data()), stream->size())
             : std::span<const std::uint8_t>();
  const PictureKind kind = stream ? SniffPictureKind(bytes.first(std::min(bytes.size(), kPictureKindHeadBytes)))
                                  : checked.kind;
  const std::optional<PictureDimensions> claimed = stream ? PeekPictureDimensions(bytes) : checked.claimed;
  const PixelBudget::Hold hold = budget.Reserve(PixelsToReserve(kind, claimed, options.limits));
  // The picture and the engine's buffers, made after the hold and so freed
  // before it is given back: between pictures a thread holds next to nothing.
  DibImage image;
  QrDecodeWorkspace workspace;
  std::vector<QrSymbolRead> symbols;
  const AnyPictureRead read = stream ? ReadAnyPictureBytes(bytes, image, collect, options.limits)
                                     : ReadAnyPictureFile(entry.path, image, collect, options.limits);
  if (read.unsupported)
    return Unreadable(options, entry.path,
                      std::string(PictureKindName(read.kind)) +
                          " pictures are not supported (qr2d reads BMP, JPEG, PNG, GIF and WebP)",
                      kExitUnsupported, std::move(messages));
  if (!read.error.empty())
    return Unreadable(options, entry.path, std::string(PictureKindName(read.kind)) + ": " + read.error, kExitNoPicture,
                      std::move(messages));
  if (read.picture.status == PictureReadStatus::PictureTooLarge)
    return Unreadable(options, entry.path, PictureReadText(read.picture) + " (--max-pixels raises the limit)",
                      kExitNoPicture, std::move(messages));
  if (!read.picture.Ok())
    return Unreadable(options, entry.path, PictureReadText(read.picture), kExitNoPicture, std::move(messages));
  const QrResult rc =
      QrReadSymbols(workspace, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, symbols);
  return {std::move(messages), ReportSymbols(options.form, entry.path, DecodedSymbols(rc, symbols))};
}

// "qr2d: 1234 pictures, 1200 read, 85.3/s" on one terminal line, at most
// every quarter second.
class Progress {
 public:
  Progress() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}

  void Count(int status) {
    ++done_;
    if (status == kExitDecoded) ++read_;
    if (!shown_) return;
    const auto now = Clock::now();
    // The counters are already updated here, so a skipped redraw loses nothing; Finish shows the
    // final totals.
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    Show(now);
  }

  // Clears the line before other text goes to standard error.
  void Interrupt() const {
    if (shown_) std::fputs("\r\x1b[K", stderr);
  }

  void Finish() {
    if (!shown_) return;
    Show(Clock::now());
    std::fputc('\n', stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Show(Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The trailing escape erases what a longer earlier line left behind. 128 pictures in 1.5
    // seconds show as 85.3/s.
    std::fprintf(stderr, "\rqr2d: %zu pictures, %zu read, %.1f/s\x1b[K", done_, read_,
                 seconds > 0 ? static_cast<double>(done_) / seconds : 0.0);
    std::fflush(stderr);
  }

  bool shown_;
  // start_ must stay declared before last_, which is initialised from it.
  Clock::time_point start_, last_;
  std::size_t done_ = 0, read_ = 0;
};

}  // namespace

int RunBatchDecode(const BatchDecodeOptions& options) {
  const auto usage = [&options](const std::string& text) {
    if (!options.form.quiet) std::fprintf(stderr, "qr2d decode: %s\n", text.c_str());
    return kExitNoPicture;  // a usage error
  };
  if (!options.refused.empty()) return usage(options.refused + " reads single pictures, not a batch (-j, -r)");
  if (std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())
    return usage("a batch (-j, -r) reads files and folders, not standard input");
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = options.jobs > 0 ? options.jobs : cores;
  PictureWalk walk(options.inputs, options.recursive);
  PixelBudget budget(options.pixelBudget);
  Progress progress;
  AppendedParts parts;  // structured append, joined at the end as plain qr2d decode joins it
  int status = kExitDecoded;
  OrderedParallel<WalkEntry, std::pair<std::string, Outcome>>(
      [&walk] { return walk.Next(); },
      [&](const WalkEntry& entry, int) { return std::pair{entry.path, DecodeOne(options, entry, budget)}; },
      [&](std::pair<std::string, Outcome>&& done) {
        const Outcome& o = done.second;
        const FileReport& report = o.report;
        for (const auto& stream : report.parts) parts.Take(done.first, stream);
        if (!o.messages.empty() || !report.err.empty()) {
          progress.Interrupt();
          std::fputs((o.messages + report.err).c_str(), stderr);
        }
        std::fwrite(report.out.data(), 1, report.out.size(), stdout);  // a text may hold zero bytes
        status = std::max(status, report.status);
        progress.Count(report.status);
      },
      threads, kWindowPerThread * static_cast<std::size_t>(threads));
  progress.Finish();
  return std::max(status, parts.Finish(options.form.json));
}
