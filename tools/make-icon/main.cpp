// make-icon SIZE FILE.png: writes the game's icon (platform/render/icon.h) as a PNG. The build
// runs it for the installed icon.
#include <cstdio>
#include <cstdlib>

#include "platform/render/icon.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 16) {
    std::fprintf(stderr, "usage: make-icon SIZE FILE.png (SIZE 16 or more)\n");
    return 2;
  }
  return pf::savePng(argv[2], pf::drawGameIcon(std::atoi(argv[1]))) ? 0 : 1;
}
