// SPDX-License-Identifier: Apache-2.0
#include "support/zint_rmqr.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/parser.h"
#include "engine/tables.h"
#include "support/process.h"

namespace {

// Obtains reference rMQR matrices by running the zint program, and provides the texts, the Shift
// JIS conversion and the stream parsing that let tests compare them with our own results. Both
// public zint calls end in RunZint and differ in whether they fix the size. An empty result can
// mean a text that does not fit as well as a program that failed to run, so the test fixtures
// check for zint first.
std::optional<ZintMatrix> RunZint(const std::string& utf8, std::vector<std::string> args) {
  char path[] = "/tmp/qr2d-rmqr-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before zint opens it.
  std::ofstream(path, std::ios::binary) << utf8;
  std::vector<std::string> argv = {"zint", "-b", "145", "--dump", "-i", path};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult r = RunProcess(argv);
  std::remove(path);
  if (r.status != 0) return std::nullopt;
  // --dump: one line a row, hexadecimal digits (with spaces) of 4 modules each.
  ZintMatrix m;
  std::vector<std::string> rows;
  std::string row;
  for (const char c : r.out) {
    if (c == '\n') {
      if (!row.empty()) rows.push_back(row);
      row.clear();
    } else if (c != ' ' && c != '\r') {
      row += c;
    }
  }
  if (rows.empty()) return std::nullopt;
  m.height = static_cast<int>(rows.size());
  // The widths 27..139 need 7, 11, 15, 20, 25 and 35 digits: each a width of its own.
  for (const int w : {27, 43, 59, 77, 99, 139})
    if (static_cast<int>(rows[0].size()) == (w + 3) / 4) m.width = w;
  if (m.width == 0) return std::nullopt;
  for (const std::string& line : rows)
    for (int c = 0; c < m.width; ++c) {
      // The leftmost module is the digit's highest bit, so A gives 1, 0, 1, 0. For width 27 the
      // seventh digit holds one spare bit, which the loop never reaches.
      const int digit = std::stoi(line.substr(static_cast<std::size_t>(c / 4), 1), nullptr, 16);
      m.modules.push_back(static_cast<std::uint8_t>((digit >> (3 - c % 4)) & 1));
    }
  return m;
}

// Any level other than M is asked for as H.
std::string LevelArgument(int level) { return level == qr2d::engine::kRmqrLevelM ? "2" : "4"; }


// A negative eci means no designator; 0 is still passed on.
std::vector<std::string> EciArguments(int eci) {
  if (eci < 0) return {};
  return {"--eci", std::to_string(eci)};
}

}  // namespace

std::optional<ZintMatrix> ZintRmqr(const std::string& utf8, int sizeIndex, int level, int eci) {
  // Our size indices start at 0 and zint's versions at 1, so index 31 becomes 32.
  std::vector<std::string> args = {"--vers", std::to_string(sizeIndex + 1), "--secure", LevelArgument(level)};
  for (std::string& a : EciArguments(eci)) args.push_back(std::move(a));
  return RunZint(utf8, args);
}

std::optional<ZintMatrix> ZintRmqrAutoSize(const std::string& utf8, int level, int eci) {
  std::vector<std::string> args = {"--secure", LevelArgument(level)};
  for (std::string& a : EciArguments(eci)) args.push_back(std::move(a));
  return RunZint(utf8, args);
}

// Neighbouring runs can be of the same kind, so runs is an upper bound on the changes of kind, not
// their exact number.
std::string MixedText(std::mt19937& rng, int runs, int longestRun) {
  static const char* const kKanji[] = {"漢", "字", "日", "本", "語", "点", "茗", "荷", "表", "示"};
  std::string text;
  for (int r = 0; r < runs; ++r) {
    const int kind = static_cast<int>(rng() % 4);
    const int length = 1 + static_cast<int>(rng() % static_cast<unsigned>(longestRun));
    for (int i = 0; i < length; ++i) {
      switch (kind) {
        case 0: text += static_cast<char>('0' + rng() % 10); break;
        // The 35 is the literal's length; digits are left to case 0.
        case 1: text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"[rng() % 35]; break;
        case 2: text += static_cast<char>('a' + rng() % 26); break;
        default: text += kKanji[rng() % 10]; break;
      }
    }
  }
  return text;
}

std::string ToShiftJis(const std::string& utf8) {
  iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8;
  // Shift JIS needs at most two bytes a character, so this cannot overflow; one kanji, 3 bytes in
  // UTF-8, gets 10 bytes and is trimmed to 2 below.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - dstLeft);
  return out;
}

// Walks records of a mode byte, a two-byte count with the high byte first, and the data, until a
// zero mode or the stream's end. The spans view the stream's own memory, so it must outlive
// whatever keeps them.
ParsedSegments SegmentsOfStream(const std::vector<std::uint8_t>& stream) {
  using namespace qr2d::engine;
  ParsedSegments parsed;
  std::size_t at = 0;
  while (at < stream.size() && stream[at] != 0) {
    const int mode = stream[at];
    if (mode == kQrModeNumeric || mode == kQrModeAlnum || mode == kQrModeByte || mode == kQrModeKanji) {
      const std::size_t count = static_cast<std::size_t>(stream[at + 1]) << 8 | stream[at + 2];
      // Kanji are counted in characters of two bytes each: a count of 3 covers 6 bytes and moves
      // at by 9.
      const std::size_t bytes = mode == kQrModeKanji ? 2 * count : count;
      const auto first = stream.data() + at + 3;
      parsed.segments.push_back({mode, std::span(first, bytes)});
      parsed.bytes.append(reinterpret_cast<const char*>(first), bytes);
      at += 3 + bytes;
    } else if (mode == kQrModeEci && at + 1 < stream.size()) {
      const int length = QrEciDesignatorLength(stream[at + 1]);
      // The mask strips the length prefix from the first byte: 0x83 0x83 has length 2 and gives 3
      // << 8 | 0x83 = 899. A later designator replaces an earlier one.
      parsed.eci = stream[at + 1] & (length == 1 ? 0x7F : length == 2 ? 0x3F : 0x1F);
      for (int i = 1; i < length; ++i) parsed.eci = parsed.eci << 8 | stream[at + 1 + i];
      at += 1 + length;
    } else {
      break;  // FNC1 carries no characters of these tests
    }
  }
  return parsed;
}
