// SPDX-License-Identifier: Apache-2.0
#include "app/recent_texts.h"

bool RecentTexts::isNew(const QString& text, qint64 nowMs) {
  // Old sightings go, so that the table stays small over a long run.
  for (auto it = seen_.begin(); it != seen_.end();) it = nowMs - it.value() >= kQuietMs ? seen_.erase(it) : std::next(it);
  const bool fresh = !seen_.contains(text);
  seen_.insert(text, nowMs);
  return fresh;
}
