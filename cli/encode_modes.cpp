// SPDX-License-Identifier: Apache-2.0
#include "cli/encode_modes.h"

#include <filesystem>
#include <map>
#include <string_view>

#include "engine/encoder.h"
#include "qr2d/qr2d.h"
#include "text/eci_charsets.h"

using namespace qr2d::engine;

namespace {

// The library's words for a refusal in qr2d encode's: the engine's line, or
// the character set or mode that cannot hold the text.
EncodeRefusal RefusalOf(qr2d::Error error, const EncodeModeRequest& request, std::string (*refusalText)(std::int32_t)) {
  // No branch sets usage, so whatever the library refuses counts as data the symbol cannot hold.
  // Messages worded here for a character set or --parts leave code at 0, while the Hanzi and Kanji
  // ones still carry QR_ERR_UNDEFINED.
  switch (error) {
    case qr2d::Error::NotInCharset: return {false, "the text cannot be expressed in " + request.eci};
    case qr2d::Error::BadOption:
      // Every other option is checked as it is read: only the text's length is left.
      if (request.parts != 0) return {false, "the text has fewer characters than --parts asks for symbols"};
      return {false, refusalText(QR_ERR_UNDEFINED), QR_ERR_UNDEFINED};
    case qr2d::Error::BadCharacter:
      if (request.mode == "chinese") return {false, "the text cannot be expressed in GB 2312", QR_ERR_UNDEFINED};
      if (request.mode == "kanji")
        return {false, "the text cannot be expressed in Shift JIS double-byte characters (Kanji mode)",
                QR_ERR_UNDEFINED};
      return {false, refusalText(QR_ERR_UNDEFINED), QR_ERR_UNDEFINED};
    case qr2d::Error::TooMuchData: return {false, refusalText(QR_ERR_CAPACITY), QR_ERR_CAPACITY};
    case qr2d::Error::OutOfMemory: return {false, refusalText(QR_ERR_MEMORY), QR_ERR_MEMORY};
    default: return {false, refusalText(QR_ERR_UNDEFINED), QR_ERR_UNDEFINED};
  }
}

}  // namespace

// An empty optional means success. The options are settled first, then one library call makes the
// symbols, and out is written last, so a refusal leaves the caller's out as it was.
std::optional<EncodeRefusal> EncodeInModes(const QrSymbolInfo& info, const EncodeModeRequest& request,
                                           std::span<const std::uint8_t> data, std::string (*refusalText)(std::int32_t),
                                           EncodedSymbols& out) {
  // Needs a row for each name in kEncodeModes: the at() below throws std::out_of_range for a mode
  // not listed here.
  static const std::map<std::string, std::optional<qr2d::Mode>> kModes = {
      {"auto", std::nullopt},
      {"byte", qr2d::Mode::Byte},
      {"numeric", qr2d::Mode::Numeric},
      {"alnum", qr2d::Mode::Alphanumeric},
      {"chinese", qr2d::Mode::Hanzi},
      {"kanji", qr2d::Mode::Kanji}};
  qr2d::EncodeOptions options;
  options.level = static_cast<qr2d::Level>(info.ecLevel);
  options.mask = info.mask == kQrMaskAuto ? -1 : info.mask;
  options.mode = kModes.at(request.mode);
  if (request.minVersion > 0) options.minVersion = request.minVersion;
  if (!request.eci.empty()) {
    const std::optional<std::uint32_t> eci = EciForName(request.eci);
    // An unknown name and a number above 999999, the largest ECI designator, get the same answer.
    // This is the one refusal marked as a usage error.
    if (!eci || *eci > 999999)
      return EncodeRefusal{true, "--eci " + request.eci + ": not a character set; one of " + std::string(EciNameList())};
    options.eci = static_cast<int>(*eci);
  }
  // The text as given: UTF-8, or bytes that go in byte mode as they are.
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<qr2d::Matrix> symbols;
  // Any nonzero count takes the structured append path, even 1. Both paths fill symbols, so the
  // copying below is the same for one symbol or many.
  if (request.parts != 0) {
    auto parts = qr2d::encodeStructuredAppend(text, request.parts, options);
    if (!parts) return RefusalOf(parts.error(), request, refusalText);
    symbols = std::move(parts).value();
  } else {
    auto one = qr2d::encode(text, options);
    if (!one) return RefusalOf(one.error(), request, refusalText);
    symbols.push_back(std::move(one).value());
  }
  // Drops results of an earlier call, so that index i means the same symbol in matrices, infos and
  // sizes.
  out = {};
  for (const qr2d::Matrix& m : symbols) {
    out.matrices.emplace_back(m.modules().begin(), m.modules().end());
    QrSymbolInfo made = info;
    // Version and mask come from the finished symbol, since info may hold kQrMaskAuto; the other
    // fields stay as requested.
    made.version = m.version();
    made.mask = m.mask();
    out.infos.push_back(made);
    out.sizes.push_back(m.size());
  }
  return std::nullopt;
}

std::string PartPath(const std::string& path, int part, int parts) {
  if (parts < 2 || path.empty() || path == "-") return path;  // standard output takes every part
  const std::filesystem::path p(path);
  // Only the last extension is split off: "out/a.tar.png" with part 2 of 3 gives
  // "out/a.tar-2.png", and "code" gives "code-2".
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(part) + p.extension().string())).string();
}
