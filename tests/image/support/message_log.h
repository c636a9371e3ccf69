// SPDX-License-Identifier: Apache-2.0
// Collects what a picture reader reports through its message callback.
#pragma once

#include <string>
#include <vector>

#include "image/picture_messages.h"

using namespace qr2d::engine;

struct LoggedMessage {
  PictureMessageKind kind;
  std::string caption;
  std::string text;
};

class MessageLog {
 public:
  // The callback keeps a pointer to this log, so the log must outlive it and stay in place.
  PictureMessageCallback Callback() {
    return [this](PictureMessageKind kind, const char* caption, const char* text) {
      // Both texts are copied into strings, so the reader's pointers need only last for the call.
      messages.push_back({kind, caption, text});
    };
  }
  int Count(PictureMessageKind kind) const {
    int n = 0;
    for (const auto& m : messages) n += m.kind == kind;
    return n;
  }
  std::vector<LoggedMessage> messages;
};
