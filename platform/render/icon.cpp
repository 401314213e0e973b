#include "platform/render/icon.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Coverage tests in the unit square, y downwards.
bool inRoundedBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inBox(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool inDisc(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The letter: a stem, and a bowl made of a box and a half disc with a counter cut out of both.
bool inLetter(float x, float y) {
  constexpr float stemL = 0.30f, stemR = 0.43f, top = 0.20f, bottom = 0.80f;
  constexpr float bowlCx = 0.52f, bowlCy = 0.395f, outer = 0.195f, inner = 0.075f;
  if (inBox(x, y, stemL, top, stemR, bottom)) return true;
  bool bowl = inBox(x, y, stemL, top, bowlCx, bowlCy + outer) ||
              (x >= bowlCx && inDisc(x, y, bowlCx, bowlCy, outer));
  bool counter = inBox(x, y, stemR, bowlCy - inner, bowlCx, bowlCy + inner) ||
                 (x >= bowlCx && inDisc(x, y, bowlCx, bowlCy, inner));
  return bowl && !counter;
}

}  // namespace

Pixmap drawGameIcon(int size) {
  size = std::max(size, 16);
  Pixmap img(size, size);
  const Color blue{0.10f, 0.36f, 0.78f, 1}, white{1, 1, 1, 1};
  constexpr int kSub = 4;  // samples per pixel side
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          float x = (px + (sx + 0.5f) / kSub) / size, y = (py + (sy + 0.5f) / kSub) / size;
          if (!inRoundedBox(x, y, 0.04f, 0.04f, 0.96f, 0.96f, 0.18f)) continue;
          // A white rim inside the edge, then the blue face with the letter.
          bool face = inRoundedBox(x, y, 0.10f, 0.10f, 0.90f, 0.90f, 0.13f);
          const Color& c = face && !inLetter(x, y) ? blue : white;
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      if (a == 0) continue;
      // Straight alpha: the colour is the mean of the covered samples.
      img.set(px, py, {r / a, g / a, b / a, a / (kSub * kSub)});
    }
  return img;
}

}  // namespace pf
