// SPDX-License-Identifier: Apache-2.0
// The address a content is handed over at: a web link, a geo: place, a
// tel: number, a mailto: or sms: message, made from its fields whatever form
// the symbol wrote them in (MATMSG:, SMSTO: ...).
#pragma once

#include <QUrl>

#include "text/symbol_content.h"

// Empty for content that has none, and for links other than http and https:
// a symbol can name any scheme, and only web pages are opened from one.
QUrl ContentAddress(const qr2d::engine::SymbolContent& content);
