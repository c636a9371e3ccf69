// SPDX-License-Identifier: Apache-2.0
// A contact as a .vcf file's bytes: the symbol's own vCard when it held
// one, else a vCard 3.0 made from the contact's fields (a MECARD, say).
#pragma once

#include <QByteArray>
#include <QString>

#include "text/symbol_content.h"

QByteArray ContactCard(const QString& text, const qr2d::engine::ContactContent& contact);

// A name for its file: the contact's name, without what a file name cannot hold.
QString ContactFileName(const qr2d::engine::ContactContent& contact);
