// Lays screenshots out on one sheet: contact-sheet OUT.png COLUMNS TILE_WIDTH IN1.png IN2.png ...
// Each picture is shrunk (box filter) to TILE_WIDTH, keeping its shape, and placed row by row with
// a thin dark gap; pictures that cannot be read leave their tile dark and are named on stderr.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/image.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: contact-sheet OUT.png COLUMNS TILE_WIDTH IN.png...\n");
    return 2;
  }
  const int cols = std::atoi(argv[2]), tileW = std::atoi(argv[3]);
  if (cols < 1 || tileW < 8) {
    std::fprintf(stderr, "contact-sheet: COLUMNS must be 1 or more and TILE_WIDTH 8 or more\n");
    return 2;
  }
  const int count = argc - 4, gap = 4;
  struct Img {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
  };
  std::vector<Img> imgs(count);
  int tileH = tileW * 9 / 16;
  for (int i = 0; i < count; ++i) {
    int n = 0;
    imgs[i].px = stbi_load(argv[4 + i], &imgs[i].w, &imgs[i].h, &n, 4);
    if (!imgs[i].px)
      std::fprintf(stderr, "contact-sheet: cannot read %s\n", argv[4 + i]);
    else if (i == 0)
      tileH = std::max(1, tileW * imgs[i].h / imgs[i].w);
  }
  const int rows = (count + cols - 1) / cols;
  pf::Pixmap sheet(cols * (tileW + gap) + gap, rows * (tileH + gap) + gap, {0.08f, 0.09f, 0.1f, 1});
  for (int i = 0; i < count; ++i) {
    const Img& im = imgs[i];
    if (!im.px) continue;
    const int ox = gap + (i % cols) * (tileW + gap), oy = gap + (i / cols) * (tileH + gap);
    for (int y = 0; y < tileH; ++y)
      for (int x = 0; x < tileW; ++x) {
        // The source box that lands on this tile pixel.
        int x0 = x * im.w / tileW, x1 = std::max(x0 + 1, (x + 1) * im.w / tileW);
        int y0 = y * im.h / tileH, y1 = std::max(y0 + 1, (y + 1) * im.h / tileH);
        unsigned sum[4] = {0, 0, 0, 0}, n = 0;
        for (int sy = y0; sy < y1 && sy < im.h; ++sy)
          for (int sx = x0; sx < x1 && sx < im.w; ++sx, ++n)
            for (int c = 0; c < 4; ++c) sum[c] += im.px[(size_t(sy) * im.w + sx) * 4 + c];
        uint8_t* d = sheet.at(ox + x, oy + y);
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(n ? sum[c] / n : 0);
        d[3] = 255;
      }
    stbi_image_free(im.px);
  }
  return pf::savePng(argv[1], sheet) ? 0 : 1;
}
