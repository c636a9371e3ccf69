// SPDX-License-Identifier: Apache-2.0
#include "app/box_height.h"

#include <QStyle>
#include <QWidget>

// Derives the minimum height from the box's font and style at the time of the call: 3 lines at a
// spacing of 17 with a frame of 1 give 51 + 2 + 8 = 61.
void SetMinimumLines(QWidget* box, int lines) {
  box->setMinimumHeight(box->fontMetrics().lineSpacing() * lines +
                        2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
}
