// SPDX-License-Identifier: Apache-2.0
// qr2d: reading and writing QR Code symbols (ISO/IEC 18004, with the
// GB/T 18284 Chinese-character mode), and writing Micro QR (ISO/IEC 18004)
// and rMQR (ISO/IEC 23941).
//
//   qr2d::Decoder decoder;  // one per thread; it keeps its work buffers
//   const qr2d::ImageView view(pixels, bytes, width, height, qr2d::PixelFormat::RGB24);
//   if (auto symbols = decoder.decode(view)) {
//     for (const qr2d::Symbol& s : *symbols) std::puts(s.text.c_str());
//   } else {
//     std::puts(qr2d::message(symbols.error()));
//   }
//
//   auto matrix = qr2d::encode("Hello", {.level = qr2d::Level::Q});
//   if (matrix) auto png = matrix->toPng({.moduleSize = 8, .dark = {0, 0, 128}});
//   auto label = qr2d::encode("4901234", {.symbology = qr2d::Symbology::RMQRCode, .version = "R7x59"});
//   auto tiny = qr2d::encode("4901234", {.symbology = qr2d::Symbology::MicroQRCode, .version = "M2"});
//
// Nothing here throws: every failure, running out of memory included, comes
// back as an Error value.
#pragma once

#if __cplusplus < 202002L
#error "qr2d.h needs C++20 or later (-std=c++20)"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(_WIN32)
#define QR2D_API
#else
#define QR2D_API __attribute__((visibility("default")))
#endif

namespace qr2d {

// ---- errors ---------------------------------------------------------------

enum class Error {
  Ok = 0,
  // The picture handed in.
  NoPixels,        // a null pointer
  BadSize,         // width or height below 1, or a picture too large to read
  BadFormat,       // a pixel format or row order outside the enum; YUYV of odd width
  BadStride,       // a row stride shorter than one row of pixels
  BufferTooSmall,  // the buffer ends before the last row does
  // Reading: no symbol was read, for the reason the first attempt gave.
  NotFound,        // no three finder patterns, or no alignment pattern where one belongs
  TooManyErrors,   // a symbol was found but error correction could not verify it
  FormatInfo,      // its format information could not be read
  VersionInfo,     // its version information could not be read
  CodedData,       // its data bits break the rules of their mode
  Unsupported,     // it uses a mode or feature this library does not read or write
  // Writing.
  TooMuchData,     // no symbol of the chosen level holds the data
  BadCharacter,    // a character outside the chosen mode's set
  BadOption,       // an option outside its range (mask, version, ECI, parts, module size, margin, mode)
  // Either way.
  OutOfMemory,
  Internal,        // any other failure of the engine underneath
  // Writing, added later: last, so that the values above keep their numbers.
  NotInCharset,    // a character the ECI's character set has no form for
};

// A short English sentence for the error; never null.
QR2D_API const char* message(Error error);

// A value or the Error that kept it from being made.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit, so functions can return a T
  Result(Error error) : error_(error == Error::Ok ? Error::Internal : error) {}  // NOLINT

  bool ok() const { return error_ == Error::Ok; }
  explicit operator bool() const { return ok(); }
  Error error() const { return error_; }
  const char* message() const { return qr2d::message(error_); }

  // Only when ok(): the value.
  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Error error_ = Error::Ok;
};

// ---- pictures -------------------------------------------------------------

enum class PixelFormat {
  Grey8,   // one byte a pixel
  RGB24,   // red, green, blue
  BGR24,   // blue, green, red (a Windows bitmap's order)
  RGBA32,  // red, green, blue, alpha; a transparent pixel counts as white
  BGRA32,  // blue, green, red, alpha
  YUYV,    // 4:2:2, Y0 U Y1 V for two pixels (a camera's); read by its Y, as grey
};

enum class RowOrder {
  TopDown,   // the first row in memory is the top of the picture
  BottomUp,  // the first row in memory is the bottom (a Windows bitmap)
};

// Bytes a pixel takes (2 for YUYV, whose pixels come in pairs); 0 for a value
// outside the enum.
QR2D_API std::size_t bytesPerPixel(PixelFormat format);

// Pixels the caller owns; the view copies nothing and must not outlive them.
struct ImageView {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;    // bytes readable at data
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // bytes from the start of one row to the next; 0 for width * bytesPerPixel
  PixelFormat format = PixelFormat::Grey8;
  RowOrder rowOrder = RowOrder::TopDown;

  ImageView() = default;
  ImageView(const void* pixels, std::size_t bytes, int columns, int rows, PixelFormat pixelFormat,
            std::size_t rowBytes = 0, RowOrder order = RowOrder::TopDown)
      : data(static_cast<const std::uint8_t*>(pixels)), size(bytes), width(columns), height(rows),
        stride(rowBytes), format(pixelFormat), rowOrder(order) {}

  // The stride in effect: stride, or the tight one when it is 0.
  std::size_t rowStride() const { return stride != 0 ? stride : static_cast<std::size_t>(width) * bytesPerPixel(format); }
};

// Error::Ok when the view can be read: pixels present, sizes positive, the
// stride holding a row, the buffer holding every row.
QR2D_API Error validate(const ImageView& view);

// ---- decoded symbols ------------------------------------------------------

enum class Level { L, M, Q, H };  // error correction: about 7, 15, 25, 30 % of the codewords

// The character of a level: 'L', 'M', 'Q' or 'H'.
QR2D_API char levelName(Level level);

enum class Mode {
  Numeric = 1,
  Alphanumeric = 2,
  Byte = 4,
  Kanji = 8,   // Shift JIS double-byte characters
  Hanzi = 13,  // GB 2312 double-byte characters (GB/T 18284)
};

// "numeric", "alphanumeric", "byte", "kanji", "hanzi".
QR2D_API const char* modeName(Mode mode);

// The value of Segment::eci when no ECI designator is in force.
inline constexpr int kNoEci = -1;

struct Segment {
  Mode mode = Mode::Byte;
  int count = 0;                    // characters, as the segment's count field says
  std::vector<std::uint8_t> bytes;  // its characters as stored: a Hanzi or Kanji character is its two bytes
  int eci = kNoEci;                 // the ECI designator in force for the segment
};

// Where a symbol stands in a structured-append series.
struct StructuredAppend {
  int index = -1;   // 0-based position; -1 when the symbol is not part of a series
  int count = 0;    // symbols in the series; 0 when not part of one
  int parity = -1;  // the series' parity byte; -1 when not part of one
  bool present() const { return count > 0; }
};

// Whether the data carries FNC1 (GS1 or an industry's application).
enum class Fnc1 { None, First, Second };

// The kinds of symbol of the QR family, read and written.
enum class Symbology {
  QRCode,       // ISO/IEC 18004, versions 1..40
  MicroQRCode,  // Micro QR (ISO/IEC 18004), M1 .. M4, levels L, M and Q as each version has them
  RMQRCode,     // rectangular Micro QR (ISO/IEC 23941), R7x43 .. R17x139, levels M and H
};

// "QRCode", "MicroQRCode", "rMQRCode".
QR2D_API const char* symbologyName(Symbology symbology);

// A version as its symbology names it: "7", "M3", "R13x77" (rMQR's number
// 1..32 in size order); empty for a number the symbology lacks.
QR2D_API std::string versionName(Symbology symbology, int version);

struct Point {
  double x = 0;
  double y = 0;
};

// What a symbol's text holds when it follows a format phones agree on.
enum class ContentType { Text, Url, Wifi, Contact, Geo, Tel, Email, Sms, Event };

// "text", "url", "wifi", "contact", "geo", "tel", "email", "sms", "event".
QR2D_API const char* contentTypeName(ContentType type);

// Only the member of the type is filled; a text that breaks its format's
// rules is Text. Every text is UTF-8.
struct Content {
  ContentType type = ContentType::Text;
  std::string url;  // Url: scheme://..., or http:// before a bare "www." host
  struct Wifi {     // WIFI:T:WPA;S:name;P:secret;H:true;;
    std::string ssid;
    std::string password;
    std::string security;  // as written: "WPA", "WEP", "nopass", "WPA2-EAP" ...
    bool hidden = false;
  } wifi;
  struct Contact {  // MECARD, vCard 2.1 to 4.0
    std::string name;
    std::vector<std::string> phones;
    std::vector<std::string> emails;
    std::vector<std::string> addresses;  // each one's parts joined by ", "
    std::string organisation;
    std::vector<std::string> urls;
  } contact;
  struct Geo {  // geo:lat,lon[,alt][?q=place]
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
    std::string query;
  } geo;
  std::string tel;  // Tel: the number of tel:, parameters included
  struct Email {    // mailto:, MATMSG:
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    std::string subject;
    std::string body;
  } email;
  struct Sms {  // sms:, SMSTO:
    std::string number;
    std::string body;
  } sms;
  struct Event {  // BEGIN:VEVENT, alone or in a VCALENDAR
    std::string summary;
    std::string start;  // ISO 8601 (2024-03-15T09:30:00Z) when iCalendar's form, else as written
    std::string end;
    std::string location;
    std::string description;
  } event;
};

struct Symbol {
  std::vector<std::uint8_t> bytes;  // the data, every segment's characters as stored
  std::string text;                 // the data as UTF-8 (byte segments: UTF-8, else GB 18030, else Latin-1)
  std::vector<Segment> segments;
  Symbology symbology = Symbology::QRCode;
  int version = 0;                  // QR Code 1..40, Micro QR 1..4, rMQR 1..32 in size order
  std::string versionName;          // "7", "M3", "R13x77"
  Level level = Level::L;           // M1, which only detects errors, says L
  int mask = 0;                     // 0..7
  int correctedCodewords = 0;       // codewords that error correction changed
  // Top-left, top-right, bottom-right, bottom-left of the symbol, in picture
  // pixels with y down as the picture is displayed (whatever its row order).
  std::array<Point, 4> corners{};
  bool mirrored = false;            // read from a mirror image of the symbol
  StructuredAppend structuredAppend;
  Fnc1 fnc1 = Fnc1::None;
  int applicationIndicator = -1;    // with Fnc1::Second, as in the symbol: 0-99, or a letter's code + 100; else -1
  std::string symbologyIdentifier;  // "]Q1" .. "]Q6", by ECI and FNC1 as ISO/IEC 15424 gives them
  Content content;                  // what the text holds, beside it
};

struct DecodeOptions {
  // Beyond the first pass: grids laid over the grey, locally thresholded and
  // inverted picture, for every symbol. Off, one symbol at most, found by the
  // first pass and from the finders its own scan found (faster on clean
  // pictures).
  bool tryHarder = true;
  // The search stops once it has read this many (1 costs what reading one
  // symbol costs).
  std::size_t maxSymbols = SIZE_MAX;
};

// Owns the work buffers of decoding; they grow to the largest picture seen
// and are reused. A Decoder is used by one thread at a time; threads that
// decode at once each take their own.
class QR2D_API Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Every symbol read, each once, each verified by error correction. When
  // none is read the result is an Error (NotFound, TooManyErrors, ...),
  // never an empty list.
  Result<std::vector<Symbol>> decode(const ImageView& view, const DecodeOptions& options = {});

 private:
  struct Workspace;
  std::unique_ptr<Workspace> workspace_;
};

// ---- encoding -------------------------------------------------------------


// Which rMQR size the automatic choice takes among those that hold the data.
enum class RmqrShape {
  SmallestArea,  // the fewest modules; the lower symbol among equals
  Lowest,        // the fewest rows, then the fewest columns
  Narrowest,     // the fewest columns, then the fewest rows
};

// An ECI designator to write before the data, the text converted to its
// character set: by assignment number (0..999999; 26 is UTF-8) or by the
// name of a character set ("utf-8", "iso-8859-1" .. "iso-8859-16",
// "shift_jis", "windows-1250" .. "windows-1256", "utf-16be", "us-ascii",
// "big5", "gb18030", "euc-kr", any letter case, or the number as digits).
struct Eci {
  int number = kNoEci;  // kNoEci: given by name, or none
  std::string name;     // empty: given by number, or none

  // Implicit, so that .eci = 26 and .eci = "utf-8" read as they mean.
  Eci() = default;
  Eci(int assignment) : number(assignment) {}                      // NOLINT
  Eci(const char* charset) : name(charset != nullptr ? charset : "") {}  // NOLINT
  Eci(std::string charset) : name(std::move(charset)) {}          // NOLINT
  Eci(std::string_view charset) : name(charset) {}                 // NOLINT
  bool present() const { return number != kNoEci || !name.empty(); }
};

struct EncodeOptions {
  // rMQR: M or H. Micro QR: L, M or Q, as the version has them (M2, M3: L and
  // M; M4: L, M and Q); M1 has error detection only, which level L asks for:
  // L at M1, or with no version the smallest of M1 (detection only) and M2-M4 at L.
  Level level = Level::M;
  // Every character in this mode. Empty: the shortest mix of numeric,
  // alphanumeric, byte, Kanji and Hanzi segments (what `qr2d encode` writes;
  // Kanji or Hanzi only where they make the symbol smaller). Kanji and Hanzi
  // take text as UTF-8, and bytes as Shift JIS and GB 2312. rMQR writes one
  // segment, by default in the most compact of numeric, alphanumeric, Kanji
  // and byte mode that holds the whole text; it has no Hanzi mode. Micro QR
  // writes the shortest mix of its numeric, alphanumeric, byte and Kanji
  // segments (M1 numeric only, M2 adds alphanumeric); no Hanzi either.
  std::optional<Mode> mode{};
  // 0..7, or -1 for the mask with the lowest penalty (Micro QR: 0..3, or -1
  // for its highest-scoring); rMQR has one mask: -1 only.
  int mask = -1;
  int minVersion = 1;  // the smallest version to use, 1..40; larger when the data needs it; rMQR, Micro QR: 1 only
  Eci eci{};           // none by default; with one, the automatic mix keeps to numeric, alphanumeric and byte; not rMQR or Micro QR
  // Added later, with defaults that keep every earlier use a QR Code one.
  Symbology symbology = Symbology::QRCode;
  // rMQR: the size to write, "R13x77" (any letter case); empty for the size
  // rmqrShape prefers among those that hold the data. Micro QR: "M1" .. "M4"
  // (either case), empty for the smallest that holds the data. QR Code: empty only.
  std::string version{};
  RmqrShape rmqrShape = RmqrShape::SmallestArea;
};

// How Matrix::toText draws.
enum class TextStyle {
  Digits,  // one line of '0' and '1' per module row (1 dark), no margin: what `qr2d decode --matrix` reads
  Blocks,  // Unicode half blocks, two module rows a line, dark modules drawn as ink
};

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint8_t a = 255;  // 0 transparent .. 255 opaque; BMP takes opaque colours only
  bool operator==(const Colour&) const = default;
};

// A margin of the symbology's own quiet zone: 4 modules for QR Code
// (ISO/IEC 18004), 2 for Micro QR (ISO/IEC 18004) and rMQR (ISO/IEC 23941).
inline constexpr int kQuietZone = std::numeric_limits<int>::min();

// How Matrix::toPng, toBmp and toSvg draw, with the ranges `qr2d encode` takes.
struct PictureOptions {
  int moduleSize = 4;       // pixels a module, 1..100 (SVG: its width and height)
  int margin = kQuietZone;  // light modules on every side, 0..100, or the symbology's quiet zone
  Colour dark{0, 0, 0};
  Colour light{255, 255, 255};
};

class QR2D_API Matrix {
 public:
  Matrix() = default;

  Symbology symbology() const { return symbology_; }
  // Modules a side of a square symbol (QR Code: 21..177, Micro QR: 11..17); 0 for an rMQR
  // symbol, whose sides differ: use width() and height().
  int size() const { return width_ == height_ ? width_ : 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // QR Code: 1..40; Micro QR: 1..4 (M1..M4); rMQR: 1..32, R7x43 to R17x139
  // in the order of versionName() (zint's --vers numbers).
  int version() const { return version_; }
  // "7" for QR Code version 7, "M3" for Micro QR M3, "R13x77" for that rMQR size.
  std::string versionName() const;
  Level level() const { return level_; }  // Micro QR M1 (error detection only): L
  int mask() const { return mask_; }  // Micro QR: 0..3; rMQR: 0, its one mask
  // Where the symbol stands in a series of encodeStructuredAppend; not
  // present() for a symbol of encode.
  StructuredAppend structuredAppend() const { return structuredAppend_; }
  // Module (x, y), y = 0 the top row; false outside the matrix.
  bool dark(int x, int y) const;
  // width() * height() bytes, row after row from the top, 1 dark and 0 light.
  std::span<const std::uint8_t> modules() const { return modules_; }

  // Pictures of the modules. BadOption for a module size or margin out of
  // range, a picture of more than 40 megapixels (PNG, BMP), or a BMP of
  // colours that are not opaque.
  Result<std::vector<std::uint8_t>> toPng(const PictureOptions& options) const;
  Result<std::vector<std::uint8_t>> toBmp(const PictureOptions& options) const;
  Result<std::string> toSvg(const PictureOptions& options) const;
  // Black on white: moduleSize 1..100 pixels, margin 0..100 modules (or kQuietZone).
  Result<std::vector<std::uint8_t>> toPng(int moduleSize = 4, int margin = kQuietZone) const;
  Result<std::vector<std::uint8_t>> toBmp(int moduleSize = 4, int margin = kQuietZone) const;
  Result<std::string> toSvg(int margin = kQuietZone) const;
  // margin: light modules around Blocks (kQuietZone: the symbology's); Digits has none.
  std::string toText(TextStyle style = TextStyle::Digits, int margin = kQuietZone) const;

 private:
  friend struct MatrixAccess;
  int MarginOf(int margin) const;
  std::vector<std::uint8_t> modules_;
  int width_ = 0;
  int height_ = 0;
  Symbology symbology_ = Symbology::QRCode;
  int version_ = 0;
  Level level_ = Level::L;
  int mask_ = 0;
  StructuredAppend structuredAppend_;
};

// The smallest symbol that holds the data at the level, from
// options.minVersion on. Text is taken as UTF-8 (text that is not UTF-8 goes
// in byte mode as it is). Errors: TooMuchData; BadCharacter (a character the
// forced mode cannot hold); NotInCharset (one the ECI's character set
// cannot); BadOption (level, mode, mask, minVersion or an ECI out of range,
// or an ECI name not known). rMQR: the size options.version names (TooMuchData
// when it is too small) or the one rmqrShape prefers; BadOption also for a
// version that names no size, levels L and Q, Hanzi, a mask, a minVersion or
// an ECI. Micro QR: the version options.version names (TooMuchData when it is
// too small) or the smallest; BadOption also for a version that names none,
// level H, a level the version has not (M at M1, Q below M4), a mask above
// 3, Hanzi, a minVersion or an ECI.
QR2D_API Result<Matrix> encode(std::string_view text, const EncodeOptions& options = {});
QR2D_API Result<Matrix> encode(std::span<const std::uint8_t> bytes, const EncodeOptions& options = {});

// The data split over `parts` (2..16) symbols by structured append, in
// order, each the smallest that holds its share, all carrying the parity of
// the whole message. BadOption also for parts out of range or fewer
// characters than parts, and for rMQR and Micro QR, which have no structured append;
// otherwise the errors of encode.
QR2D_API Result<std::vector<Matrix>> encodeStructuredAppend(std::string_view text, int parts,
                                                            const EncodeOptions& options = {});
QR2D_API Result<std::vector<Matrix>> encodeStructuredAppend(std::span<const std::uint8_t> bytes, int parts,
                                                            const EncodeOptions& options = {});

}  // namespace qr2d
