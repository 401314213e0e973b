// For the fuzz targets built by tools/fuzz-*.sh: a target defines writeSeeds(dir) and includes this
// once. With FUZZ_SEEDS_TO set, its seeds are written into that folder before the corpus is read,
// so one binary both seeds and fuzzes.
#pragma once

#include <cstdlib>

static int writeSeeds(const char* dir);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("FUZZ_SEEDS_TO"))
    if (writeSeeds(dir) != 0) std::abort();
  return 0;
}
