// SPDX-License-Identifier: Apache-2.0
// qr2d encode: bytes from the command line, a file or standard input become
// one symbol, drawn on the terminal or written as PNG, SVG or BMP. The option
// letters are qrencode's where it has them.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/bounded_read.h"
#include "cli/commands.h"
#include "cli/encode_modes.h"
#include "cli/terminal_symbol.h"
#include "engine/encoder.h"
#include "engine/rmqr_size_name.h"
#include "image/symbol_bitmap.h"
#include "image/symbol_picture.h"
#include "text/micro_text.h"
#include "text/mode_fit.h"
#include "text/result_text.h"
#include "text/rmqr_text.h"

using namespace qr2d::engine;

namespace {

// For input that was read but cannot become the symbol asked for: too long, not fitting the forced
// mode, or turned down by the encoder.
constexpr int kExitRefused = 1;
// Covers more than wrong options: input that cannot be read, a picture that cannot be drawn and
// output that cannot be written end with it too.
constexpr int kExitUsage = 2;

// The segment modes --mode offers, with the coding type of each.
struct ModeChoice {
  const char* name;
  std::int32_t codingType;
};
// The modes --mode offers (the mixed-segment encoder's); codingType is the
// single-segment coding type whose words a refusal borrows (auto: 0, the
// narrowest mode that holds the whole text).
constexpr ModeChoice kModes[] = {
    {"auto", 0}, {"byte", 4}, {"numeric", 1}, {"alnum", 2}, {"chinese", 13}, {"kanji", 8},
};

// Png, Svg and Bmp are pictures, the others text drawings. RenderSymbol and the picture test in
// RunEncode each spell out this split, so a new picture type has to be added in both; RenderSymbol
// would otherwise draw it as BMP.
enum class OutputType { Png, Svg, Bmp, Utf8, Utf8Inverted, AnsiUtf8, Ansi, Ascii };

// One row per output type. ResolveOutputType searches the rows by name or by extension, and the
// help and error texts list the names in this order.
struct OutputChoice {
  const char* name;       // as -t takes it, in any letter case
  OutputType type;
  const char* extension;  // the -o ending that implies it, or ""
};
// qrencode's names: UTF8 and UTF8i plain text, the ANSI ones with colour codes.
constexpr OutputChoice kOutputTypes[] = {
    {"PNG", OutputType::Png, ".png"},
    {"SVG", OutputType::Svg, ".svg"},
    {"BMP", OutputType::Bmp, ".bmp"},
    {"UTF8", OutputType::Utf8, ".txt"},
    {"UTF8i", OutputType::Utf8Inverted, ""},
    {"ANSIUTF8", OutputType::AnsiUtf8, ""},
    {"ANSI", OutputType::Ansi, ""},
    {"ASCII", OutputType::Ascii, ""},
};

// --rmqr-shape: which size the automatic choice prefers.
struct ShapeChoice {
  const char* name;
  RmqrShape shape;
};
// The --rmqr-shape check and its error words are built from these rows, while the type name shown
// in the help is written out separately.
constexpr ShapeChoice kShapes[] = {
    {"area", RmqrShape::kSmallestArea}, {"low", RmqrShape::kLowest}, {"narrow", RmqrShape::kNarrowest}};

// The quiet zone of rMQR (ISO/IEC 23941) and Micro QR, half QR Code's.
constexpr int kSmallQuietZoneModules = 2;

// Means standard input as an input path and standard output as an output path.
constexpr const char* kStdout = "-";
// Worded to follow "needs", as in "--foreground needs a colour: ...", and also used as the words
// for an option without its value.
constexpr const char* kColourWords = "a colour: RRGGBB or RRGGBBAA in hexadecimal";

// The option parser writes into these fields by reference, so the object has to stay at one
// address until parsing and the command's callback are done. The initial values are the defaults
// the help texts mention.
struct EncodeOptions {
  std::string text;
  std::string input;
  std::string output;
  std::string type;
  int moduleSize = 4;
  std::string level = "M";
  // The default for QR Code. RunEncode replaces it for rMQR and Micro QR unless -m was given.
  int margin = kQuietZoneModules;
  std::string version;  // QR Code: the smallest version, 1..40; rMQR: its size; Micro QR: 1..4 or M1..M4
  bool rmqr = false;
  bool micro = false;
  std::string shape = "area";
  std::string mask = "auto";
  EncodeModeRequest modes;  // --mode (-t as earlier scripts give it), --eci, --parts
  std::string foreground = "000000";
  std::string background = "FFFFFF";
  bool matrix = false;
  bool verbose = false;
  // The option pointers answer whether an option was given at all, which the value cannot: a typed
  // -m 4 looks the same as the default margin. They are set by DeclareEncodeOptions and must be
  // set before RunEncode uses them.
  CLI::Option* textOption = nullptr;
  CLI::Option* inputOption = nullptr;
  CLI::Option* marginOption = nullptr;
  CLI::Option* levelOption = nullptr;
};

// Hands the code back so that a caller can report and return in one statement. The message comes
// without a line end, which is added here.
int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "qr2d encode: %s\n", message.c_str());
  return code;
}

std::string Upper(std::string s) {
  // The parameter is unsigned char because toupper is undefined for negative values, which bytes
  // above 127 would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string Lower(std::string s) {
  // Takes unsigned char for the same reason as Upper.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Joined with bars, "PNG|SVG|...", for the help's type name; OutputTypeList gives the same names
// as a sentence.
std::string OutputTypeNames() {
  std::string names;
  for (const OutputChoice& c : kOutputTypes) names += std::string(names.empty() ? "" : "|") + c.name;
  return names;
}

std::string ModeNames() {
  std::string names;
  for (const ModeChoice& m : kModes) names += std::string(names.empty() ? "" : "|") + m.name;
  return names;
}

// "a, b or c" of the names.
template <typename Choices>
std::string NameList(const Choices& choices) {
  std::string list;
  const std::size_t n = std::size(choices);
  // The first name gets no separator, the last gets " or " and those between get a comma: area,
  // low and narrow become "area, low or narrow". Testing i == 0 first keeps a list of one name
  // free of "or".
  for (std::size_t i = 0; i < n; ++i) list += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + choices[i].name;
  return list;
}

std::string OutputTypeList() { return NameList(kOutputTypes); }
std::string ModeList() { return NameList(kModes); }

// Compares letter case exactly, so a caller with free input lowers it first. The pointer leads
// into the constant table and stays valid; null means no such mode.
const ModeChoice* FindMode(const std::string& name) {
  for (const ModeChoice& m : kModes)
    if (name == m.name) return &m;
  return nullptr;
}

// -t, or -o's ending, or a drawing: on a terminal one in colour, which reads
// the same on a light and on a dark one (writing a picture's bytes there
// helps nobody); into a pipe PNG with -o -, as from qrencode, else plain text.
std::optional<OutputType> ResolveOutputType(const EncodeOptions& o, std::string& problem) {
  // A given -t wins over the file's ending, so -t SVG -o x.png writes SVG.
  if (!o.type.empty()) {
    // Both sides are raised to capitals because the table itself has mixed case: "utf8i" and
    // "UTF8i" both become "UTF8I".
    for (const OutputChoice& c : kOutputTypes)
      if (Upper(o.type) == Upper(c.name)) return c.type;
    problem = "-t needs an output type: " + OutputTypeList() + ", not " + o.type;
    return std::nullopt;
  }
  if (!o.output.empty() && o.output != kStdout) {
    // The ending is lowered and keeps its dot, so "a.PNG" gives ".png" as the table has it.
    const std::string ext = Lower(std::filesystem::path(o.output).extension().string());
    // Rows without an extension have to be passed over: a file name without an ending gives "",
    // which would otherwise match UTF8i instead of reaching the error below.
    for (const OutputChoice& c : kOutputTypes)
      if (*c.extension != '\0' && ext == c.extension) return c.type;
    problem = "cannot tell the output type of " + o.output + " (end it in .png, .svg, .bmp or .txt, or give -t)";
    return std::nullopt;
  }
  // Reached only without -t and with the output unset or "-", so the symbol is bound for standard
  // output.
  if (isatty(STDOUT_FILENO)) return OutputType::AnsiUtf8;
  return o.output.empty() ? OutputType::Utf8 : OutputType::Png;
}

// RRGGBB or RRGGBBAA in hexadecimal digits.
std::optional<Rgba> ParseColour(const std::string& text) {
  // Length and digits are checked before the conversion, because stoi would throw on a pair
  // without digits and would stop quietly at a bad second character.
  if ((text.size() != 6 && text.size() != 8) ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return std::nullopt;
  // Reads two digits at an offset: for "FF8000" the offsets 0, 2 and 4 give 255, 128 and 0.
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
  // Six digits leave out the alpha, which then is 255, fully opaque.
  return Rgba{byte(0), byte(2), byte(4), text.size() == 8 ? byte(6) : std::uint8_t{255}};
}

// The bytes to encode, or an exit status after a message.
std::optional<int> GatherInput(const EncodeOptions& o, std::string& bytes) {
  // Asks whether the options were given, not whether they are empty: an empty TEXT counts as given
  // and does not make the command wait for standard input.
  if (o.textOption->count() > 0 && o.inputOption->count() > 0)
    return Fail(kExitUsage, "give either TEXT or --input, not both");
  if (o.textOption->count() > 0) {
    bytes = o.text;
    // TEXT is held to the same limit that ReadBoundedPath applies to files and standard input.
    if (bytes.size() > kEncodeInputLimit)
      return Fail(kExitRefused, "the text is longer than " + ByteSizeText(kEncodeInputLimit) +
                                    ", more than any symbol holds");
    return std::nullopt;
  }
  // With neither TEXT nor --input the path falls back to "-", standard input.
  const std::string path = o.inputOption->count() > 0 ? o.input : kStdout;
  const std::string name = path == kStdout ? std::string("standard input") : path;
  BoundedRead read = ReadBoundedPath(path, kEncodeInputLimit);
  // Failing to read is reported with the usage status, while input that is too long counts as
  // refused.
  if (read.outcome == BoundedRead::Outcome::Failed)
    return Fail(kExitUsage, "cannot read " + name + ": " + std::strerror(read.error));
  if (read.outcome == BoundedRead::Outcome::TooLong)
    return Fail(kExitRefused, name + " holds more than " + ByteSizeText(kEncodeInputLimit) +
                                  ", more than any symbol holds; reading stopped there");
  bytes = std::move(read.bytes);
  return std::nullopt;
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  // A view without a copy: it holds only while the string lives and is not changed.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::int32_t LevelIndex(const std::string& level) {
  static constexpr char kLevels[] = "LMQH";
  // The index is the letter's place in "LMQH": L 0, M 1, Q 2, H 3, in either case. The level must
  // be one of these letters, since strchr gives null for another; the check on --level sees to
  // that.
  return static_cast<std::int32_t>(std::strchr(kLevels, std::toupper(static_cast<unsigned char>(level[0]))) - kLevels);
}

// The symbol in the chosen form; false (after a message) when it cannot be had.
bool RenderSymbol(OutputType type, const TerminalSymbol& symbol, const SymbolStyle& style, std::string& out) {
  // Text drawings are finished inside this switch and use only the margin of the style. What falls
  // out of it is a picture and goes on to BuildSymbolPicture with module size and colours as well.
  switch (type) {
    case OutputType::Utf8: out = Utf8Symbol(symbol, style.margin, Utf8Blocks::LightModules); return true;
    case OutputType::Utf8Inverted: out = Utf8Symbol(symbol, style.margin, Utf8Blocks::DarkModules); return true;
    case OutputType::AnsiUtf8: out = AnsiUtf8Symbol(symbol, style.margin); return true;
    case OutputType::Ansi: out = AnsiSymbol(symbol, style.margin); return true;
    case OutputType::Ascii: out = AsciiSymbol(symbol, style.margin); return true;
    default: break;
  }
  const SymbolPictureType picture = type == OutputType::Png   ? SymbolPictureType::Png
                                    : type == OutputType::Svg ? SymbolPictureType::Svg
                                                              : SymbolPictureType::Bmp;
  std::vector<std::uint8_t> bytes;
  switch (BuildSymbolPicture(picture, symbol.modules, symbol.width, symbol.height, style, bytes)) {
    case SymbolPictureStatus::Ok: out.assign(bytes.begin(), bytes.end()); return true;
    case SymbolPictureStatus::TooLarge: {
      // The sides are worked out again only for the message, from the modules and the style, so
      // the user sees the size that was too much.
      const long columns = static_cast<long>(SymbolPictureSide(symbol.width, style));
      const long rows = static_cast<long>(SymbolPictureSide(symbol.height, style));
      Fail(kExitUsage, "a picture of " + std::to_string(columns) + " x " + std::to_string(rows) +
                           " pixels is larger than any picture reader here accepts; give a smaller -s");
      return false;
    }
    case SymbolPictureStatus::NoTransparency:
      Fail(kExitUsage, "BMP has no transparency: give --foreground and --background as RRGGBB");
      return false;
    case SymbolPictureStatus::NoMemory: Fail(kExitUsage, "not enough memory for the picture"); return false;
    default: Fail(kExitUsage, "cannot draw the symbol"); return false;
  }
}

int WriteOutput(const std::string& path, const std::string& bytes) {
  // An unset path means standard output just as "-" does, so callers can pass the -o value
  // unchanged.
  if (path.empty() || path == kStdout) {
    // The flush is checked too: buffered bytes can be accepted by fwrite and still fail to reach a
    // full disk or a closed pipe.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return Fail(kExitUsage, std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
  }
  if (WriteImageFile(path, AsBytes(bytes)) != SymbolImageStatus::Ok)
    return Fail(kExitUsage, "cannot write " + path + ": " + std::strerror(errno));
  return 0;
}

// -t byte|numeric|alnum|chinese, as earlier scripts give it: the values
// differ from every output type's, so the mode is still meant.
void TakeModeGivenAsType(EncodeOptions& o) {
  const std::string lower = Lower(o.type);
  // Real output types and an unset -t are no mode names, so they leave the options as they are.
  if (FindMode(lower) == nullptr) return;
  std::fprintf(stderr, "qr2d encode: -t %s taken as --mode %s; -t names the output type (%s)\n", o.type.c_str(),
               lower.c_str(), OutputTypeNames().c_str());
  o.modes.mode = lower;
  // With the type cleared, ResolveOutputType falls back to the file's ending or the terminal. This
  // is why the function has to run before it.
  o.type.clear();
}

// Words for a refusal of the mixed encoder (text: the input as the user gave
// it): for a character the forced mode cannot hold and for too much data,
// the words that name the character or what one symbol holds in the mode the
// text was measured in; else the encoder's own line.
int Refused(const EncodeRefusal& refusal, const ModeChoice& mode, const QrSymbolInfo& info, const std::string& text,
            int parts) {
  // Tested first, since a wrong option is the user's to correct and ends with the usage status
  // whatever the code says.
  if (refusal.usage) return Fail(kExitUsage, refusal.message);
  if (refusal.code == QR_ERR_CAPACITY)
    return Fail(kExitRefused,
                CapacityText(MeasuringCodingType(mode.codingType, AsBytes(text)), info.ecLevel, AsBytes(text), parts));
  // Numeric, alnum and chinese. Auto, byte and kanji skip the search for a misfit and get the
  // encoder's own line.
  const bool singleMode = mode.codingType == 1 || mode.codingType == 2 || mode.codingType == 13;
  // When no single character can be named, control falls through to the encoder's own line below.
  if (refusal.code == QR_ERR_UNDEFINED && singleMode)
    if (const auto misfit = FirstModeMisfit(mode.codingType, AsBytes(text)))
      return Fail(kExitRefused, ModeMisfitText(mode.codingType, *misfit));
  // Printed as it stands, without the "qr2d encode:" that Fail would put in front.
  std::fprintf(stderr, "%s\n", refusal.message.c_str());
  return kExitRefused;
}

// The engine's refusal in the words the dialog uses.
std::string EngineRefusalText(std::int32_t rc) { return QrEncodeResultMessage(rc); }

// One symbol in the chosen form: into its file (or standard output), and
// as digits with --matrix.
int WriteSymbol(const EncodeOptions& o, OutputType type, const SymbolStyle& style, const TerminalSymbol& symbol,
                const std::string& path) {
  // With --matrix the digits go to standard output, and the picture is made only when -o names a
  // file. It is written first, so a picture that fails leaves no digits printed.
  if (o.matrix) {
    std::string picture;
    if (!path.empty() && path != kStdout) {
      if (!RenderSymbol(type, symbol, style, picture)) return kExitUsage;
      if (const int written = WriteOutput(path, picture); written != 0) return written;
    }
    // The path is standard output whatever -o says, as the file already holds the picture.
    return WriteOutput(kStdout, MatrixDigits(symbol));
  }
  std::string out;
  if (!RenderSymbol(type, symbol, style, out)) return kExitUsage;
  return WriteOutput(path, out);
}

// What rMQR and Micro QR lack of QR Code's options ("" when none is given),
// as the words after "<symbology> has no ".
std::string LackedOption(const EncodeOptions& o) {
  // Zero means --parts was not given, as the option itself starts at 2. Only the first option
  // found is named, so a user with several meets them one run at a time.
  if (o.modes.parts != 0) return "structured append: leave out --parts";
  if (!o.modes.eci.empty()) return "ECI designators here: leave out --eci";
  if (o.modes.mode == "chinese") return "Chinese mode: give --mode auto, byte, numeric, alnum or kanji";
  return "";
}

// --mode as the small symbologies' text encoders take it (chinese refused before).
TextMode TextModeOfChoice(const std::string& name) {
  static constexpr std::pair<const char*, TextMode> kTextModes[] = {{"auto", TextMode::Auto},
                                                                    {"byte", TextMode::Byte},
                                                                    {"numeric", TextMode::Numeric},
                                                                    {"alnum", TextMode::Alphanumeric},
                                                                    {"kanji", TextMode::Kanji}};
  for (const auto& [choice, mode] : kTextModes)
    if (name == choice) return mode;
  // A name outside the table becomes Auto. That would hide a wrong mode, so callers have to run
  // LackedOption first, which turns chinese away.
  return TextMode::Auto;
}

// The refusal of a text the forced mode cannot hold.
int ModeRefused(TextMode mode, const std::string& text) {
  // 1 and 2 are the coding types of numeric and alnum in kModes. Other modes get 0, which skips
  // the search for a character and leads to the Kanji words.
  const std::int32_t codingType = mode == TextMode::Numeric ? 1 : mode == TextMode::Alphanumeric ? 2 : 0;
  if (const auto misfit = codingType != 0 ? FirstModeMisfit(codingType, AsBytes(text)) : std::nullopt)
    return Fail(kExitRefused, ModeMisfitText(codingType, *misfit));
  return Fail(kExitRefused, "Kanji mode holds only characters of Shift JIS's Kanji rows; give --mode auto");
}

// The options rMQR takes as its encoder's request, or a usage error's words
// for one it has not.
std::optional<RmqrEncodeRequest> RmqrRequest(const EncodeOptions& o, std::string& problem) {
  // Sets the words and gives back nullopt, so each refusal below is a single return.
  const auto refuse = [&](const std::string& what) {
    problem = "rMQR has no " + what;
    return std::nullopt;
  };
  // The mask is compared with its default, so an explicit --mask auto passes while --mask 0 is
  // refused.
  if (o.mask != "auto") return refuse("choice of mask (it has one): leave out --mask");
  if (const std::string lacked = LackedOption(o); !lacked.empty()) return refuse(lacked);
  RmqrEncodeRequest request;
  const char level = static_cast<char>(std::toupper(static_cast<unsigned char>(o.level[0])));
  // An explicit -l L or -l Q is refused rather than raised to a level rMQR has. The default M is
  // valid here, so there is no need to ask whether -l was given.
  if (level != 'M' && level != 'H') return refuse(std::string("level ") + level + ": give -l M or -l H");
  request.level = level == 'M' ? kRmqrLevelM : kRmqrLevelH;
  for (const ShapeChoice& c : kShapes)
    if (o.shape == c.name) request.shape = c.shape;
  // Without -v the request keeps its own size setting, and the shape chosen above guides the
  // choice.
  if (!o.version.empty()) {
    request.sizeIndex = RmqrSizeIndexOfName(o.version);
    // A negative index means the name is no rMQR size. The option's check lets through words that
    // merely start with R or M, so they are told apart here.
    if (request.sizeIndex < 0) {
      problem = "-v needs an rMQR size with --rmqr: R7, R9, R11, R13, R15 or R17 by x43, x59, x77, x99 or x139, or "
                "R11x27 or R13x27; not " + o.version;
      return std::nullopt;
    }
  }
  return request;
}

// qr2d encode --rmqr: one symbol.
int RunEncodeRmqr(const EncodeOptions& o, OutputType type, const SymbolStyle& style) {
  std::string problem;
  // The options are settled before input is read, so a wrong one is reported at once instead of
  // after waiting for standard input.
  const std::optional<RmqrEncodeRequest> request = RmqrRequest(o, problem);
  if (!request) return Fail(kExitUsage, problem);
  std::string text;
  if (const auto rc = GatherInput(o, text)) return *rc;
  const TextMode mode = TextModeOfChoice(o.modes.mode);
  RmqrSymbol symbol;
  const RmqrTextResult r = EncodeRmqrText(AsBytes(text), mode, *request, symbol);
  // A text the mode cannot hold is sorted out first, because its words name the mode or the
  // character; the engine's code is looked at only after that.
  if (r.refusal == TextRefusal::Mode) return ModeRefused(mode, text);
  if (r.code == QR_ERR_CAPACITY) return Fail(kExitRefused, RmqrCapacityText(r, *request));
  if (r.code != QR_OK) return Fail(kExitRefused, EngineRefusalText(r.code));
  if (o.verbose) std::fprintf(stderr, "Encoding:  Version %s\n", RmqrSizeName(symbol.sizeIndex).c_str());
  // Width and height are passed separately since an rMQR symbol is not square.
  return WriteSymbol(o, type, style, TerminalSymbol{symbol.modules, symbol.width, symbol.height}, o.output);
}

// The version -v gives with -M: 1..4 or M1..M4; 0 for none, -1 for another.
int MicroVersionOfOption(const std::string& version) {
  if (version.empty()) return 0;
  // A single digit is turned into its value: "3" gives 3. "5" fails this test and goes on to the
  // lookup by name.
  if (version.size() == 1 && version[0] >= '1' && version[0] <= '4') return version[0] - '0';
  const int named = MicroVersionOfName(version);
  // The lookup gives 0 for no such name, but 0 already means no -v here, so it is turned into -1.
  return named != 0 ? named : -1;
}

// The options Micro QR takes as its encoder's request, or a usage error's
// words for one it has not.
std::optional<MicroSymbolInfo> MicroRequest(const EncodeOptions& o, std::string& problem) {
  const auto refuse = [&](const std::string& what) {
    problem = what;
    return std::nullopt;
  };
  // Checked before version and level, so an option Micro QR lacks is named first.
  if (const std::string lacked = LackedOption(o); !lacked.empty()) return refuse("Micro QR has no " + lacked);
  MicroSymbolInfo request;
  request.version = MicroVersionOfOption(o.version);
  if (request.version < 0) return refuse("-v needs a Micro QR version with -M: 1 to 4 (or M1 to M4), not " + o.version);
  // M1 has one level, so -v 1 alone asks for it.
  const bool levelGiven = o.levelOption->count() > 0;
  // Without -l the level follows the version: -v 1 gives L, -v 3 or no -v gives M. With -l the
  // user's letter stands, so -v 1 -l M is refused below rather than changed.
  const char level = levelGiven ? static_cast<char>(std::toupper(static_cast<unsigned char>(o.level[0])))
                                : request.version == kMicroMinVersion ? 'L' : 'M';
  if (level == 'H') return refuse("Micro QR has no level H: give -l L, M or Q");
  request.level = level == 'L' ? MicroLevel::L : level == 'M' ? MicroLevel::M : MicroLevel::Q;
  // M1 is handled apart from the general test below because its words explain that L stands for
  // error detection there.
  if (request.version == kMicroMinVersion && level != 'L')
    return refuse("M1 has error detection only, which -l L asks for: give -l L");
  // Only a given version can clash with the level; without one this test is skipped. For example
  // -v 2 -l q gives "M2 has no level Q: give -l L or M (Q needs M4)".
  if (request.version != 0 && MicroRequestedSymbol(request.version, request.level) < 0)
    return refuse("M" + std::to_string(request.version) + " has no level " + level + ": give -l L or M" +
                  (level == 'Q' ? " (Q needs M4)" : ""));
  // The option allows 0 to 7 for QR Code, so 4 to 7 have to be refused here. Testing for "auto"
  // first keeps the word away from stoi, which would throw.
  if (o.mask != "auto" && std::stoi(o.mask) >= kMicroMaskCount)
    return refuse("Micro QR has masks 0 to 3 only: give --mask auto or 0 to 3, not " + o.mask);
  request.mask = o.mask == "auto" ? kMicroMaskAuto : std::stoi(o.mask);
  return request;
}

// qr2d encode -M: one symbol.
int RunEncodeMicro(const EncodeOptions& o, OutputType type, const SymbolStyle& style) {
  std::string problem;
  const std::optional<MicroSymbolInfo> request = MicroRequest(o, problem);
  // As with rMQR, this return comes before the input is read.
  if (!request) return Fail(kExitUsage, problem);
  std::string text;
  if (const auto rc = GatherInput(o, text)) return *rc;
  const TextMode mode = TextModeOfChoice(o.modes.mode);
  MicroSymbol symbol;
  const MicroTextResult r = EncodeMicroText(AsBytes(text), mode, *request, symbol);
  if (r.refusal == TextRefusal::Mode) return ModeRefused(mode, text);
  if (r.code == QR_ERR_CAPACITY) return Fail(kExitRefused, MicroCapacityText(r, *request));
  if (r.code != QR_OK) return Fail(kExitRefused, EngineRefusalText(r.code));
  if (o.verbose) {
    // The mask is reported only when it was picked automatically; a mask the user gave is no news.
    if (request->mask == kMicroMaskAuto) std::fprintf(stderr, "Encoding:  Mask type is set to %d\n", symbol.info.mask);
    std::fprintf(stderr, "Encoding:  Version M%d\n", symbol.info.version);
  }
  // Micro QR symbols are square, so the one size serves as width and height.
  return WriteSymbol(o, type, style, TerminalSymbol{symbol.modules, symbol.size, symbol.size}, o.output);
}

// Takes its own copy of the options, since type, mode, margin and smallest version are adjusted on
// the way. Options are checked before input is read, and rMQR and Micro QR branch off before the
// QR Code rules for -v and --parts.
int RunEncode(EncodeOptions o) {
  // Has to come before the output type is resolved, or "-t byte" would be refused as an unknown
  // type.
  TakeModeGivenAsType(o);
  std::string problem;
  const std::optional<OutputType> type = ResolveOutputType(o, problem);
  if (!type) return Fail(kExitUsage, problem);
  // Both colours are checked even when the output is text and does not use them.
  const std::optional<Rgba> dark = ParseColour(o.foreground), light = ParseColour(o.background);
  if (!dark) return Fail(kExitUsage, "--foreground needs " + std::string(kColourWords) + ", not " + o.foreground);
  if (!light) return Fail(kExitUsage, "--background needs " + std::string(kColourWords) + ", not " + o.background);
  // The row found also supplies the coding type that Refused needs for its words.
  const ModeChoice* mode = FindMode(o.modes.mode);
  if (mode == nullptr) return Fail(kExitUsage, "--mode needs a mode: " + ModeList() + ", not " + o.modes.mode);
  const bool toStdout = o.output.empty() || o.output == kStdout;
  const bool picture = *type == OutputType::Png || *type == OutputType::Svg || *type == OutputType::Bmp;
  if (o.rmqr && o.micro) return Fail(kExitUsage, "give -M (Micro QR) or --rmqr, not both");
  if (o.rmqr || o.micro) {
    // Asks whether -m was given, so an explicit -m 4 keeps 4 modules while the untouched default
    // becomes 2.
    if (o.marginOption->count() == 0) o.margin = kSmallQuietZoneModules;
    const SymbolStyle style{o.moduleSize, o.margin, *dark, *light};
    return o.rmqr ? RunEncodeRmqr(o, *type, style) : RunEncodeMicro(o, *type, style);
  }
  // From here on the symbol is a QR Code. Names of the other two symbologies are caught before the
  // digit test, so the user hears which option is missing.
  if (!o.version.empty() && RmqrSizeIndexOfName(o.version) >= 0)
    return Fail(kExitUsage, "-v " + o.version + " is an rMQR size: give --rmqr too");
  // Runs without -v too, so it depends on MicroVersionOfName giving 0 for an empty string.
  if (MicroVersionOfName(o.version) != 0)
    return Fail(kExitUsage, "-v " + o.version + " is a Micro QR version: give -M too");
  // The option's check lets words starting with R or M pass, so what is left of them stops here.
  // After this the version is empty or all digits, as the stoi below needs.
  if (!o.version.empty() && !std::all_of(o.version.begin(), o.version.end(), ::isdigit))
    return Fail(kExitUsage, "-v needs a version from 1 to 40 (or with --rmqr an rMQR size such as R13x77, with -M "
                            "a Micro QR version M1 to M4), not " + o.version);
  // Several picture files run together on standard output could not be told apart. Text drawings
  // and --matrix may go there, as a line end is put between symbols.
  if (o.modes.parts != 0 && toStdout && picture && !o.matrix)
    return Fail(kExitUsage, "--parts writes pictures as FILE-1 ... FILE-N: give -o FILE");

  std::string text;
  if (const auto rc = GatherInput(o, text)) return *rc;
  QrSymbolInfo info{};
  info.ecLevel = LevelIndex(o.level);
  info.mask = o.mask == "auto" ? kQrMaskAuto : std::stoi(o.mask);
  // 0 stands for no smallest version asked for.
  o.modes.minVersion = o.version.empty() ? 0 : std::stoi(o.version);
  EncodedSymbols symbols;
  // The refusal's words need the text as the user gave it, so the original bytes are passed on,
  // not a converted form.
  if (const auto refusal = EncodeInModes(info, o.modes, AsBytes(text), EngineRefusalText, symbols))
    return Refused(*refusal, *mode, info, text, o.modes.parts);

  const bool automatic = info.mask == kQrMaskAuto;
  const SymbolStyle style{o.moduleSize, o.margin, *dark, *light};
  const int parts = static_cast<int>(symbols.matrices.size());
  for (int i = 0; i < parts; ++i) {
    const int size = symbols.sizes[static_cast<std::size_t>(i)];
    if (o.verbose) {
      if (automatic) std::fprintf(stderr, "Encoding:  Mask type is set to %d\n", symbols.infos[static_cast<std::size_t>(i)].mask);
      // A QR Code side is 17 + 4 x version modules, so the version follows from the size: 21 gives
      // 1, 25 gives 2 and 177 gives 40.
      std::fprintf(stderr, "Encoding:  Version %d\n", (size - 17) / 4);
      std::fprintf(stderr, "Encoding:  %d x %d modules\n", size, size);
    }
    const TerminalSymbol symbol{symbols.matrices[static_cast<std::size_t>(i)], size, size};
    // Separates symbols that share standard output. With --matrix the digits go there even when -o
    // names a file, so toStdout alone would not do.
    if (i > 0 && (o.matrix || toStdout)) std::fputs("\n", stdout);
    // Parts are numbered from 1 in the file names while the loop counts from 0.
    const int written = WriteSymbol(o, *type, style, symbol, PartPath(o.output, i + 1, parts));
    // Stops at the first part that fails; files written for earlier parts stay where they are.
    if (written != 0) return written;
  }
  return 0;
}

// Every option of qr2d encode, declared here and nowhere else.
void DeclareEncodeOptions(CLI::App& cmd, EncodeOptions& o, UsageWords& words) {
  // The pointer is kept because GatherInput tells an empty TEXT from a missing one by its count.
  o.textOption = cmd.add_option("TEXT", o.text,
                                "the text whose bytes (UTF-8) are encoded; with neither TEXT nor -i, standard "
                                "input is read to its end (at most 1 MiB)");
  o.inputOption = words.Needs(cmd.add_option("-i,--input", o.input, "encode the bytes of FILE (\"-\": standard input)")
                                  ->type_name("FILE"),
                              "a FILE to encode (\"-\": standard input)");
  words.Needs(cmd.add_option("-o,--output", o.output,
                             "write the symbol to FILE (\"-\": standard output); without it the symbol is drawn on "
                             "the terminal")
                  ->type_name("FILE"),
              "a FILE to write (\"-\": standard output)");
  // Has no check of its own on purpose of order: the value may still be a mode name, which
  // TakeModeGivenAsType moves to --mode before ResolveOutputType judges it.
  words.Needs(cmd.add_option("-t,--type", o.type,
                             "output type; by default from -o's ending (.png .svg .bmp .txt); on a terminal ANSIUTF8 "
                             "(black on white whatever its colours), with -o - into a pipe PNG, else UTF8; UTF8 and "
                             "UTF8i are plain text (blocks for the light or for the dark modules, as qrencode's)")
                  ->type_name(OutputTypeNames()),
              "an output type: " + OutputTypeList());
  words.Needs(cmd.add_option("-s,--size,--module-size", o.moduleSize,
                             "pixels per module in PNG and BMP, and in SVG's width and height; default 4")
                  ->check(CLI::Range(1, kPictureMaxModuleSize))
                  ->type_name("1.." + std::to_string(kPictureMaxModuleSize)),
              "a module size of 1 to " + std::to_string(kPictureMaxModuleSize) + " pixels");
  // Lower case letters pass the check, and the code that reads the level raises the first letter
  // itself. The pointer lets MicroRequest see whether -l was given.
  o.levelOption = words.Needs(cmd.add_option("-l,--level", o.level,
                                             "error correction level, default M (with -M -v 1: L, M1's error "
                                             "detection only)")
                                  ->check(CLI::IsMember({"L", "M", "Q", "H"}, CLI::ignore_case))
                                  ->type_name("L|M|Q|H"),
                              "a level: L, M, Q or H");
  o.marginOption = words.Needs(cmd.add_option("-m,--margin", o.margin,
                                              "quiet zone around the symbol in modules, in every output type; "
                                              "default 4, as ISO/IEC 18004 asks (Micro QR and rMQR: 2)")
                                   ->check(CLI::Range(0, kPictureMaxMargin))
                                   ->type_name("0.." + std::to_string(kPictureMaxMargin)),
                               "a margin of 0 to " + std::to_string(kPictureMaxMargin) + " modules");
  // A number 1..40, or a word for an rMQR size or a Micro QR version that
  // RunEncode names in full.
  const CLI::Validator version(
      [](std::string& v) {
        // An empty string tells the parser that the value is accepted. Words starting with R or M
        // in either case pass unexamined, because which names are valid depends on --rmqr and -M,
        // which may come later on the command line.
        if (!v.empty() && std::strchr("RrMm", v[0]) != nullptr) return std::string();
        // Two digits at most keeps stoi from overflowing or throwing. "07" passes as 7, while "0"
        // and "41" fail the range test that follows.
        const bool number = !v.empty() && v.size() <= 2 && std::all_of(v.begin(), v.end(), ::isdigit);
        return number && std::stoi(v) >= kQrMinVersion && std::stoi(v) <= kQrMaxVersion ? std::string()
                                                                                         : std::string("range");
      },
      "VERSION");
  words.Needs(cmd.add_option("-v,--symversion", o.version,
                             "the smallest version to use; larger when the data needs it; with -M the version to "
                             "write, 1..4 or M1..M4; with --rmqr the size to write, R7x43 .. R17x139 (by default "
                             "the smallest that holds the data)")
                  ->check(version)
                  ->type_name("1..40|M1..M4|RHxW"),
              "a version from 1 to 40");
  cmd.add_flag("-M,--micro", o.micro,
               "write a Micro QR symbol (M1-M4): levels L, M and Q as the version has them (M1 error detection "
               "only, asked for by -l L), masks 0 to 3, no structured append or ECI; the shortest mix of numeric, "
               "alphanumeric, byte and Kanji segments");
  cmd.add_flag("--rmqr", o.rmqr,
               "write a rectangular Micro QR (rMQR, ISO/IEC 23941) symbol: levels M and H, one mask, no structured "
               "append or ECI; the shortest mix of numeric, alphanumeric, Kanji and byte segments");
  std::vector<std::string> shapeNames;
  // Taken from the table, so a new row is accepted by the check without a change here.
  for (const ShapeChoice& c : kShapes) shapeNames.push_back(c.name);
  words.Needs(cmd.add_option("--rmqr-shape", o.shape,
                             "the rMQR size chosen without -v: the smallest area (default), the lowest (fewest rows) "
                             "or the narrowest (fewest columns) that holds the data")
                  ->check(CLI::IsMember(shapeNames))
                  ->type_name("area|low|narrow"),
              "an rMQR shape: " + NameList(kShapes));
  // Leaves only "auto" or one digit, which the later stoi calls rely on. The narrower range of
  // Micro QR and the single mask of rMQR are enforced when their requests are built.
  words.Needs(cmd.add_option("--mask", o.mask, "data mask, default auto (Micro QR: 0..3)")
                  ->check(CLI::IsMember({"auto", "0", "1", "2", "3", "4", "5", "6", "7"}))
                  ->type_name("auto|0..7"),
              "a mask: auto or 0 to 7");
  // The accepted names come from kModes, so RunEncode's FindMode knows each name this check lets
  // through.
  std::vector<std::string> modeNames;
  for (const ModeChoice& m : kModes) modeNames.push_back(m.name);
  CLI::Option* mode =
      cmd.add_option("--mode", o.modes.mode,
                     "data modes, default auto: the shortest mix of numeric, alphanumeric, byte, Kanji and Chinese "
                     "segments; or one mode for the whole text (chinese: as GB 2312, kanji: as Shift JIS)")
          ->check(CLI::IsMember(modeNames))
          ->type_name(ModeNames());
  words.Needs(mode, "a mode: " + ModeList());
  // The short flags write the same field as --mode, so each excludes it; otherwise the two could
  // contradict each other.
  cmd.add_flag_callback("-8,--8bit", [&o] { o.modes.mode = "byte"; }, "byte mode: --mode byte")->excludes(mode);
  cmd.add_flag_callback("-k,--kanji", [&o] { o.modes.mode = "kanji"; }, "Kanji mode: --mode kanji")->excludes(mode);
  // Only an empty name is refused at this point, because an empty field later means that no --eci
  // was given.
  words.Needs(
      cmd.add_option("--eci", o.modes.eci,
                     "write an ECI designator and the text in that character set (utf-8, iso-8859-1..16, shift_jis, "
                     "windows-1250..1256, utf-16be, us-ascii, big5, gb18030, euc-kr, or a number)")
          ->check(CLI::Validator([](std::string& name) { return name.empty() ? std::string("empty") : std::string(); },
                                 "CHARSET"))
          ->type_name("CHARSET"),
      "a character set: a name such as utf-8, iso-8859-1 or shift_jis, or a number");
  // Structured append numbers at most 16 symbols, and one part would be no split. The field's 0
  // for "not given" lies outside the range, so the two cannot be confused.
  words.Needs(cmd.add_option("--parts", o.modes.parts,
                             "split the text over N symbols by structured append, written as FILE-1 ... FILE-N (with "
                             "-o FILE), or drawn one after another")
                  ->check(CLI::Range(2, 16))
                  ->type_name("2..16"),
              "a number of symbols from 2 to 16");
  // The digits are checked by ParseColour in RunEncode, not by the parser, so the error can quote
  // the value.
  words.Needs(cmd.add_option("--foreground", o.foreground, "colour of the dark modules in pictures, default 000000")
                  ->type_name("RRGGBB[AA]"),
              kColourWords);
  words.Needs(cmd.add_option("--background", o.background, "colour of the light modules in pictures, default FFFFFF")
                  ->type_name("RRGGBB[AA]"),
              kColourWords);
  cmd.add_flag("--matrix", o.matrix, "print the module matrix instead: N lines of N '0'/'1' digits");
  cmd.add_flag("--verbose", o.verbose, "print the encoder's log lines on standard error");
}

}  // namespace

void AddEncodeCommand(CLI::App& app, UsageWords& words) {
  // The options are shared because parsing and the callback happen after this function has
  // returned. The callback's copy of the pointer keeps alive the object that the declared options
  // refer to.
  auto o = std::make_shared<EncodeOptions>();
  CLI::App* cmd = app.add_subcommand("encode", "encode bytes as a QR Code symbol");
  DeclareEncodeOptions(*cmd, *o, words);
  cmd->callback([o] {
    const int rc = RunEncode(*o);
    // A callback returns nothing, so a failure leaves through exit with its status; on success
    // control goes back to the parser.
    if (rc != 0) {
      // Pushes out what was already printed, such as earlier parts, before the process ends.
      std::fflush(stdout);
      std::exit(rc);
    }
  });
}
