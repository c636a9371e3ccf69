// SPDX-License-Identifier: Apache-2.0
// Text boxes and lists keep room for a few lines of text at any window size.
#pragma once

class QWidget;

// Lines of text the result, history, input and log boxes show at least.
inline constexpr int kBoxLines = 3;

void SetMinimumLines(QWidget* box, int lines);
