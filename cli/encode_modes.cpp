/*
 * Turns a request's mode, ECI name and part count into a TextEncoding, has EncodeText build the
 * symbols, and sorts a refusal into a usage error or a data error with its line of text. A wrong
 * ECI name is refused before encoding starts. On success the symbols are split into the parallel
 * lists of EncodedSymbols, and PartPath works out the file name for one part.
 */
#include "cli/encode_modes.h"

#include <filesystem>
#include <map>

#include "text/eci_charsets.h"
#include "text/text_encoding.h"

std::optional<EncodeRefusal> EncodeInModes(const QrSymbolInfo& info, const EncodeModeRequest& request,
                                           std::span<const std::uint8_t> data, std::string (*refusalText)(std::int32_t),
                                           EncodedSymbols& out) {
  static const std::map<std::string, TextMode> kModes = {
      {"auto", TextMode::Auto},       {"byte", TextMode::Byte},       {"numeric", TextMode::Numeric},
      {"alnum", TextMode::Alphanumeric}, {"chinese", TextMode::Chinese}, {"kanji", TextMode::Kanji}};
  TextEncoding how;
  // The name must be one of kEncodeModes, since at() throws std::out_of_range for others.
  how.mode = kModes.at(request.mode);
  how.parts = request.parts;
  how.minVersion = request.minVersion;
  if (!request.eci.empty()) {
    how.eci = EciForName(request.eci);
    if (!how.eci || *how.eci > 999999)
      return EncodeRefusal{true, "--eci " + request.eci + ": not a character set; one of " + std::string(EciNameList())};
  }
  std::vector<QrEncodedSymbol> symbols;
  const TextEncodingResult r = EncodeText(info, data, how, symbols);
  switch (r.refusal) {
    case TextRefusal::None: break;
    case TextRefusal::Charset: return EncodeRefusal{false, "the text cannot be expressed in " + request.eci};
    case TextRefusal::TooShort:
      return EncodeRefusal{false, "the text has fewer characters than --parts asks for symbols"};
    case TextRefusal::Mode:
      if (how.mode == TextMode::Chinese) return EncodeRefusal{false, "the text cannot be expressed in GB 2312", r.code};
      if (how.mode == TextMode::Kanji)
        return EncodeRefusal{false, "the text cannot be expressed in Shift JIS double-byte characters (Kanji mode)",
                             r.code};
      return EncodeRefusal{false, refusalText(r.code), r.code};
    case TextRefusal::Engine: return EncodeRefusal{false, refusalText(r.code), r.code};
  }
  // Reset only after the last possible refusal, so a refusal leaves the caller's out as it was.
  // Index i in the three lists is the same symbol.
  out = {};
  for (QrEncodedSymbol& s : symbols) {
    out.matrices.push_back(std::move(s.matrix));
    out.infos.push_back(s.info);
    out.sizes.push_back(s.size);
  }
  return std::nullopt;
}

std::string PartPath(const std::string& path, int part, int parts) {
  if (parts < 2) return path;
  const std::filesystem::path p(path);
  // Part 2 of out/code.png becomes out/code-2.png; only the last extension is split off, so
  // a.b.png gives a.b-2.png.
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(part) + p.extension().string())).string();
}
