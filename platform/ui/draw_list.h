// What the UI asks to be drawn this frame, in draw order: plain records in canvas units, free of
// both the scene objects and the renderer, so headless tests can read them and the renderer's 2D
// layer can draw them (ui_draw.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

class SceneObject;

struct UiDrawItem {
  enum class Kind { Quad, Text };
  Kind kind = Kind::Quad;
  Vec2 center;         // canvas units, origin bottom-left, y up
  Vec2 size;           // canvas units, before rotation
  float rotation = 0;  // degrees, counter-clockwise
  Vec2 pivot{0.5f, 0.5f};  // what it turns about, as a fraction of the unrotated rect
  Color color = Color::white();
  // Drawn only inside this rect (canvas units, bottom-left corner and size) when clipped.
  bool clipped = false;
  Vec2 clipMin, clipSize;
  // Quad
  std::string sprite;  // "" = plain colour
  int fill = 0;        // 0 none, 1 horizontal, 2 vertical, 3 radial
  float fillAmount = 1;
  int fillOrigin =
      0;  // straight: 0 left/bottom, 1 right/top. Radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  float outline = 0;  // > 0: only a border this wide (canvas units)
  Vec2 uvMin{0, 0}, uvMax{1, 1};  // the part of the sprite drawn, from its top-left corner
  // Text
  std::string text;  // UTF-8
  float fontSize = 28;
  int align = 1;   // 0 left, 1 centre, 2 right
  int valign = 1;  // 0 top, 1 middle, 2 bottom
  bool bold = false;
  bool wrap = true;
  const SceneObject* object = nullptr;  // the object that asked, for tests and debugging
};

struct UiDrawList {
  Vec2 canvasSize{1280, 720};  // of the first canvas; each item is in its own canvas's units
  float scale = 1;             // window pixels per canvas unit
  std::vector<UiDrawItem> items;
  void clear() { items.clear(); }
};

}  // namespace pf
