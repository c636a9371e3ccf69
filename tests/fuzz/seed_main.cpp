// qr_fuzz_seeds DIR: writes the seeds of every target to DIR/<target>/seed-N.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "targets/fuzz_seeds.h"
#include "targets/fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qr_fuzz_seeds DIR\n");
    return 2;
  }
  for (const FuzzTarget& target : kFuzzTargets) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / std::string(target.name);
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const FuzzSeed& seed : MakeFuzzSeeds(target.name)) {
      std::ofstream file(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
      file.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      if (!file) {
        std::fprintf(stderr, "qr_fuzz_seeds: cannot write %s\n", dir.c_str());
        return 1;
      }
    }
  }
  return 0;
}
