// qr2d encode: bytes from the command line, a file or standard input become
// one symbol, drawn on the terminal or saved as BMP, PNG or SVG.
#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/encode_modes.h"
#include "cli/terminal_symbol.h"
#include "engine/encoder.h"
#include "image/symbol_bitmap.h"

namespace {

// More input than this cannot fit any symbol; the rest is not kept.
constexpr std::size_t kInputLimit = 1 << 20;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

struct EncodeOptions {
  std::string text;
  std::string input;
  std::string level = "M";
  std::string mask = "auto";
  EncodeModeRequest modes;  // --mode (-t), --eci, --parts
  int moduleSize = 4;
  int margin = kQuietZoneModules;
  std::string output;
  bool matrix = false;
  bool verbose = false;
  CLI::Option* textOption = nullptr;
  CLI::Option* inputOption = nullptr;
};

enum class OutputKind { Terminal, Bmp, Png, Svg };

struct Input {
  std::vector<std::uint8_t> bytes;
  bool truncated = false;
};

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "qr2d encode: %s\n", message.c_str());
  return code;
}

// Reads a stream to its end, keeping at most kInputLimit + 1 bytes.
bool ReadStream(std::FILE* f, Input& in) {
  std::vector<std::uint8_t> chunk(65536);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
    const std::size_t room = kInputLimit + 1 - std::min(in.bytes.size(), kInputLimit + 1);
    in.bytes.insert(in.bytes.end(), chunk.begin(), chunk.begin() + std::min(got, room));
    if (got > room) in.truncated = true;
    if (got < chunk.size()) return std::ferror(f) == 0;
  }
}

// The bytes to encode, or an exit status after a message.
std::optional<int> GatherInput(const EncodeOptions& o, Input& in) {
  if (o.textOption->count() > 0 && o.inputOption->count() > 0)
    return Fail(kExitUsage, "give either TEXT or --input, not both");
  if (o.textOption->count() > 0) {
    in.bytes.assign(o.text.begin(), o.text.end());
    return std::nullopt;
  }
  if (o.inputOption->count() == 0 || o.input == "-") {
    if (!ReadStream(stdin, in)) return Fail(kExitUsage, std::string("cannot read standard input: ") + std::strerror(errno));
    return std::nullopt;
  }
  std::FILE* f = std::fopen(o.input.c_str(), "rb");
  if (f == nullptr) return Fail(kExitUsage, "cannot open " + o.input + ": " + std::strerror(errno));
  const bool ok = ReadStream(f, in);
  const int err = errno;
  std::fclose(f);
  if (!ok) return Fail(kExitUsage, "cannot read " + o.input + ": " + std::strerror(err));
  return std::nullopt;
}

std::optional<OutputKind> OutputKindOf(const std::string& path) {
  if (path.empty()) return OutputKind::Terminal;
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".bmp") return OutputKind::Bmp;
  if (ext == ".png") return OutputKind::Png;
  if (ext == ".svg") return OutputKind::Svg;
  return std::nullopt;
}

// The parameter record the options ask for.
QrSymbolInfo RecordFor(const EncodeOptions& o) {
  static const std::map<std::string, int> kLevels = {{"L", 0}, {"M", 1}, {"Q", 2}, {"H", 3}};
  std::string level = o.level;
  std::transform(level.begin(), level.end(), level.begin(), [](unsigned char c) { return std::toupper(c); });
  QrSymbolInfo info{};
  info.ecLevel = kLevels.at(level);
  info.mask = o.mask == "auto" ? kQrMaskAuto : std::stoi(o.mask);
  return info;
}

// The dialog's log line for a refused encoding.
std::string RefusalText(QrResult rc) {
  if (rc == QR_ERR_CAPACITY) return "Exceed the capacity of one QR Code!";
  char code[16];
  std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(rc));
  return std::string("An Error occurs in QR encoding core, Code: 0x") + code;
}

int SaveSymbol(OutputKind kind, const std::string& path, std::span<const std::uint8_t> matrix, int size,
               int moduleSize, int margin) {
  std::vector<std::uint8_t> bytes;
  SymbolImageStatus status = SymbolImageStatus::Ok;
  if (kind == OutputKind::Bmp) status = BuildSymbolBitmap(matrix, size, moduleSize, bytes, margin);
  if (kind == OutputKind::Png) status = BuildSymbolPng(matrix, size, moduleSize, bytes, margin);
  if (kind == OutputKind::Svg) {
    std::string svg;
    status = BuildSymbolSvg(matrix, size, svg, margin);
    bytes.assign(svg.begin(), svg.end());
  }
  if (status == SymbolImageStatus::NoMemory) return Fail(kExitUsage, "not enough memory for the picture");
  if (status != SymbolImageStatus::Ok) return Fail(kExitUsage, "cannot draw the symbol");
  if (WriteImageFile(path, bytes) != SymbolImageStatus::Ok)
    return Fail(kExitUsage, "cannot write " + path + ": " + std::strerror(errno));
  return 0;
}

int RunEncode(const EncodeOptions& o) {
  const std::optional<OutputKind> kind = OutputKindOf(o.output);
  if (!kind) return Fail(kExitUsage, "cannot tell the picture type of " + o.output + " (use .bmp, .png or .svg)");
  Input in;
  if (const auto rc = GatherInput(o, in)) return *rc;
  if (in.truncated || in.bytes.size() > kInputLimit) {
    std::fprintf(stderr, "%s\n", RefusalText(QR_ERR_CAPACITY).c_str());
    return kExitRefused;
  }
  const QrSymbolInfo info = RecordFor(o);
  EncodedSymbols symbols;
  if (const auto refusal = EncodeInModes(info, o.modes, in.bytes, RefusalText, symbols)) {
    std::fprintf(stderr, "%s\n", refusal->message.c_str());
    return refusal->usage ? kExitUsage : kExitRefused;
  }
  const bool automatic = info.mask == kQrMaskAuto;
  const int parts = static_cast<int>(symbols.matrices.size());
  for (int i = 0; i < parts; ++i) {
    const int size = symbols.sizes[i];
    if (o.verbose) {
      if (automatic) std::fprintf(stderr, "Encoding:  Mask type is set to %d\n", symbols.infos[i].mask);
      std::fprintf(stderr, "Encoding:  Version %d\n", (size - 17) / 4);
      std::fprintf(stderr, "Encoding:  Mode block number %d\n", size);
    }
    const std::span<const std::uint8_t> symbol = symbols.matrices[i];
    if (*kind != OutputKind::Terminal) {
      const std::string path = PartPath(o.output, i + 1, parts);
      if (const int saved = SaveSymbol(*kind, path, symbol, size, o.moduleSize, o.margin); saved != 0) return saved;
    }
    if (i > 0 && (o.matrix || *kind == OutputKind::Terminal)) std::fputs("\n", stdout);
    if (o.matrix)
      std::fputs(MatrixDigits(symbol, size).c_str(), stdout);
    else if (*kind == OutputKind::Terminal)
      std::fputs(TerminalSymbol(symbol, size, o.margin).c_str(), stdout);
  }
  if (std::fflush(stdout) != 0) return Fail(kExitUsage, std::string("cannot write standard output: ") + std::strerror(errno));
  return 0;
}

}  // namespace

void AddEncodeCommand(CLI::App& app) {
  auto o = std::make_shared<EncodeOptions>();
  CLI::App* cmd = app.add_subcommand("encode", "encode bytes as a QR Code symbol");
  o->textOption = cmd->add_option("TEXT", o->text,
                                  "the text whose bytes (UTF-8) are encoded; with neither TEXT nor -i, standard "
                                  "input is read to its end");
  o->inputOption = cmd->add_option("-i,--input", o->input, "encode the bytes of FILE (\"-\": standard input)")
                       ->type_name("FILE");
  cmd->add_option("-l,--level", o->level, "error correction level, default M")
      ->check(CLI::IsMember({"L", "M", "Q", "H"}, CLI::ignore_case))
      ->type_name("L|M|Q|H");
  cmd->add_option("-m,--mask", o->mask, "data mask, default auto")
      ->check(CLI::IsMember({"auto", "0", "1", "2", "3", "4", "5", "6", "7"}))
      ->type_name("auto|0..7");
  cmd->add_option("--mode,-t,--type", o->modes.mode,
                  "data modes, default auto: the shortest mix of numeric, alphanumeric, byte, Kanji and Chinese "
                  "segments; any other forces that one mode (chinese and kanji take the UTF-8 text's GB 2312 and "
                  "Shift JIS characters)")
      ->check(CLI::IsMember(std::vector<std::string>(std::begin(kEncodeModes), std::end(kEncodeModes))))
      ->type_name("auto|byte|numeric|alnum|chinese|kanji");
  cmd->add_option("--eci", o->modes.eci,
                  "write an ECI designator and the text in that character set: utf-8, iso-8859-1..16, shift_jis, "
                  "windows-125x, utf-16be, us-ascii, big5, gb18030, euc-kr, ... or an ECI number")
      ->type_name("CHARSET");
  cmd->add_option("--parts", o->modes.parts,
                  "split the text over N structured-append symbols, saved as FILE-1 ... FILE-N")
      ->check(CLI::Range(2, 16))
      ->type_name("2..16");
  cmd->add_option("-s,--module-size", o->moduleSize, "pixels per module for BMP and PNG, default 4")
      ->check(CLI::Range(kMinModuleSize, kMaxModuleSize))
      ->type_name("1..10");
  cmd->add_option("--margin", o->margin,
                  "quiet zone around the symbol in modules, for the terminal and every picture; default 4, "
                  "as ISO/IEC 18004 asks")
      ->check(CLI::Range(kMinMarginModules, kMaxMarginModules))
      ->type_name("0..20");
  cmd->add_option("-o,--output", o->output,
                  "save as .bmp, .png or .svg by extension; without it the symbol is drawn on the terminal")
      ->type_name("FILE");
  cmd->add_flag("--matrix", o->matrix, "print the module matrix instead: N lines of N '0'/'1' digits");
  cmd->add_flag("-v,--verbose", o->verbose, "print the encoder's log lines on standard error");
  cmd->callback([o] {
    const int rc = RunEncode(*o);
    if (rc != 0) {
      std::fflush(stdout);
      std::exit(rc);
    }
  });
}
