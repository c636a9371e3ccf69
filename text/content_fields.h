// SPDX-License-Identifier: Apache-2.0
// A symbol's content as named fields, the one naming that qr2d decode --json
// and Python's records share: "type" first, then the type's fields in
// snake_case, empty ones left out.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "text/symbol_content.h"

namespace qr2d::engine {

using ContentValue = std::variant<std::string, std::vector<std::string>, double, bool>;

struct ContentField {
  const char* name;
  ContentValue value;
};

// "text", "url", "wifi", "contact", "geo", "tel", "email", "sms", "event".
const char* ContentTypeName(ContentType type);

std::vector<ContentField> ContentFields(const SymbolContent& content);

}  // namespace qr2d::engine
