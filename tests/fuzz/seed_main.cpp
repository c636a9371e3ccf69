// SPDX-License-Identifier: Apache-2.0
// qr_fuzz_seeds DIR: writes the seeds of every target to DIR/<target>/seed-N
// and the inputs that once cost it too much to DIR/<target>/regression-N.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "targets/fuzz_regressions.h"
#include "targets/fuzz_seeds.h"
#include "targets/fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qr_fuzz_seeds DIR\n");
    return 2;
  }
  for (const FuzzTarget& target : kFuzzTargets) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / std::string(target.name);
    // Creates missing parents and accepts an existing directory; files of the same name are
    // overwritten, others stay.
    std::filesystem::create_directories(dir);
    // Both pairs deduce to the same type, with the prefix as a const char*, which the braced list
    // needs to be iterated.
    for (const auto& [kind, inputs] : {std::pair{"seed-", MakeFuzzSeeds(target.name)},
                                         std::pair{"regression-", MakeFuzzRegressions(target.name)}}) {
      // Numbering restarts for each kind, giving seed-0 and regression-0.
      int n = 0;
      for (const FuzzSeed& input : inputs) {
        std::ofstream file(dir / (kind + std::to_string(n++)), std::ios::binary);
        file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        // This also catches a file that could not be opened, because writing to such a stream
        // leaves it failed.
        if (!file) {
          std::fprintf(stderr, "qr_fuzz_seeds: cannot write %s\n", dir.c_str());
          return 1;
        }
      }
    }
  }
  return 0;
}
