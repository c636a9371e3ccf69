// SPDX-License-Identifier: Apache-2.0
#include "support/micro_peers.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/png_writer.h"
#include "interop/support/process.h"
#include "text/charset.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace microtest {

namespace {

// Obtains Micro QR matrices from the project's own encoder and from segno, qrencode and zint, and
// reads matrices back through the project's decoder or ZXingReader, so that tests can compare the
// two sides. Each tool's printed output is parsed into the same Matrix, one byte a module, row
// after row. Data for qrencode, zint and ZxingBytes passes through a temporary file that is
// removed once the tool has run, while segno gets its input inside a Python script. A tool that
// exits with a nonzero status gives an empty optional.
constexpr const char* kSegnoPython = "/usr/bin/python3";  // Debian's, where python3-segno installs

// Only builds a name: the process id keeps parallel test programs apart and the counter keeps
// calls within one program apart. Creating and removing the file is up to the caller.
std::string TempFile(const std::string& stem) {
  static int serial = 0;
  return (std::filesystem::temp_directory_path() /
          ("qr2d-micro-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" + stem))
      .string();
}

// The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
// before a tool opens it.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Rows of '0'/'1' (or of `dark` and anything else, two characters a module
// when `doubled`) up to the first empty line, as a square matrix.
std::optional<Matrix> ParseRows(std::istream& lines, char dark, bool doubled) {
  Matrix m;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    // With doubled modules a line of 22 characters is a row of 11.
    const int width = static_cast<int>(line.size()) / (doubled ? 2 : 1);
    // The first row fixes the size, and a later row of another width rejects the whole matrix.
    if (m.size == 0) m.size = width;
    if (width != m.size) return std::nullopt;
    for (int i = 0; i < width; ++i) m.modules.push_back(line[static_cast<std::size_t>(doubled ? 2 * i : i)] == dark);
  }
  // Every row is `size` wide by now, so this checks the number of rows: 11 rows of 11 make the 121
  // modules needed, 10 rows do not.
  if (m.size == 0 || m.modules.size() != static_cast<std::size_t>(m.size) * m.size) return std::nullopt;
  return m;
}

}  // namespace

void PrintTo(const Matrix& m, std::ostream* out) {
  *out << m.size << " x " << m.size << "\n";
  for (int r = 0; r < m.size; ++r) {
    for (int c = 0; c < m.size; ++c) *out << (m.modules[static_cast<std::size_t>(r) * m.size + c] ? '#' : '.');
    *out << "\n";
  }
}

Read DecodeOurs(const Matrix& m) {
  Read r;
  // The buffer is sized for the version that the matrix size implies; its length goes in as the
  // capacity and is then used as the length written.
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(MicroRequiredOutputLength(MicroVersionFromSize(m.size), kQrOutputText)));
  std::int32_t length = static_cast<std::int32_t>(stream.size());
  r.result = MicroDecodeMatrix(r.info, m.modules, m.size, kQrOutputText, stream.data(), length);
  if (r.result != QR_OK) return r;
  // The splitter gets one byte more than the reported length.
  stream.resize(static_cast<std::size_t>(length) + 1);
  const auto segments = SplitSegmentStream(stream);
  if (!segments) {
    // A stream that cannot be split overrides the decoder's QR_OK, so callers need to check only
    // `result`.
    r.result = QR_ERR_UNDEFINED;
    return r;
  }
  r.bytes = SegmentBytes(*segments);
  for (const DecodedSegment& s : *segments) {
    // A set, so two segments of the same mode count once.
    r.modes.insert(s.mode);
    r.segments.push_back({s.mode, std::string(s.characters.begin(), s.characters.end())});
  }
  return r;
}

std::optional<Matrix> EncodeOurs(const std::vector<Segment>& segments, int version, MicroLevel level, int mask) {
  std::vector<MicroSegment> parts;
  // The parts only point into the strings of `segments`, which must stay unchanged until the
  // encoder has returned.
  for (const Segment& s : segments)
    parts.push_back({s.mode, std::span(reinterpret_cast<const std::uint8_t*>(s.data.data()), s.data.size())});
  MicroSymbolInfo info;
  info.version = version;
  info.level = level;
  info.mask = mask;
  Matrix m;
  // The size is known only after encoding, so the buffer starts at the largest symbol and is cut
  // afterwards; an M2 symbol keeps 13 * 13 = 169 modules.
  m.modules.resize(kMicroMaxModules);
  if (MicroEncodeSegments(info, parts, m.modules, m.size) != QR_OK) return std::nullopt;
  m.modules.resize(static_cast<std::size_t>(m.size) * m.size);
  return m;
}

std::string Designator(int version, MicroLevel level) {
  std::string d = "M" + std::to_string(version);
  // M1 has no level to name, so it stays "M1", while version 4 with level Q becomes "M4-Q".
  if (level != MicroLevel::DetectionOnly) d += std::string("-") + LevelLetter(level);
  return d;
}

char LevelLetter(MicroLevel level) {
  switch (level) {
    case MicroLevel::M: return 'M';
    case MicroLevel::Q: return 'Q';
    default: return 'L';
  }
}

bool HaveSegno() { return RunProcess({kSegnoPython, "-c", "import segno"}).status == 0; }

// The arguments are pasted into the script as Python source, so the caller must quote strings for
// Python. The script prints the designator, the mask and then the rows, and the reads below depend
// on that order.
std::optional<SegnoSymbol> Segno(const std::string& arguments) {
  const std::string script = "import segno\nq = segno.make_micro(" + arguments +
                             ")\nprint(q.designator)\nprint(q.mask)\n"
                             "print('\\n'.join(''.join(str(b) for b in row) for row in q.matrix))\n";
  const ProcessResult run = RunProcess({kSegnoPython, "-c", script});
  // A Python exception, such as segno refusing the arguments, ends the interpreter with a nonzero
  // status.
  if (run.status != 0) return std::nullopt;
  std::istringstream lines(run.out);
  SegnoSymbol s;
  std::string mask;
  std::getline(lines, s.designator);
  std::getline(lines, mask);
  s.mask = std::stoi(mask);
  auto m = ParseRows(lines, '1', false);
  if (!m) return std::nullopt;
  s.matrix = *m;
  return s;
}

std::optional<Matrix> Qrencode(const std::string& data, int version, char level, const std::string& flags) {
  const std::string input = TempFile("qrencode.in");
  WriteBytes(input, data);
  // The zero margin makes the first printed line the symbol's top row, so ParseRows sees nothing
  // but modules.
  std::vector<std::string> argv = {"qrencode", "-M", "-v", std::to_string(version), "-l", std::string(1, level),
                                   "-t", "ASCII", "-m", "0", "-o", "-"};
  if (!flags.empty()) argv.push_back(flags);
  const ProcessResult run = RunProcess(argv, input);
  // Removed before the status is checked, so a failed run leaves no file behind either.
  std::remove(input.c_str());
  if (run.status != 0) return std::nullopt;
  std::istringstream lines(run.out);
  return ParseRows(lines, '#', true);
}

std::optional<Matrix> Zint(const std::string& utf8, int version, int secure, int mask) {
  const std::string input = TempFile("zint.in");
  WriteBytes(input, utf8);
  std::vector<std::string> argv = {"zint", "-b", "97", "--vers=" + std::to_string(version),
                                   "--secure=" + std::to_string(secure), "--dump", "-i", input};
  // A negative mask leaves the option out.
  if (mask >= 0) argv.push_back("--mask=" + std::to_string(mask));
  const ProcessResult run = RunProcess(argv);
  std::remove(input.c_str());
  if (run.status != 0) return std::nullopt;
  // One row a line, four modules a hex digit (grouped in pairs by spaces).
  Matrix m;
  std::istringstream lines(run.out);
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::vector<std::uint8_t> bits;
    for (const char hex : line) {
      if (hex == ' ') continue;
      const int value = std::stoi(std::string(1, hex), nullptr, 16);
      // The highest bit is the leftmost module: 'A' gives 1, 0, 1, 0.
      for (int b = 3; b >= 0; --b) bits.push_back((value >> b) & 1);
    }
    rows.push_back(bits);
  }
  // The size comes from the number of rows, because whole hex digits can make a row too wide: 11
  // modules take at least three digits, 12 bits, and the surplus is cut off below.
  m.size = static_cast<int>(rows.size());
  for (const auto& row : rows) {
    if (row.size() < static_cast<std::size_t>(m.size)) return std::nullopt;
    m.modules.insert(m.modules.end(), row.begin(), row.begin() + m.size);
  }
  if (m.size == 0) return std::nullopt;
  return m;
}

std::optional<std::string> ZxingBytes(const Matrix& m, std::string* format) {
  constexpr int kScale = 6;
  constexpr int kQuiet = 2;
  // An 11-module symbol gives (11 + 4) * 6 = 90 pixels a side.
  const int side = (m.size + 2 * kQuiet) * kScale;
  std::vector<std::uint8_t> png;
  const bool ok = EncodePngRows(side, side, PngColour::Grey, -1, [&](int y, std::span<std::uint8_t> row) {
    for (int x = 0; x < side; ++x) {
      // Dividing before subtracting keeps the quiet zone negative: y = 0 to 11 gives rows -2 and
      // -1, and y = 12 starts row 0.
      const int r = y / kScale - kQuiet;
      const int c = x / kScale - kQuiet;
      const bool dark = r >= 0 && c >= 0 && r < m.size && c < m.size && m.modules[static_cast<std::size_t>(r) * m.size + c];
      row[static_cast<std::size_t>(x)] = dark ? 0 : 255;
    }
  }, png);
  if (!ok) return std::nullopt;
  const std::string path = TempFile("symbol.png");
  WriteBytes(path, std::string(png.begin(), png.end()));
  const std::optional<std::string> bytes = ZxingBytesOfFile(path, format);
  std::remove(path.c_str());
  return bytes;
}

std::optional<std::string> ZxingBytesOfFile(const std::string& path, std::string* format) {
  if (format != nullptr) {
    // The format name comes from a separate run without -bytes, whose output is the description in
    // text lines.
    const ProcessResult described = RunProcess({"ZXingReader", "-format", "MicroQRCode", path});
    std::istringstream lines(described.out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Format:", 0) == 0) *format = line.substr(line.find_first_not_of(' ', 7));
  }
  const ProcessResult run = RunProcess({"ZXingReader", "-format", "MicroQRCode", "-bytes", path});
  // Empty output counts as nothing read, even when the tool reports success.
  if (run.status != 0 || run.out.empty()) return std::nullopt;
  return run.out;
}

// Text that cannot be converted gives an empty string, the same as empty input does.
std::string ShiftJis(const std::string& utf8) { return ConvertCharset("UTF-8", "CP932", utf8).value_or(""); }

}  // namespace microtest
