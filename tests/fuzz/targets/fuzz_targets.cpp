// SPDX-License-Identifier: Apache-2.0
#include "targets/fuzz_targets.h"

// Walks kFuzzTargets for an exact match; the returned entry has static lifetime.
const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& t : kFuzzTargets)
    if (t.name == name) return &t;
  return nullptr;
}
