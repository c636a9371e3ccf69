// qr2d decode: pictures (or 0/1 module matrices) to text, bytes or JSON.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/batch_decode.h"
#include "cli/commands.h"
#include "engine/decoder.h"
#include "engine/read_symbol.h"
#include "image/picture_file.h"
#include "image/trace_pictures.h"
#include "text/result_text.h"
#include "text/segment_text.h"

namespace {

struct DecodeOptions {
  std::vector<std::string> files;
  bool raw = false;
  bool json = false;
  bool matrix = false;
  bool trace = false;
  std::string traceDir;  // --trace: where the pictures of each stage go
  int jobs = -1;          // -j: a batch on this many threads (0: one per core)
  bool recursive = false;
};

// Exit statuses; a run reports the worst of its files.
constexpr int kExitDecoded = 0;
constexpr int kExitNotDecoded = 1;
constexpr int kExitUsage = 2;

constexpr const char* kStdin = "-";

// One decoded symbol, or the engine's failure.
struct Decoded {
  QrResult result = QR_OK;
  QrSymbolInfo info;
  std::vector<std::uint8_t> stream;  // the segment stream, terminator excluded
  std::optional<QrSymbolCorners> corners;  // where a picture holds it
};

void PrintError(const std::string& file, const std::string& text) {
  // Texts of the image layer may begin with a space of their own.
  const std::string sep = !text.empty() && text.front() == ' ' ? ":" : ": ";
  std::fprintf(stderr, "%s%s%s\n", file.c_str(), sep.c_str(), text.c_str());
}

void PrintUsageError(const std::string& text) { std::fprintf(stderr, "qr2d decode: %s\n", text.c_str()); }

// The whole file, or nothing when it cannot be opened or read (a folder, say).
std::optional<std::string> ReadAll(const std::string& file) {
  using FileCloser = int (*)(std::FILE*);
  const bool isStdin = file == kStdin;
  std::unique_ptr<std::FILE, FileCloser> owned(isStdin ? nullptr : std::fopen(file.c_str(), "rb"), std::fclose);
  std::FILE* in = isStdin ? stdin : owned.get();
  if (in == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
  if (std::ferror(in)) return std::nullopt;
  return bytes;
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// N lines of N '0'/'1' digits; blank lines (and carriage returns) ignored.
// Returns an explanation when the text is not such a matrix.
std::optional<std::string> ParseMatrixText(const std::string& text, std::vector<std::uint8_t>& modules, int& size) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || c == '\t'; })) continue;
    if (line.find_first_not_of("01") != std::string::npos)
      return "line " + std::to_string(lineNumber) + ": not a row of 0 and 1 digits";
    if (!rows.empty() && line.size() != rows.front().size())
      return "line " + std::to_string(lineNumber) + ": " + std::to_string(line.size()) + " digits where " +
             std::to_string(rows.front().size()) + " were expected";
    rows.push_back(line);
  }
  if (rows.empty()) return std::string("no module matrix");
  size = static_cast<int>(rows.size());
  if (rows.front().size() != rows.size())
    return std::to_string(rows.size()) + " rows of " + std::to_string(rows.front().size()) + " modules: not square";
  if (size < QrSymbolSize(kQrMinVersion) || size > QrSymbolSize(kQrMaxVersion) || (size - 17) % 4 != 0)
    return std::to_string(size) + " modules per side is not the size of a QR Code symbol";
  modules.clear();
  for (const std::string& row : rows)
    for (const char c : row) modules.push_back(static_cast<std::uint8_t>(c - '0'));
  return std::nullopt;
}

// Room for the segment stream of any symbol.
std::vector<std::uint8_t> OutputBuffer() {
  return std::vector<std::uint8_t>(QrRequiredOutputLength(kQrMaxVersion, kQrOutputText));
}

Decoded DecodeModules(const std::vector<std::uint8_t>& modules, int size) {
  Decoded d;
  d.stream = OutputBuffer();
  std::int32_t length = static_cast<std::int32_t>(d.stream.size());
  d.result = QrDecodeMatrix(d.info, modules, size, kQrOutputText, d.stream.data(), length);
  d.stream.resize(d.result == QR_OK ? length : 0);
  return d;
}

// Every symbol of the picture, the first pass's first; one failure when none.
std::vector<Decoded> DecodePicture(QrDecodeWorkspace& ws, const DibImage& image, QrTrace* trace) {
  std::vector<QrSymbolRead> symbols;
  const QrResult rc =
      QrReadSymbols(ws, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, symbols, trace);
  std::vector<Decoded> decoded;
  if (rc != QR_OK) return {Decoded{rc, QrSymbolInfo{}, {}, std::nullopt}};
  for (const QrSymbolRead& s : symbols)
    decoded.push_back({QR_OK, s.info, std::vector<std::uint8_t>(s.output.begin(), s.output.begin() + s.length), s.corners});
  return decoded;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

void PrintJson(const nlohmann::ordered_json& j) {
  const std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fprintf(stdout, "%s\n", line.c_str());
}

// The JSON fields of one decoded symbol.
nlohmann::ordered_json SymbolJson(const Decoded& d, const std::vector<DecodedSegment>& segments) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const DecodedSegment& s : segments) list.push_back({{"mode", SegmentModeName(s.mode)}, {"count", s.count}});
  static constexpr char kLevels[] = "LMQH";  // by level index
  nlohmann::ordered_json j = {{"text", SegmentText(segments)},
                              {"bytes_hex", Hex(SegmentBytes(segments))},
                              {"version", d.info.version},
                              {"level", std::string(1, kLevels[QrEcIndicatorMap[d.info.ecLevel & 3]])},
                              {"mask", d.info.mask},
                              {"corrected", d.info.correctedCount},
                              {"segments", list}};
  if (d.corners) {
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const QrPointF& p : *d.corners)
      corners.push_back({std::round(p.x * 10) / 10, std::round(p.y * 10) / 10});
    j["corners"] = corners;
  }
  return j;
}

// Writes a decode's result in the chosen form; returns the file's exit status.
int Report(const DecodeOptions& options, const std::string& file, const Decoded& d) {
  const auto segments = d.result == QR_OK ? SplitSegmentStream(d.stream) : std::nullopt;
  if (d.result != QR_OK || !segments) {
    const QrResult code = d.result != QR_OK ? d.result : QR_ERR_UNDEFINED;
    if (options.json) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(code));
      PrintJson({{"file", file}, {"ok", false}, {"code", hex}, {"message", QrResultMessage(code)}});
    } else {
      PrintError(file, QrResultText(code));
    }
    return kExitNotDecoded;
  }
  const std::string bytes = SegmentBytes(*segments);
  if (options.raw) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  } else if (options.json) {
    nlohmann::ordered_json record = {{"file", file}, {"ok", true}};
    record.update(SymbolJson(d, *segments));
    PrintJson(record);
  } else {
    const std::string text = SegmentText(*segments) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);  // the text may hold zero bytes
  }
  return kExitDecoded;
}

// A picture's symbols: in text form one line each; in JSON one record for
// the file, its fields the first symbol's, with every symbol in "symbols"
// when there are several; raw, the first symbol's bytes.
int Report(const DecodeOptions& options, const std::string& file, const std::vector<Decoded>& symbols) {
  if (symbols.size() < 2 || options.raw) return Report(options, file, symbols.front());
  if (options.json) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const Decoded& d : symbols)
      if (const auto segments = SplitSegmentStream(d.stream)) all.push_back(SymbolJson(d, *segments));
    nlohmann::ordered_json record = {{"file", file}, {"ok", true}};
    record.update(all.front());
    record["symbols"] = all;
    PrintJson(record);
    return kExitDecoded;
  }
  int status = kExitDecoded;
  for (const Decoded& d : symbols) status = std::max(status, Report(options, file, d));
  return status;
}

// A file that cannot be read: the image layer's words for its status.
int ReportUnreadable(const DecodeOptions& options, const std::string& file, const std::string& text) {
  PrintError(file, text);
  if (options.json) PrintJson({{"file", file}, {"ok", false}, {"message", text}});
  return kExitUsage;
}

int DecodeMatrixFile(const DecodeOptions& options, const std::string& file) {
  const std::optional<std::string> text = ReadAll(file);
  if (!text) return ReportUnreadable(options, file, PictureReadStatusText(PictureReadStatus::BmpOpenFailed));
  std::vector<std::uint8_t> modules;
  int size = 0;
  if (const auto problem = ParseMatrixText(*text, modules, size)) {
    PrintUsageError(file + ": " + *problem);
    return kExitUsage;
  }
  return Report(options, file, DecodeModules(modules, size));
}

// The names of the trace files of each picture: its base name, with "-2",
// "-3", ... added where an earlier file of the run has the same one.
std::vector<std::string> TraceStems(const std::vector<std::string>& files) {
  std::vector<std::string> stems;
  std::set<std::string> used;
  for (const std::string& file : files) {
    std::string stem = file == kStdin ? "stdin" : std::filesystem::path(file).stem().string();
    if (stem.empty()) stem = "picture";
    std::string name = stem;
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
    PrintUsageError(path.string() + ": cannot write the trace file");
  return written.Ok() ? kExitDecoded : kExitUsage;
}

int DecodePictureFile(const DecodeOptions& options, QrDecodeWorkspace& ws, const std::string& file,
                      const std::string& traceStem) {
  const PictureMessageCallback messages = [&file](PictureMessageKind, const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), caption, text);
  };
  DibImage image;
  PictureReadResult read;
  if (file == kStdin) {
    const std::optional<std::string> bytes = ReadAll(file);
    read = ReadPictureBytes(AsBytes(bytes.value_or(std::string())), image, messages);
  } else {
    read = ReadPictureFile(file, image, messages);
  }
  if (!read.Ok()) return ReportUnreadable(options, file, PictureReadStatusText(read.status));
  QrTrace trace;
  const int status = Report(options, file, DecodePicture(ws, image, options.trace ? &trace : nullptr));
  return options.trace ? std::max(status, WriteTrace(options, traceStem, trace)) : status;
}

int RunDecode(const DecodeOptions& options) {
  if (WantsBatchDecode(options.jobs, options.recursive))
    return RunBatchDecode({options.files, options.recursive, options.jobs,
                           options.raw ? "--raw" : options.matrix ? "--matrix" : options.trace ? "--trace" : ""});
  if (options.raw && options.json) {
    PrintUsageError("--raw and --json exclude each other");
    return kExitUsage;
  }
  if (options.raw && options.files.size() != 1) {
    PrintUsageError("--raw takes one FILE only");
    return kExitUsage;
  }
  if (options.trace) {
    if (options.traceDir.empty()) {
      PrintUsageError("--trace needs a folder");
      return kExitUsage;
    }
    if (options.matrix) {
      PrintUsageError("--trace follows the reading of pictures, not of --matrix files");
      return kExitUsage;
    }
    std::error_code error;
    std::filesystem::create_directories(options.traceDir, error);
    if (error || !std::filesystem::is_directory(options.traceDir, error)) {
      PrintUsageError("--trace " + options.traceDir + ": cannot create the folder" +
                      (error ? " (" + error.message() + ")" : std::string(" (not a folder)")));
      return kExitUsage;
    }
  }
  const std::vector<std::string> stems = TraceStems(options.files);
  QrDecodeWorkspace ws;  // grows to the largest picture, reused by the others
  int status = kExitDecoded;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    const int one = options.matrix ? DecodeMatrixFile(options, file) : DecodePictureFile(options, ws, file, stems[i]);
    status = std::max(status, one);
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

void AddDecodeCommand(CLI::App& app) {
  auto options = std::make_shared<DecodeOptions>();
  CLI::App* cmd = app.add_subcommand("decode", "decode QR Code symbols in pictures (BMP, JPEG, PNG)");
  cmd->add_option("FILE", options->files, "picture files; \"-\" reads standard input")->required();
  cmd->add_flag("--raw", options->raw, "write the decoded bytes exactly as they are (one FILE only)");
  cmd->add_flag("--json", options->json, "one JSON object per FILE per line");
  cmd->add_flag("--matrix", options->matrix, "FILE holds a module matrix: N lines of N 0/1 digits");
  cmd->add_option("-j,--jobs", options->jobs, "decode files and folders on N threads (0: one per core, the default with -r); "
                  "one JSON line per picture, in input order")->type_name("N")->check(CLI::NonNegativeNumber);
  cmd->add_flag("-r,--recursive", options->recursive, "FILE folders: their subfolders' pictures too");
  CLI::Option* trace =
      cmd->add_option("--trace", options->traceDir,
                      "write pictures of each reading stage and their figures into DIR (created if missing)")
          ->type_name("DIR");
  cmd->callback([options, trace] {
    options->trace = trace->count() > 0;
    std::exit(RunDecode(*options));
  });
}
