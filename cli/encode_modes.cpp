#include "cli/encode_modes.h"

#include <filesystem>
#include <map>

#include "engine/encoder.h"
#include "engine/mixed_encoder.h"
#include "text/eci_charsets.h"
#include "text/text_units.h"

namespace {

std::uint32_t ModesFor(const std::string& mode, bool eci) {
  static const std::map<std::string, int> kForced = {
      {"byte", kQrModeByte}, {"numeric", kQrModeNumeric}, {"alnum", kQrModeAlnum},
      {"chinese", kQrModeHanzi}, {"kanji", kQrModeKanji}};
  if (const auto f = kForced.find(mode); f != kForced.end()) return QrModeBit(f->second);
  // Under an ECI the whole text is in its character set: no Kanji or Chinese.
  if (eci) return QrModeBit(kQrModeNumeric) | QrModeBit(kQrModeAlnum) | QrModeBit(kQrModeByte);
  return kQrEveryMode;
}

}  // namespace

std::optional<EncodeRefusal> EncodeInModes(const QrSymbolInfo& info, const EncodeModeRequest& request,
                                           std::span<const std::uint8_t> data, std::string (*refusalText)(std::int32_t),
                                           EncodedSymbols& out) {
  QrMixedOptions options;
  const char* charset = nullptr;
  if (!request.eci.empty()) {
    const auto eci = EciForName(request.eci);
    if (!eci || *eci > 999999)
      return EncodeRefusal{true, "--eci " + request.eci + ": not a character set; one of " + std::string(EciNameList())};
    options.eci = static_cast<std::int32_t>(*eci);
    charset = EciCharset(*eci);
    if (charset != nullptr && std::string(charset) == "UTF-8") charset = nullptr;  // the text is UTF-8 already
  }
  options.modes = ModesFor(request.mode, options.eci >= 0);
  const bool doubleByte = (options.modes & (QrModeBit(kQrModeKanji) | QrModeBit(kQrModeHanzi))) != 0;
  const auto text = PrepareText(data, charset, doubleByte);
  if (!text) return EncodeRefusal{false, "the text cannot be expressed in " + std::string(charset)};

  QrSymbolInfo record = info;
  std::int32_t rc = QR_OK;
  out = {};
  if (request.parts == 0) {
    std::vector<std::uint8_t> matrix(kQrMaxModules);
    int size = 0;
    rc = QrEncodeMixed(record, text->Input(), options, matrix, size);
    if (rc == QR_OK) {
      matrix.resize(static_cast<std::size_t>(size) * size);
      out.matrices.push_back(std::move(matrix));
      out.infos.push_back(record);
      out.sizes.push_back(size);
    }
  } else {
    if (request.parts < 2 || request.parts > 16) return EncodeRefusal{true, "--parts takes 2 to 16 symbols"};
    std::vector<QrEncodedSymbol> symbols;
    rc = QrEncodeStructuredAppend(record, text->Input(), options, request.parts, symbols);
    for (QrEncodedSymbol& s : symbols) {
      out.matrices.push_back(std::move(s.matrix));
      out.infos.push_back(s.info);
      out.sizes.push_back(s.size);
    }
    if (rc == QR_ERR_UNDEFINED && text->units.size() < static_cast<std::size_t>(request.parts))
      return EncodeRefusal{false, "the text has fewer characters than --parts asks for symbols"};
  }
  if (rc == QR_OK) return std::nullopt;
  if (rc == QR_ERR_UNDEFINED && request.mode == "chinese")
    return EncodeRefusal{false, "the text cannot be expressed in GB 2312"};
  if (rc == QR_ERR_UNDEFINED && request.mode == "kanji")
    return EncodeRefusal{false, "the text cannot be expressed in Shift JIS double-byte characters (Kanji mode)"};
  return EncodeRefusal{false, refusalText(rc)};
}

std::string PartPath(const std::string& path, int part, int parts) {
  if (parts < 2) return path;
  const std::filesystem::path p(path);
  std::filesystem::path named = p.parent_path() / (p.stem().string() + "-" + std::to_string(part) + p.extension().string());
  return named.string();
}
