// SPDX-License-Identifier: Apache-2.0
// ParseSymbolContent on arbitrary text: whatever it is, the fields that come
// back are UTF-8 and a place lies on the globe.
#include <string_view>

#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"
#include "text/content_fields.h"
#include "text/content_syntax.h"
#include "text/symbol_content.h"

using namespace qr2d::engine;

bool FuzzSymbolContent(FuzzInput input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  const SymbolContent content = ParseSymbolContent(text);
  for (const ContentField& f : ContentFields(content)) {
    if (const auto* s = std::get_if<std::string>(&f.value)) FuzzCheck(IsUtf8(*s));
    if (const auto* list = std::get_if<std::vector<std::string>>(&f.value))
      for (const std::string& s : *list) FuzzCheck(IsUtf8(s));
  }
  if (content.type == ContentType::kGeo)
    FuzzCheck(content.geo.latitude >= -90 && content.geo.latitude <= 90 && content.geo.longitude >= -180 &&
              content.geo.longitude <= 180);
  return content.type != ContentType::kText;
}
