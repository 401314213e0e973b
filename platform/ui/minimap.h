// A small top-down map in a corner of the screen, centred on a target object.
//
// What does not move (the ground, walls, kerbs, buildings, water) is drawn once into a picture
// when the map is given its layer, and the picture goes to the UI atlas as the sprite "MiniMap".
// Each frame only a handful of items move: the picture's place under the frame, the markers of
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

  static constexpr int kPictureSize = 256;  // texels a side
  // Under the map the sprite keeps a few rows of plain white, never shown as map: the markers,
  // the arrow and the frame are drawn from them, so the whole map is one batch of one texture.
  static constexpr int kInkRows = 4;
  static constexpr const char* kSprite = "MiniMap";

  void setTarget(SceneObject* t) { target = t; }
  // Draws the still layer: the square of the world centred on `center`, `side` metres across,
  // with `ground` outside every shape. Replaces the picture (and the atlas sprite) of any earlier
  // layer.
  void setLayer(Vec2 center, float side, Color ground, const std::vector<Shape>& shapes);
  bool hasLayer() const { return !picture_.empty(); }
  const Pixmap& picture() const { return picture_; }
  // World x, z to texel coordinates of the picture (x right, y down).
  Vec2 texelOf(Vec2 world) const;

  // What the map draws this frame inside its rect (canvas units), appended in draw order.
  void appendDrawItems(Vec2 center, Vec2 size, std::vector<UiDrawItem>& out) const;

  static void describe(ClassBuilder<MiniMap>& c);

 private:
  Pixmap picture_;
  Vec2 layerCenter_;
  float layerSide_ = 0;
};

}  // namespace pf
