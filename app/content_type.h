// SPDX-License-Identifier: Apache-2.0
// What a read text holds, as text/ understands it: named for the history,
// told in plain words beside the result.
#pragma once

#include <QString>

#include "text/symbol_content.h"

qr2d::engine::SymbolContent ContentOf(const QString& text);

// The history's type of a text: "text", "url", "wifi", "contact" ..., the
// names qr2d decode --json gives.
QString HistoryType(const QString& text);

// "Wi-Fi network MyNet", "Contact: Jane Doe", "Link" ...; empty for plain text.
QString ContentWords(const qr2d::engine::SymbolContent& content);
