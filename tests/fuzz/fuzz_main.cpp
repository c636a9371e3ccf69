// SPDX-License-Identifier: Apache-2.0
// libFuzzer entry of one target; QR_FUZZ_TARGET_NAME names it.
#include <cstddef>
#include <cstdint>

#include "targets/fuzz_check.h"
#include "targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzTarget* const target = FindFuzzTarget(QR_FUZZ_TARGET_NAME);
  FuzzCheck(target != nullptr);
  target->body(FuzzInput(data, size));
  return 0;
}
