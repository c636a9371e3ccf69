// SPDX-License-Identifier: Apache-2.0
// qr2d decode: pictures (or 0/1 module matrices) to text, bytes or JSON; the
// printing shared with the batch mode is decode_report's.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_decode.h"
#include "cli/bounded_read.h"
#include "cli/commands.h"
#include "cli/decode_modes_output.h"
#include "cli/decode_report.h"
#include "cli/input_file.h"
#include "cli/shown_name.h"
#include "engine/decoder.h"
#include "engine/family_matrix.h"
#include "engine/read_symbol.h"
#include "image/any_picture.h"
#include "image/trace_pictures.h"
#include "text/result_text.h"

using namespace qr2d::engine;

namespace {

// Turns the decode command line into a run over its files. The callback set up by AddDecodeCommand
// passes the filled options to RunDecode, which calls RunDecodes and then checks that standard
// output took the results. RunDecodes settles the output form and refuses bad combinations, then
// hands a batch to RunBatchDecode or loops over the files itself, by the matrix or the picture
// path. Reports on both paths go through Emit, which prints them and collects structured-append
// parts in options.parts; these can be joined only after the last file. Statuses are combined by
// taking the highest.
struct DecodeOptions {
  std::vector<std::string> files;
  DecodeForm form;  // --raw, --json, -q; several files named, a terminal's text escaped
  bool matrix = false;
  bool trace = false;
  std::string traceDir;  // --trace: where the pictures of each stage go
  // Held by pointer so that Emit can add parts through a const DecodeOptions&: the const covers
  // the pointer, not the object behind it.
  std::shared_ptr<AppendedParts> parts = std::make_shared<AppendedParts>();  // structured append, joined at the end
  PictureLimits limits;  // --max-pixels
  // -1 stands for "-j not given", which WantsBatchDecode must tell apart from -j 0.
  int jobs = -1;          // -j: a batch on this many threads (0: one per core)
  bool recursive = false;
  std::int64_t pixelBudget = kDefaultBatchPixelBudget;  // --pixel-budget: of a batch's pictures at once
};

constexpr int kExitUsage = kExitNoPicture;  // bad options too

constexpr const char* kStdin = "-";

// More threads than any machine here has cores; a typing slip beyond it
// would only start threads that wait.
constexpr int kMaxJobs = 1024;

// Prints only; the caller still has to return a failing status, which is all that remains under
// -q.
void PrintUsageError(const DecodeOptions& options, const std::string& text) {
  if (!options.form.quiet) std::fprintf(stderr, "qr2d decode: %s\n", text.c_str());
}

// A file's report written out; its structured-append parts kept for the end.
int Emit(const DecodeOptions& options, const std::string& file, const FileReport& report) {
  std::fwrite(report.err.data(), 1, report.err.size(), stderr);
  // The result of the write is not looked at here: the stream remembers a failure, and
  // WithOutputWritten asks for it once at the end.
  std::fwrite(report.out.data(), 1, report.out.size(), stdout);  // a text may hold zero bytes
  for (const std::vector<std::uint8_t>& part : report.parts) options.parts->Take(file, part);
  return report.status;
}

// A view, not a copy: the string must outlive the span and stay unchanged while the span is in
// use.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Lines of '0'/'1' digits, as many in each, in the shape of a QR Code, Micro
// QR or rMQR symbol; blank lines (and carriage returns) ignored. Returns an
// explanation when the text is not such a matrix.
std::optional<std::string> ParseMatrixText(const std::string& text, std::vector<std::uint8_t>& modules, int& height,
                                           int& width) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank lines count too, so that a message gives the line's number in the file, not among the
    // kept rows.
    ++lineNumber;
    // Done before the blank test, so that a line of only a carriage return is empty by then;
    // all_of holds for an empty line, which is therefore skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || c == '\t'; })) continue;
    // Blanks are ignored only on lines without digits: "0101 " with a trailing space is refused.
    if (line.find_first_not_of("01") != std::string::npos)
      return "line " + std::to_string(lineNumber) + ": not a row of 0 and 1 digits";
    // The first kept row sets the width for the rest.
    if (!rows.empty() && line.size() != rows.front().size())
      return "line " + std::to_string(lineNumber) + ": " + std::to_string(line.size()) + " digits where " +
             std::to_string(rows.front().size()) + " were expected";
    rows.push_back(line);
  }
  // Must come before rows.front() below, which is undefined on an empty vector.
  if (rows.empty()) return std::string("no module matrix");
  // Both counts fit an int, since DecodeMatrixFile reads at most kMatrixInputLimit, 65536 bytes.
  height = static_cast<int>(rows.size());
  width = static_cast<int>(rows.front().size());
  QrFamily family{};
  if (!QrFamilyOfShape(height, width, family)) {
    if (height == width)
      return std::to_string(height) + " modules per side is not the size of a QR Code or Micro QR symbol";
    return std::to_string(height) + " rows of " + std::to_string(width) +
           " modules: not square, and not the size of an rMQR symbol";
  }
  // Row by row, one byte of value 0 or 1 a module: row r, column c lands at r * width + c. Reached
  // only by a valid matrix, so a refused text leaves modules untouched, though height and width
  // may already be set.
  modules.clear();
  for (const std::string& row : rows)
    for (const char c : row) modules.push_back(static_cast<std::uint8_t>(c - '0'));
  return std::nullopt;
}

DecodedSymbol DecodeModules(const std::vector<std::uint8_t>& modules, int height, int width) {
  DecodedSymbol d;
  // A failed decode is not signalled separately: its code stays in d.result and travels on with
  // the symbol.
  d.result = QrDecodeFamilyMatrix(modules, height, width, d.family, d.info, d.stream);
  return d;
}

// Every symbol of the picture, the first pass's first; one failure when none.
std::vector<DecodedSymbol> DecodePicture(QrDecodeWorkspace& ws, const DibImage& image, QrTrace* trace) {
  std::vector<QrSymbolRead> symbols;
  const QrResult rc =
      QrReadSymbols(ws, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, symbols, trace);
  return DecodedSymbols(rc, symbols);
}

// A file that cannot be read: the words for it, and its exit status.
int ReportUnreadable(const DecodeOptions& options, const std::string& file, const std::string& text, int status) {
  // The inner call is the overload taking a DecodeForm, which only builds the report; this one
  // also prints it and returns its status, so callers can return the result directly.
  return Emit(options, file, ReportUnreadable(options.form, file, text, status));
}

// A path's trouble before any reader opens it, or nothing.
std::optional<int> CheckPath(const DecodeOptions& options, const std::string& file, InputFile& checked) {
  // Standard input has no path to check. checked then keeps its defaults, so a caller must test
  // for "-" itself before it relies on checked.regular.
  if (file == kStdin) return std::nullopt;
  checked = CheckInputFile(file);
  // Indexed by the enum's value: a new or moved InputProblem needs its status at the same place
  // here, or the lookup gives a wrong one or runs past the end. The first entry only holds the
  // place of None, which returns before the lookup.
  static constexpr int kStatus[] = {kExitDecoded, kExitMissing, kExitFolder, kExitUnreadable};  // by InputProblem
  if (checked.problem == InputProblem::None) return std::nullopt;
  return ReportUnreadable(options, file, InputProblemText(checked), kStatus[static_cast<int>(checked.problem)]);
}

const char* InputName(const std::string& file) { return file == kStdin ? "standard input" : "the file"; }

int DecodeMatrixFile(const DecodeOptions& options, const std::string& file) {
  InputFile checked;
  if (const auto status = CheckPath(options, file, checked)) return *status;
  // checked.regular plays no part here: the text is read in a single pass, so a pipe serves as
  // well as a file.
  const BoundedRead read = ReadBoundedPath(file, kMatrixInputLimit);
  if (read.outcome == BoundedRead::Outcome::Failed)
    return ReportUnreadable(options, file, std::string("cannot be read: ") + std::strerror(read.error), kExitUnreadable);
  if (read.outcome == BoundedRead::Outcome::TooLong)
    return ReportUnreadable(options, file,
                            std::string(InputName(file)) + " holds more than " + ByteSizeText(kMatrixInputLimit) +
                                ", longer than any module matrix; reading stopped there",
                            kExitUsage);
  std::vector<std::uint8_t> modules;
  int height = 0, width = 0;
  // A value in the optional is the explanation of what is wrong; an empty optional means that
  // modules, height and width are filled.
  if (const auto problem = ParseMatrixText(read.bytes, modules, height, width)) {
    PrintUsageError(options, ShownName(file, stderr) + ": " + *problem);
    return kExitUsage;
  }
  // A matrix holds one symbol, so a list of one goes through the same report as the symbols of a
  // picture.
  return Emit(options, file, ReportSymbols(options.form, file, {DecodeModules(modules, height, width)}));
}

// The names of the trace files of each picture: its base name, with "-2",
// "-3", ... added where an earlier file of the run has the same one.
std::vector<std::string> TraceStems(const std::vector<std::string>& files) {
  std::vector<std::string> stems;
  std::set<std::string> used;
  for (const std::string& file : files) {
    // stem() drops folder and extension, so a/x.png and b/x.jpg both give "x" and need telling
    // apart below.
    std::string stem = file == kStdin ? "stdin" : std::filesystem::path(file).stem().string();
    // A path ending in a slash has no file name, hence an empty stem.
    if (stem.empty()) stem = "picture";
    std::string name = stem;
    // Every candidate is checked against all names given so far, not just counted per stem. The
    // files a/x.png, b/x.jpg and x-2.png become "x", "x-2" and "x-2-2": the third one's own stem
    // was already taken by the second.
    for (int k = 2; used.count(name) != 0; ++k) name = stem + "-" + std::to_string(k);
    used.insert(name);
    stems.push_back(name);
  }
  return stems;
}

// The pictures and figures of one picture's trace; exit status 2 when a file
// could not be written.
int WriteTrace(const DecodeOptions& options, const std::string& stem, const QrTrace& trace) {
  const TraceFilesResult written =
      WriteTraceFiles(trace, options.traceDir, stem, [](QrResult code) { return std::string(QrResultMessage(code)); });
  for (const std::filesystem::path& path : written.failed)
    PrintUsageError(options, path.string() + ": cannot write the trace file");
  // One failed file is enough for the error status. The picture's results are already printed by
  // then, so only the exit status changes.
  return written.Ok() ? kExitDecoded : kExitUsage;
}

// Standard input, a pipe or a device, read once: its first bytes must start
// a picture (so that /dev/zero is refused at once), the whole at most the
// largest picture accepted.
std::optional<int> ReadStream(const DecodeOptions& options, const std::string& file, std::string& bytes) {
  const auto failed = [&](int error) {
    return ReportUnreadable(options, file, std::string("cannot be read: ") + std::strerror(error), kExitUnreadable);
  };
  using Closer = int (*)(std::FILE*);
  // owned stays null for standard input, and unique_ptr does not call its deleter on null, so
  // stdin is never closed here.
  const std::unique_ptr<std::FILE, Closer> owned(file == kStdin ? nullptr : std::fopen(file.c_str(), "rb"), std::fclose);
  std::FILE* in = file == kStdin ? stdin : owned.get();
  // Only a failed fopen leaves in null, so errno is that call's.
  if (in == nullptr) return failed(errno);
  char head[kPictureKindHeadBytes];
  // fread goes on until head is full or the input ends, so a slow pipe does not give a short head;
  // a smaller got means that the input itself is that short.
  const std::size_t got = std::fread(head, 1, sizeof head, in);
  if (std::ferror(in)) return failed(errno);
  bytes.assign(head, got);
  // Tested after ferror, because a failed read can also give 0 bytes and must not be reported as
  // an empty picture.
  if (got == 0)
    return ReportUnreadable(options, file, PictureReadStatusText(PictureReadStatus::PictureEmpty), kExitUsage);
  if (SniffPictureKind(AsBytes(bytes)) == PictureKind::Unknown)
    return ReportUnreadable(options, file, PictureReadStatusText(PictureReadStatus::PictureUnknownFormat), kExitUsage);
  // The head counts towards the cap: with a cap of N bytes and got already read, N - got may
  // follow, so N bytes in all pass and N + 1 are TooLong. The subtraction is unsigned, so the cap
  // must not be smaller than the head.
  const BoundedRead rest = ReadBounded(in, MaxPictureInputBytes(options.limits) - bytes.size());
  if (rest.outcome == BoundedRead::Outcome::Failed) return failed(rest.error);
  if (rest.outcome == BoundedRead::Outcome::TooLong)
    return ReportUnreadable(options, file,
                            std::string(InputName(file)) + " holds more than " + ByteSizeText(MaxPictureInputBytes(options.limits)) +
                                ", more than the largest picture accepted; reading stopped there",
                            kExitUsage);
  // bytes is the complete input only when nothing is returned; after a failure it may hold just
  // the head.
  bytes += rest.bytes;
  return std::nullopt;
}

int DecodePictureFile(const DecodeOptions& options, QrDecodeWorkspace& ws, const std::string& file,
                      const std::string& traceStem) {
  InputFile checked;
  if (const auto status = CheckPath(options, file, checked)) return *status;
  // Captures options and file by reference, so the callback must not be kept beyond this call.
  const PictureMessageCallback messages = [&options, &file](PictureMessageKind, const char* caption, const char* text) {
    if (!options.form.quiet) std::fprintf(stderr, "%s: %s: %s\n", ShownName(file, stderr).c_str(), caption, text);
  };
  DibImage image;
  AnyPictureRead read;
  // A pipe cannot be rewound or opened again for the same data, so its bytes are gathered first
  // and read from memory; a regular file is left to the reader by name.
  if (file == kStdin || !checked.regular) {
    // Scoped to this branch, so that the encoded input is freed before the symbols are searched
    // for.
    std::string bytes;
    if (const auto status = ReadStream(options, file, bytes)) return *status;
    read = ReadAnyPictureBytes(AsBytes(bytes), image, messages, options.limits);
  } else {
    read = ReadAnyPictureFile(file, image, messages, options.limits);
  }
  if (read.unsupported)
    return ReportUnreadable(options, file,
                            std::string(PictureKindName(read.kind)) +
                                " pictures are not supported (qr2d reads BMP, JPEG, PNG, GIF and WebP)",
                            kExitUnsupported);
  // A text in error takes precedence; picture.status is looked at only when there is none.
  if (!read.error.empty())
    return ReportUnreadable(options, file, std::string(PictureKindName(read.kind)) + ": " + read.error, kExitUsage);
  // Tested ahead of the general failure below, which would print the same text without naming the
  // option that helps.
  if (read.picture.status == PictureReadStatus::PictureTooLarge)
    return ReportUnreadable(options, file, PictureReadText(read.picture) + " (--max-pixels raises the limit)",
                            kExitUsage);
  if (!read.picture.Ok()) return ReportUnreadable(options, file, PictureReadText(read.picture), kExitUsage);
  QrTrace trace;
  // The decode runs inside this expression and fills trace, so WriteTrace must come after it.
  // Without --trace the engine gets a null pointer and no trace files are written.
  const int status =
      Emit(options, file, ReportSymbols(options.form, file, DecodePicture(ws, image, options.trace ? &trace : nullptr)));
  return options.trace ? std::max(status, WriteTrace(options, traceStem, trace)) : status;
}

// The status once every result is out: a write of standard output that
// failed (a full disk, a closed pipe) loses results, so it is an error, not
// a success.
int WithOutputWritten(const DecodeOptions& options, int status) {
  // A short result may still sit in the stdio buffer, so a full disk may show only at this flush.
  // ferror below catches the other case, an earlier write that failed although this flush
  // succeeds.
  const bool flushed = std::fflush(stdout) == 0;
  // Saved at once, since later library calls may change errno.
  const int reason = errno;  // of the flush; an earlier write's is gone
  if (flushed && std::ferror(stdout) == 0) return status;
  if (!options.form.quiet)
    std::fprintf(stderr, "qr2d decode: cannot write the results to standard output%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(reason));
  // Raises a lower status to the error but keeps a higher one, such as that of an unreadable file.
  return std::max(status, kExitUsage);
}

int RunDecodes(DecodeOptions& options);

// Wrapping the whole run puts every return of RunDecodes, the early ones included, through the
// output check.
int RunDecode(DecodeOptions& options) { return WithOutputWritten(options, RunDecodes(options)); }

int RunDecodes(DecodeOptions& options) {
  DecodeForm& form = options.form;
  const bool batch = WantsBatchDecode(options.jobs, options.recursive);
  // Lines name their file where a run can read more than one picture.
  form.named = options.files.size() > 1 ||
               (batch && std::any_of(options.files.begin(), options.files.end(), [](const std::string& file) {
                  // The error_code overload does not throw: a path that cannot be examined counts
                  // as no folder here, and its trouble is reported when the file's turn comes.
                  std::error_code error;
                  return std::filesystem::is_directory(file, error);
                }));
  // Settled before the batch call, which receives a copy of form. --raw and --json are left
  // unescaped even on a terminal.
  form.escaped = !form.raw && !form.json && isatty(STDOUT_FILENO);
  // The values fill BatchDecodeOptions in the order of its members, so moving or adding a member
  // there changes what they mean. The fourth is its refused option: the first of --raw, --matrix
  // and --trace that was given, which RunBatchDecode answers with a usage error. The checks below
  // and options.parts are not used in a batch, which joins its own parts.
  if (batch)
    return RunBatchDecode({options.files, options.recursive, options.jobs,
                           form.raw ? "--raw" : options.matrix ? "--matrix" : options.trace ? "--trace" : "", form,
                           options.limits, options.pixelBudget});
  if (form.raw && form.json) {
    PrintUsageError(options, "--raw and --json exclude each other");
    return kExitUsage;
  }
  if (form.raw && options.files.size() != 1) {
    PrintUsageError(options, "--raw takes one FILE only");
    return kExitUsage;
  }
  if (options.trace) {
    // The option can be given with an empty value, so its presence alone does not prove that there
    // is a folder name.
    if (options.traceDir.empty()) {
      PrintUsageError(options, "--trace needs a folder");
      return kExitUsage;
    }
    if (options.matrix) {
      PrintUsageError(options, "--trace follows the reading of pictures, not of --matrix files");
      return kExitUsage;
    }
    std::error_code error;
    std::filesystem::create_directories(options.traceDir, error);
    // A folder that already exists is no error. If creation failed, the test stops there and error
    // keeps the reason for the message; otherwise is_directory has the last word.
    if (error || !std::filesystem::is_directory(options.traceDir, error)) {
      PrintUsageError(options, "--trace " + options.traceDir + ": cannot create the folder" +
                                   (error ? " (" + error.message() + ")" : std::string(" (not a folder)")));
      return kExitUsage;
    }
  }
  // Made for the whole list in advance, one per file in the same order, so that stems[i] belongs
  // to files[i] and no two pictures share trace names.
  const std::vector<std::string> stems = TraceStems(options.files);
  QrDecodeWorkspace ws;  // grows to the largest picture, reused by the others
  int status = kExitDecoded;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    const int one = options.matrix ? DecodeMatrixFile(options, file) : DecodePictureFile(options, ws, file, stems[i]);
    // A file that fails does not end the run: its status is folded in and the next file is read.
    status = std::max(status, one);
  }
  // Joined after the loop because the parts of one message may lie in different files; the outcome
  // of joining counts towards the exit status as well.
  return std::max(status, options.parts->Finish(form.json));
}

}  // namespace

void AddDecodeCommand(CLI::App& app, UsageWords& words) {
  // CLI11 stores the parsed values through references into *options after this function has
  // returned. The callback's copy of the pointer keeps the object alive until then.
  auto options = std::make_shared<DecodeOptions>();
  CLI::App* cmd = app.add_subcommand("decode", "decode QR Code symbols in pictures (BMP, JPEG, PNG, GIF, WebP)");
  words.Needs(cmd->add_option("FILE", options->files,
                              "picture files; \"-\" reads standard input. With several, each line starts with "
                              "\"FILE: \"")
                  ->required(),
              "a FILE: one or more pictures (\"-\": standard input)");
  cmd->add_flag("--raw", options->form.raw,
                "write each symbol's bytes exactly as they are, a newline between two symbols (one FILE only); "
                "otherwise a terminal is shown control characters as ^[ and the like");
  cmd->add_flag("--json", options->form.json,
                "one JSON object a line for each symbol, with its FILE; one with \"ok\": false for a file without; "
                "a symbol's \"content\" says what its text holds: its \"type\" (url, wifi, contact, geo, tel, email, "
                "sms, event, text) and that type's fields");
  cmd->add_flag("--matrix", options->matrix, "FILE holds a module matrix: lines of 0/1 digits, a QR Code, Micro QR or rMQR symbol (at most 64 KiB)");
  cmd->add_flag("-q,--quiet", options->form.quiet, "no messages on standard error: the exit status tells");
  cmd->add_flag("--verbose", options->form.verbose, "the engine's code after the words of a picture not read");
  words.Needs(cmd->add_option("--max-pixels", options->limits.maxPixels, "refuse pictures of more than N pixels")
                  ->type_name("N")
                  ->default_val(kDefaultMaxPicturePixels)
                  ->check(CLI::Range(std::int64_t{1}, kMaxPicturePixels)),
              "a number of pixels from 1 to " + std::to_string(kMaxPicturePixels));
  // Has no default_val, unlike the two pixel options: jobs must stay -1 when -j is absent, or
  // every decode would become a batch. The range starts at 0, so the command line cannot produce
  // -1 itself.
  words.Needs(cmd->add_option("-j,--jobs", options->jobs,
                              "decode files and folders on N threads (0: one per core, the default with -r); the "
                              "results in input order, as without -j")
                  ->type_name("N")
                  ->check(CLI::Range(0, kMaxJobs)),
              "a number of threads from 0 (one per core) to " + std::to_string(kMaxJobs));
  cmd->add_flag("-r,--recursive", options->recursive, "FILE folders: their subfolders' pictures too");
  words.Needs(cmd->add_option("--pixel-budget", options->pixelBudget,
                              "with -j or -r: the pictures read at once hold at most N pixels in all (a larger one is "
                              "read alone)")
                  ->type_name("N")
                  ->default_val(kDefaultBatchPixelBudget)
                  ->check(CLI::PositiveNumber),
              "a number of pixels, 1 or more");
  CLI::Option* trace = words.Needs(
      cmd->add_option("--trace", options->traceDir,
                      "write pictures of each reading stage and their figures into DIR (created if missing)")
          ->type_name("DIR"),
      "a folder (DIR) for the pictures of each stage");
  cmd->callback([options, trace] {
    // Taken from the number of times the option was given, not from traceDir, so that an empty
    // folder name is still noticed and refused.
    options->trace = trace->count() > 0;
    // Ends the process from within the parse, so the caller's code after it does not run for
    // decode and objects on the stack are not destroyed. Whatever has to be finished must be done
    // inside RunDecode.
    std::exit(RunDecode(*options));
  });
}
