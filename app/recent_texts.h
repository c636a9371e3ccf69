// SPDX-License-Identifier: Apache-2.0
// The texts the camera has read lately, so that a symbol held before it is
// reported once: a text is new unless it was seen less than kQuietMs ago.
// Every sighting counts, so one that stays in view stays quiet.
#pragma once

#include <QHash>
#include <QString>

class RecentTexts {
 public:
  static constexpr qint64 kQuietMs = 3000;

  // Whether text is new at nowMs (any steady clock); it is seen then.
  bool isNew(const QString& text, qint64 nowMs);
  void clear() { seen_.clear(); }

 private:
  QHash<QString, qint64> seen_;
};
