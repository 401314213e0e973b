// A small top-down map in a corner of the screen, centred on a target object.
//
// What does not move (the ground, walls, kerbs, buildings, water) is drawn once into a picture
// when the map is given its layer, one texel for each pixel the map shows (as far as it fits).
// The UI atlas holds only a window of it around the target, the sprite "MiniMap", cut again when
// the target nears the window's edge. North-up the window is drawn on whole pixels, one texel a
// pixel, which a software rasteriser fills at the cost of plain copies rather than filtering.
// Each frame only a handful of items move: the window's place under the frame, the markers of
// things that come and go or move (bays, task zones, checkpoints still to take, the finish, other
// vehicles; each shown while its object is active) and the target as an arrow.
//
// Map axes: the world's +Z is up the map and +X to its right (as seen from a camera behind a
// vehicle facing +Z). North-up keeps +Z up; heading-up turns the map about the target so that the
// target's heading points up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/render/image.h"
#include "platform/ui/draw_list.h"

namespace pf {

class MiniMap : public Behaviour {
 public:
  // A rectangle of the still layer, on the ground plane.
  struct Shape {
    Vec2 center;      // world x, z
    Vec2 size{1, 1};  // metres along its own x and z
    float yaw = 0;    // degrees about Y; 0 keeps its z along the world's +Z
    Color color = Color::white();
    float outline = 0;  // > 0: only a border this many metres wide
  };
  // Something drawn over the picture where its object is, while that object is active.
  struct Marker {
    Ref<SceneObject> object;
    Vec2 size{2, 2};  // metres
    Color color = Color::white();
    float outline = 0;  // canvas units; > 0 only a border this wide
    bool turns = true;  // follows its object's heading
    float spin = 0;     // degrees more (45 stands a square on its corner)
  };

  Ref<SceneObject> target;
  float range = 60;                              // metres shown across the map
  bool headingUp = false;                        // else north-up
  Color background{0.13f, 0.19f, 0.15f, 0.92f};  // where the picture ends
  Color frameColor{1, 1, 1, 0.85f};
  Color arrowColor{1.0f, 0.85f, 0.2f, 1};
  std::vector<Marker> markers;

  // The window of the picture in the atlas, texels a side: it holds the frame's diagonal at one
  // texel a pixel for a 170-unit map at the UI's own scale, with a margin to drive through
  // before it is cut again.
  static constexpr int kWindowSize = 300;
  // The most texels the picture has a side (a large level at a large scale gets fewer a metre).
  static constexpr int kMaxPicture = 2048;
  static constexpr const char* kSprite = "MiniMap";

  void setTarget(SceneObject* t) { target = t; }
  // Draws the still layer: the square of the world centred on `center`, `side` metres across,
  // with `ground` outside every shape, at the texels a metre of the last drawn frame. Replaces the
  // picture of any earlier layer.
  void setLayer(Vec2 center, float side, Color ground, const std::vector<Shape>& shapes);
  bool hasLayer() const { return !picture_.empty(); }
  const Pixmap& picture() const { return picture_; }
  float texelsPerMetre() const { return density_; }
  // World x, z to texel coordinates of the picture (x right, y down).
  Vec2 texelOf(Vec2 world) const;
  // The atlas sprite's texels: the window of the picture (the background where the picture
  // ends); and which texel of the picture its top-left one is.
  const Pixmap& window() const { return window_; }
  Vec2 windowOrigin() const { return {float(windowX_), float(windowY_)}; }

  // What the map draws this frame inside its rect (canvas units, `pixelScale` window pixels
  // each), appended in draw order. The picture is drawn again first when the frame's size, the
  // scale or the orientation asks for another number of texels a metre, and the window is cut
  // again when the frame would reach past it.
  void appendDrawItems(Vec2 center, Vec2 size, std::vector<UiDrawItem>& out, float pixelScale = 1);

  static void describe(ClassBuilder<MiniMap>& c);

 private:
  void drawPicture();
  void cutWindow(int x0, int y0);

  Pixmap picture_, window_;
  Vec2 layerCenter_;
  float layerSide_ = 0;
  Color ground_;
  std::vector<Shape> shapes_;
  float density_ = 4;  // texels a metre
  int windowX_ = 0, windowY_ = 0;
  bool windowCut_ = false;
};

}  // namespace pf
