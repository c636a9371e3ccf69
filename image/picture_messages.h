// SPDX-License-Identifier: Apache-2.0
// Messages that the picture readers hand to the front end while reading
// (the dialog shows them in message boxes, qr2d prints them to stderr).
#pragma once

#include <functional>

namespace qr2d::engine {

enum class PictureMessageKind {
  FatalError,  // reading stops; the reader then fails
  Warning,     // reading goes on
};

// caption is the title of the message ("JPEG Fatal Error", "JPEG Error", ...);
// text is the library's formatted message. Both are valid only during the call.
// The callback must not throw; an exception is swallowed by the reader.
using PictureMessageCallback = std::function<void(PictureMessageKind kind, const char* caption, const char* text)>;

}  // namespace qr2d::engine
