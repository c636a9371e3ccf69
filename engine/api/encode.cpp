// SPDX-License-Identifier: Apache-2.0
// encode: data to symbols through the shortest-segmentation encoder, the
// one `qr2d encode` and the dialog's automatic coding type use; rMQR and
// Micro QR through their own text encoders.
#include <new>
#include <optional>
#include <string>

#include "engine/api/errors.h"
#include "engine/api/matrix_access.h"
#include "engine/encoder.h"
#include "engine/rmqr_size_name.h"
#include "text/charset.h"
#include "text/eci_charsets.h"
#include "text/micro_text.h"
#include "text/rmqr_text.h"
#include "text/text_encoding.h"

using namespace qr2d::engine;

namespace qr2d {

namespace {

// Turns text or bytes into finished symbol matrices. The public functions run inside Guarded and
// hand their input on as UTF-8, double-byte input having been converted by EncodeBytes; EncodeUtf8
// then chooses the path by symbology. Each path checks the options and translates them into its
// encoder's request before any encoding, maps a refusal or engine code to a public Error, and
// moves the modules into Matrix objects. A parts value of 0 stands for one plain symbol all the
// way down, which is why the structured append functions refuse it at the door.
constexpr std::int64_t kLargestEci = 999999;
constexpr int kMinParts = 2;
constexpr int kMaxParts = 16;

// An unset mode means Auto. A value cast from outside the enum matches no case and falls out of
// the switch as nullopt, which the callers turn into BadOption.
std::optional<TextMode> TextModeOf(const std::optional<Mode>& mode) {
  if (!mode) return TextMode::Auto;
  switch (*mode) {
    case Mode::Numeric: return TextMode::Numeric;
    case Mode::Alphanumeric: return TextMode::Alphanumeric;
    case Mode::Byte: return TextMode::Byte;
    case Mode::Kanji: return TextMode::Kanji;
    case Mode::Hanzi: return TextMode::Chinese;
  }
  return std::nullopt;
}

// The number wins: the name is looked up only when the number is kNoEci. Both ways end under the
// same ceiling, so 999999 passes and 1000000 gives nullopt, which Translate reports as BadOption.
std::optional<std::uint32_t> EciOf(const Eci& eci) {
  if (eci.number != kNoEci) {
    if (eci.number < 0 || eci.number > kLargestEci) return std::nullopt;
    return static_cast<std::uint32_t>(eci.number);
  }
  const std::optional<std::uint32_t> named = EciForName(eci.name);
  if (!named || *named > kLargestEci) return std::nullopt;
  return named;
}

// The options as the text layer takes them; BadOption for one out of range.
Error Translate(const EncodeOptions& options, int parts, QrSymbolInfo& info, TextEncoding& how) {
  // Checked as an int because an enum can carry a cast value outside its names. The same int goes
  // to the engine as ecLevel, so the order of Level's values matters here.
  const int level = static_cast<int>(options.level);
  if (level < 0 || level > 3 || options.mask < -1 || options.mask > 7) return Error::BadOption;
  if (options.minVersion < kQrMinVersion || options.minVersion > kQrMaxVersion) return Error::BadOption;
  // 0 passes as the plain single symbol, 1 is refused, and 2 to 16 pass as a structured append
  // set.
  if (parts != 0 && (parts < kMinParts || parts > kMaxParts)) return Error::BadOption;
  const std::optional<TextMode> mode = TextModeOf(options.mode);
  if (!mode) return Error::BadOption;
  how.mode = *mode;
  how.minVersion = options.minVersion;
  how.parts = parts;
  // how.eci stays unset when no ECI was asked for. One that was asked for but can't be resolved is
  // an error, so the caller never gets a symbol that silently lacks it.
  if (options.eci.present()) {
    how.eci = EciOf(options.eci);
    if (!how.eci) return Error::BadOption;
  }
  info.ecLevel = level;
  // The range check above leaves -1 as the one negative value, the public mark for an automatic
  // mask.
  info.mask = options.mask < 0 ? kQrMaskAuto : options.mask;
  return Error::Ok;
}

// The text layer's own refusals each map to a public error; Engine leaves the switch so that the
// result code decides. QR_ERR_UNDEFINED is picked out before FromEngine, which has no line for it
// and would report Internal for what is the caller's option.
Error FromRefusal(const TextEncodingResult& r) {
  switch (r.refusal) {
    case TextRefusal::None: return Error::Ok;
    case TextRefusal::Charset: return Error::NotInCharset;
    case TextRefusal::Mode: return Error::BadCharacter;
    case TextRefusal::TooShort: return Error::BadOption;
    case TextRefusal::Engine: break;
  }
  return r.code == QR_ERR_UNDEFINED ? Error::BadOption : FromEngine(r.code);
}

// Maps the public enum to the engine's enum of the same name, hence the engine:: prefixes. A value
// outside the enum gives nullopt, and TranslateRmqr refuses it.
std::optional<engine::RmqrShape> ShapeOf(RmqrShape shape) {
  switch (shape) {
    case RmqrShape::SmallestArea: return engine::RmqrShape::kSmallestArea;
    case RmqrShape::Lowest: return engine::RmqrShape::kLowest;
    case RmqrShape::Narrowest: return engine::RmqrShape::kNarrowest;
  }
  return std::nullopt;
}

// Whether the options ask for what only QR Code has (a minimum version, an
// ECI, Hanzi), or for a mode outside the enum; otherwise the mode.
std::optional<TextMode> SmallSymbolMode(const EncodeOptions& options) {
  // A minimum version equal to kQrMinVersion counts as not asked for, since it can't be told from
  // one set on purpose.
  if (options.minVersion != kQrMinVersion || options.eci.present()) return std::nullopt;
  const std::optional<TextMode> mode = TextModeOf(options.mode);
  if (!mode || *mode == TextMode::Chinese) return std::nullopt;
  return mode;
}

// The options rMQR takes as its encoder's request; BadOption for the rest.
Error TranslateRmqr(const EncodeOptions& options, RmqrEncodeRequest& request, TextMode& mode) {
  if (options.level != Level::M && options.level != Level::H) return Error::BadOption;
  // Even mask 0 is refused here: only -1, which leaves the mask open, is taken.
  if (options.mask != -1) return Error::BadOption;
  const std::optional<engine::RmqrShape> shape = ShapeOf(options.rmqrShape);
  const std::optional<TextMode> textMode = SmallSymbolMode(options);
  if (!shape || !textMode) return Error::BadOption;
  request.level = options.level == Level::M ? kRmqrLevelM : kRmqrLevelH;
  request.shape = *shape;
  request.sizeIndex = options.version.empty() ? -1 : RmqrSizeIndexOfName(options.version);
  // A name that is not found must stop here. Its negative index would otherwise look like the -1
  // of an empty version and be encoded as if no size had been asked for.
  if (!options.version.empty() && request.sizeIndex < 0) return Error::BadOption;
  mode = *textMode;
  return Error::Ok;
}

// Gives a vector of exactly one matrix on success, so that EncodeUtf8 can return it as it is. The
// matrix's version comes from the symbol's size index and not the request's, which is -1 when no
// version was named and would make version 0.
Result<std::vector<Matrix>> EncodeRmqr(std::span<const std::uint8_t> text, int parts, const EncodeOptions& options) {
  if (parts != 0) return Error::BadOption;  // rMQR has no structured append
  RmqrEncodeRequest request;
  TextMode mode = TextMode::Auto;
  if (const Error e = TranslateRmqr(options, request, mode); e != Error::Ok) return e;
  RmqrSymbol symbol;
  const RmqrTextResult r = EncodeRmqrText(text, mode, request, symbol);
  if (r.refusal == TextRefusal::Mode) return Error::BadCharacter;
  if (r.code != QR_OK) return r.code == QR_ERR_UNDEFINED ? Error::BadOption : FromEngine(r.code);
  std::vector<Matrix> matrices;
  matrices.push_back(MatrixAccess::MakeOf(Symbology::RMQRCode, std::move(symbol.modules), symbol.width,
                                          symbol.height, symbol.sizeIndex + 1, options.level));
  return matrices;
}

// The options Micro QR takes as its encoder's request; BadOption for the rest.
Error TranslateMicro(const EncodeOptions& options, MicroSymbolInfo& request, TextMode& mode) {
  // Micro QR has no level H, so a cast to MicroLevel further down is reached only with L, M or Q.
  if (options.level != Level::L && options.level != Level::M && options.level != Level::Q) return Error::BadOption;
  if (options.mask < -1 || options.mask >= kMicroMaskCount) return Error::BadOption;
  const std::optional<TextMode> textMode = SmallSymbolMode(options);
  if (!textMode) return Error::BadOption;
  request.version = options.version.empty() ? 0 : MicroVersionOfName(options.version);
  // 0 has two meanings, no version asked for and name not found; testing the string as well keeps
  // an unknown name from being taken as a free choice.
  if (!options.version.empty() && request.version == 0) return Error::BadOption;
  // The cast rests on MicroLevel holding L, M and Q in Level's order, one value higher. Reordering
  // either enum would choose a wrong level without any error.
  request.level = static_cast<MicroLevel>(static_cast<int>(options.level) + 1);  // L, M, Q
  request.mask = options.mask < 0 ? kMicroMaskAuto : options.mask;
  mode = *textMode;
  return Error::Ok;
}

// Follows the same steps as EncodeRmqr. The version and mask it reports are read from the symbol
// after encoding, because the request may hold 0 and kMicroMaskAuto there.
Result<std::vector<Matrix>> EncodeMicro(std::span<const std::uint8_t> text, int parts, const EncodeOptions& options) {
  if (parts != 0) return Error::BadOption;  // Micro QR has no structured append
  MicroSymbolInfo request;
  TextMode mode = TextMode::Auto;
  if (const Error e = TranslateMicro(options, request, mode); e != Error::Ok) return e;
  MicroSymbol symbol;
  const MicroTextResult r = EncodeMicroText(text, mode, request, symbol);
  if (r.refusal == TextRefusal::Mode) return Error::BadCharacter;
  if (r.code != QR_OK) return r.code == QR_ERR_UNDEFINED ? Error::BadOption : FromEngine(r.code);
  std::vector<Matrix> matrices;
  // M1's detection-only level is reported as L, the level that asks for it.
  matrices.push_back(MatrixAccess::MakeOf(Symbology::MicroQRCode, std::move(symbol.modules), symbol.size,
                                          symbol.size, symbol.info.version, options.level, symbol.info.mask));
  return matrices;
}

// The small symbologies leave through the switch with the options untouched, each checking them by
// its own rules; only QR Code goes on below it. The default also catches values outside the enum.
Result<std::vector<Matrix>> EncodeUtf8(std::span<const std::uint8_t> text, int parts, const EncodeOptions& options) {
  switch (options.symbology) {
    case Symbology::QRCode: break;
    case Symbology::RMQRCode: return EncodeRmqr(text, parts, options);
    case Symbology::MicroQRCode: return EncodeMicro(text, parts, options);
    default: return Error::BadOption;
  }
  if (!options.version.empty()) return Error::BadOption;  // QR Code's is minVersion
  QrSymbolInfo info{};
  TextEncoding how;
  if (const Error e = Translate(options, parts, info, how); e != Error::Ok) return e;
  std::vector<QrEncodedSymbol> symbols;
  const TextEncodingResult r = EncodeText(info, text, how, symbols);
  if (const Error e = FromRefusal(r); e != Error::Ok) return e;
  std::vector<Matrix> matrices;
  // The symbols are taken by non-const reference so that each one's modules can be moved out
  // instead of copied.
  for (QrEncodedSymbol& s : symbols) {
    StructuredAppend append;
    // A total of 0 marks a symbol that belongs to no set; its append keeps the default values.
    if (s.append.total > 0) append = {s.append.position, s.append.total, s.append.parity};
    matrices.push_back(MatrixAccess::Make(std::move(s.matrix), s.size, s.info.version, options.level, s.info.mask,
                                          append));
  }
  return matrices;
}

// A view of the same memory, not a copy: the text must outlive every use of the span.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bytes are UTF-8 text but for the double-byte modes, whose bytes are
// Shift JIS or GB 2312 characters: those are read into UTF-8 first.
Result<std::vector<Matrix>> EncodeBytes(std::span<const std::uint8_t> bytes, int parts, const EncodeOptions& options) {
  // An unset mode equals neither value, so it leaves charset null and the bytes are taken as
  // UTF-8.
  const char* charset = options.mode == Mode::Kanji ? "SHIFT_JIS" : options.mode == Mode::Hanzi ? "GB2312" : nullptr;
  // Empty input skips the conversion and goes on, so that it meets the same checks and gets the
  // same answer as empty text.
  if (charset == nullptr || bytes.empty()) return EncodeUtf8(bytes, parts, options);
  const std::optional<std::string> utf8 = ConvertCharset(charset, "UTF-8", bytes);
  if (!utf8) return Error::BadCharacter;
  // The options still carry the double-byte mode, so the text layer encodes the converted text in
  // that mode. utf8 lives until the call returns, which the span over it needs.
  return EncodeUtf8(BytesOf(*utf8), parts, options);
}

// Turns a failed allocation anywhere below into OutOfMemory; other exceptions pass through. The
// return type is the callable's own, so it must be one that an Error converts to.
template <typename Encode>
auto Guarded(Encode encode) -> decltype(encode()) {
  try {
    return encode();
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

// Unwraps the single matrix. Any other count, none included, is reported as Internal, since a call
// with parts 0 is meant to give one symbol.
Result<Matrix> One(Result<std::vector<Matrix>> r) {
  if (!r) return r.error();
  if (r->size() != 1) return Error::Internal;
  return std::move(r->front());
}

}  // namespace

// The text is read as UTF-8 in every mode, Kanji and Hanzi included; only the byte overload
// converts from their charsets.
Result<Matrix> encode(std::string_view text, const EncodeOptions& options) {
  return Guarded([&] { return One(EncodeUtf8(BytesOf(text), 0, options)); });
}

// Takes the bytes as Shift JIS for Kanji and GB 2312 for Hanzi, so the same bytes can give
// different symbols by mode.
Result<Matrix> encode(std::span<const std::uint8_t> bytes, const EncodeOptions& options) {
  return Guarded([&] { return One(EncodeBytes(bytes, 0, options)); });
}

Result<std::vector<Matrix>> encodeStructuredAppend(std::string_view text, int parts, const EncodeOptions& options) {
  // 0 would be read further down as a plain symbol and succeed. Other values out of range, such as
  // 1 or 17, are left to Translate, and the small symbologies refuse every count that gets past
  // here.
  if (parts == 0) return Error::BadOption;
  return Guarded([&] { return EncodeUtf8(BytesOf(text), parts, options); });
}

Result<std::vector<Matrix>> encodeStructuredAppend(std::span<const std::uint8_t> bytes, int parts,
                                                   const EncodeOptions& options) {
  // The same guard as in the text overload, needed here too because EncodeBytes passes parts on
  // unchecked.
  if (parts == 0) return Error::BadOption;
  return Guarded([&] { return EncodeBytes(bytes, parts, options); });
}

}  // namespace qr2d
