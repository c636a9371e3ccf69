// SPDX-License-Identifier: Apache-2.0
#include "app/elided_label.h"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // a text from a symbol is not markup
  // The text's width must not count in the layout, or the label would claim the room it is meant
  // to do without.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Each shortening starts from full_, not from the text shown, so a label made wider regains what
// was cut.
void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width())); }
