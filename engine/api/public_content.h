// SPDX-License-Identifier: Apache-2.0
// A symbol's content in the public form.
#pragma once

#include "qr2d/qr2d.h"
#include "text/symbol_content.h"

namespace qr2d {

Content PublicContent(const engine::SymbolContent& content);

engine::ContentType EngineContentType(ContentType type);

}  // namespace qr2d
