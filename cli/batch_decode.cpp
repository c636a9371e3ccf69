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

#include <nlohmann/json.hpp>

#include "cli/bounded_read.h"
#include "cli/decode_modes_output.h"
#include "cli/input_file.h"
#include "cli/ordered_parallel.h"
#include "cli/shown_name.h"
#include "cli/picture_walk.h"
#include "cli/symbol_json.h"
#include "engine/read_symbol.h"
#include "image/any_picture.h"
#include "text/result_text.h"
#include "text/segment_text.h"

namespace {

using Json = nlohmann::ordered_json;

// The statuses of plain qr2d decode.
constexpr int kExitDecoded = 0;
constexpr int kExitNotDecoded = 1;
constexpr int kExitNoPicture = 2;
constexpr int kExitMissing = 3;
constexpr int kExitFolder = 4;
constexpr int kExitUnreadable = 5;
constexpr int kExitUnsupported = 6;

// Items in flight per thread: enough that a slow picture does not idle the
// others, few enough that waiting results stay small.
constexpr std::size_t kWindowPerThread = 4;

// What one picture gave: its line and anything the readers said.
struct Outcome {
  std::string line;
  std::string messages;  // for standard error
  int status = kExitDecoded;
  std::vector<std::vector<std::uint8_t>> streams;  // each symbol's segment stream, for structured append
};

std::string Line(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Outcome Failure(const std::string& file, QrResult code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(code));
  return {Line({{"file", file}, {"ok", false}, {"code", hex}, {"message", QrResultMessage(code)}}), {},
          kExitNotDecoded};
}

// A file that gave no picture, with its status; its words go to standard
// error unless quiet.
Outcome Unreadable(const BatchDecodeOptions& options, const std::string& file, const std::string& text, int status,
                   std::string messages = {}) {
  if (!options.quiet) messages += ShownName(file, stderr) + ": " + text + "\n";
  return {Line({{"file", file}, {"ok", false}, {"message", text}}), options.quiet ? std::string() : std::move(messages),
          status};
}

// Per thread: the engine's work buffers and the last picture's pixels, both
// grown once and reused.
struct Worker {
  QrDecodeWorkspace workspace;
  DibImage image;
  std::vector<QrSymbolRead> symbols;
};

// A plain file through its reader; a pipe or a device (a FIFO, <(...)) is
// read once, as it comes, since it cannot be opened twice. Empty when it
// could not be read, with the words for it in problem.
std::optional<AnyPictureRead> ReadPicture(const std::string& path, bool plain, DibImage& image,
                                          const PictureMessageCallback& messages, const PictureLimits& limits,
                                          std::string& problem) {
  if (plain) return ReadAnyPictureFile(path, image, messages, limits);
  const BoundedRead stream = ReadBoundedPath(path, MaxPictureInputBytes(limits));
  switch (stream.outcome) {
    case BoundedRead::Outcome::Whole: break;
    case BoundedRead::Outcome::Failed: problem = std::string("cannot be read: ") + std::strerror(stream.error); return {};
    case BoundedRead::Outcome::TooLong:
      problem = "the file holds more than " + ByteSizeText(MaxPictureInputBytes(limits)) +
                ", more than the largest picture accepted; reading stopped there";
      return {};
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.bytes.data());
  return ReadAnyPictureBytes(std::span(bytes, stream.bytes.size()), image, messages, limits);
}

Outcome DecodeOne(const BatchDecodeOptions& options, const WalkEntry& entry, Worker& w) {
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
    if (!options.quiet) messages += ShownName(entry.path, stderr) + ": " + caption + ": " + text + "\n";
  };
  std::string problem;
  // The last picture goes before the next is read: one a worker at a time.
  w.image = DibImage{};
  const std::optional<AnyPictureRead> picture =
      ReadPicture(entry.path, checked.regular, w.image, collect, options.limits, problem);
  if (!picture) return Unreadable(options, entry.path, problem, kExitUnreadable, std::move(messages));
  const AnyPictureRead& read = *picture;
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
  const QrResult rc = QrReadSymbols(w.workspace, w.image.Pixels().data(), w.image.Width(), w.image.Height(),
                                    kQrOutputText, w.symbols);
  if (rc != QR_OK) return Failure(entry.path, rc);
  Json all = Json::array();
  for (const QrSymbolRead& s : w.symbols)
    if (const auto segments = SplitSegmentStream(std::span(s.output.data(), static_cast<std::size_t>(s.length))))
      all.push_back(SymbolJson(s.info, *segments, s.corners));
  if (all.empty()) return Failure(entry.path, QR_ERR_UNDEFINED);
  Json record = {{"file", entry.path}, {"ok", true}};
  record.update(all.front());
  if (all.size() > 1) record["symbols"] = all;
  Outcome outcome{Line(record), std::move(messages), kExitDecoded, {}};
  for (const QrSymbolRead& s : w.symbols) outcome.streams.emplace_back(s.output.begin(), s.output.begin() + s.length);
  return outcome;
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
    std::fprintf(stderr, "\rqr2d: %zu pictures, %zu read, %.1f/s\x1b[K", done_, read_,
                 seconds > 0 ? static_cast<double>(done_) / seconds : 0.0);
    std::fflush(stderr);
  }

  bool shown_;
  Clock::time_point start_, last_;
  std::size_t done_ = 0, read_ = 0;
};

}  // namespace

int RunBatchDecode(const BatchDecodeOptions& options) {
  const auto usage = [&options](const std::string& text) {
    if (!options.quiet) std::fprintf(stderr, "qr2d decode: %s\n", text.c_str());
    return kExitNoPicture;  // a usage error
  };
  if (!options.refused.empty()) return usage(options.refused + " reads single pictures, not a batch (-j, -r)");
  if (std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())
    return usage("a batch (-j, -r) reads files and folders, not standard input");
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = options.jobs > 0 ? options.jobs : cores;
  PictureWalk walk(options.inputs, options.recursive);
  std::vector<Worker> workers(static_cast<std::size_t>(threads));
  Progress progress;
  AppendedParts parts;  // structured append, joined at the end as plain qr2d decode joins it
  int status = kExitDecoded;
  OrderedParallel<WalkEntry, std::pair<std::string, Outcome>>(
      [&walk] { return walk.Next(); },
      [&](const WalkEntry& entry, int worker) { return std::pair{entry.path, DecodeOne(options, entry, workers[worker])}; },
      [&](std::pair<std::string, Outcome>&& done) {
        Outcome& o = done.second;
        for (const auto& stream : o.streams) parts.Take(done.first, stream);
        if (!o.messages.empty()) progress.Interrupt(), std::fputs(o.messages.c_str(), stderr);
        std::fputs(o.line.c_str(), stdout);
        std::fputc('\n', stdout);
        status = std::max(status, o.status);
        progress.Count(o.status);
      },
      threads, kWindowPerThread * static_cast<std::size_t>(threads));
  progress.Finish();
  return std::max(status, parts.Finish(true));
}
