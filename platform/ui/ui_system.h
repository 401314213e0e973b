// The UI system: each frame it lays out every canvas, routes pointer input to the controls under
// the pointer, types keys into the focused input field and records what to draw.
//
// The input stack. What is open and in front is read from the draw order, never from a list the
// panels keep: a layer opens at each full-window raycast target (a dialogue's dimmed backdrop, a
// screen's background, the ad's backdrop) and at each active KeyPanel; its root is the panel that
// backdrop belongs to. The topmost layer owns the keys, the pad buttons and the pointer (the
// pointer stops at its backdrop anyway): a behaviour asks Input::keysReach(its object) before it
// reads a key, and only the top layer's root, what is under it and what is drawn over it answer
// yes; behaviours off the UI (the level's pause key, driving) hear keys only while a single layer
// is open. Before any frame hook the top layer takes its own keys: Tab, Shift+Tab, the arrows and
// the d-pad move a focus ring between its controls, Return (pad A) presses the focused one,
// Escape (pad B, Back) its back control (see KeyPanel); a key it used is consumed, so no screen
// under it acts on that press. A key it does not use goes on to the behaviours in front. The keys
// reach only the controls a tap would (one drawn over another hides it); a layer uncovered again
// gets back the focus the player left on it.
//
// In the frame: dispatchUi (layout, then pointers and keys, so control callbacks run before the
// frame hooks) and render (layout again, so rects moved by frame and late hooks draw where they
// are now; then the draw list). Headless runs do the same minus the drawing.
#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/pointer_router.h"

namespace pf {

class MiniMap;

class UiSystem : public EngineSystem {
 public:
  // The UI parts of one object, found once per layout.
  struct Parts {
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;  // the first Image or Text
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    MiniMap* miniMap = nullptr;  // draws items of its own
    bool interactive = false;  // takes pointer events of some kind
  };
  static Parts partsOf(const SceneObject& obj);

  struct Node {
    Ref<SceneObject> object;
    Parts parts;
    ComputedRect rect;
    Affine2 fromScreen;  // the inverse, kept for hit tests
    float scale = 1;     // window pixels per unit of its canvas
    bool hittable = false;
  };

  void dispatchUi(Engine& e) override;
  void render(Engine& e) override;
  FrameStage renderStage() const override { return FrameStage::Canvas; }
  void sceneUnloading(Engine&, Scene&) override;
  // Clicks a control by object path as a tap on it would: down, up and click to the object or its
  // nearest parent that takes clicks. False if there is no such active control.
  bool scriptClick(Engine& e, std::string_view path) override;

  // Sees every press, release and click delivered to a control, before the control acts on it
  // (the run recorder keeps them). Empty for none.
  using ControlTap = std::function<void(SceneObject&, UiEvent, Vec2 position)>;
  static void setControlTap(ControlTap tap);
  // Delivers a recorded press, release or click to the control at path, as the router did; false
  // when that control is gone, inactive or no longer takes the event.
  bool deliverRecorded(Engine& e, std::string_view path, UiEvent ev, Vec2 position);
  // The same for a key that presses a control (a level's action keys): the control tap does not
  // see it, since a recording keeps the key itself and its replay presses the control again.
  bool deliverByKey(Engine& e, std::string_view path, UiEvent ev);
  // Called at the start of each pointer dispatch, after layout (a replay delivers its recorded
  // controls there). Empty for none.
  std::function<void(Engine&)> beforeDispatch;

  // Lays out every active canvas now (also updates each RectTransform's screenRect).
  void layout(Engine& e);
  // Every laid-out UI object, in draw order (later is on top).
  const std::vector<Node>& nodes() const { return nodes_; }
  // The top-most raycast target under a window pixel, or null.
  SceneObject* hitTest(Vec2 px) const;
  // The pointer's current press started on a UI control (world input leaves it alone).
  bool pointerOverUi(int pointerId) const { return router_.pressedOnUi(pointerId); }
  PointerRouter& router() { return router_; }
  InputField* focusedField() const { return focused_.get(); }

  // --- the input stack (see the top of this file), as of this frame's dispatch
  struct Layer {
    size_t index = 0;      // the node that opens it
    size_t rootIndex = 0;  // its root's node: behaviours from here on are in front
    Ref<SceneObject> root;
    Ref<KeyPanel> panel;
  };
  const std::vector<Layer>& layers() const { return layers_; }
  SceneObject* topLayerRoot() const {
    return layers_.empty() ? nullptr : layers_.back().root.get();
  }
  bool keysReach(const SceneObject* o) const;
  // The control the keys work now (a default control counts until the focus moves), or null.
  SceneObject* focus() const { return focus_.get(); }
  // Moves the focus (a screen that moves it itself, as the level grid does); shows the ring.
  void setFocus(SceneObject* control);
  // Whether the ring is drawn: a focus, and the last thing touched was a key or a pad button.
  bool focusShown(const Engine& e) const;
  // The controls the keys can reach in the top layer, in reading order.
  std::vector<SceneObject*> focusables() const;

  // A panel that takes the keyboard while it is shown (a key remapping list): it is offered every
  // key pressed this frame, before any frame hook runs, and a key it answers true for is consumed,
  // so no screen under it acts on that press. The last one set wins; it goes with its owner.
  using KeyHandler = std::function<bool(Key)>;
  void setKeyHandler(Behaviour* owner, KeyHandler fn);
  void clearKeyHandler(const Behaviour* owner);

  // What the last render pass recorded; drawn by the renderer's 2D layer when one is attached.
  const UiDrawList& drawList() const { return drawList_; }
  void buildDrawList();
  // Called with the draw list at the end of each render pass (the renderer hooks in here).
  std::function<void(const UiDrawList&)> onDraw;

 private:
  class Targets;
  void routePointers(Engine& e);
  void routeKeys(Engine& e);
  void updateStack();
  void routeStackKeys(Engine& e);
  void moveFocus(Vec2 dir, int step);
  void pressControl(SceneObject* o);
  size_t nodeIndexOf(const SceneObject* o) const;
  void appendFocusRing();
  // panelScale: what the player's UI scale grows obj by (a panel on its canvas or on a full-screen
  // layer of it; 0 for anything else); units: that canvas's size in layout units.
  void layoutTree(SceneObject& obj, const ComputedRect& parent, float scale, Vec2 window,
                  float panelScale, Vec2 units);

  std::vector<Node> nodes_;
  PointerRouter router_;
  Ref<InputField> focused_;
  std::vector<Layer> layers_;
  std::unordered_map<const SceneObject*, size_t> nodeIndex_;
  Ref<SceneObject> focus_, lastTop_;
  bool focusMoved_ = false;
  // Where the focus stood: a control that goes (hidden, or replaced by another in its place) hands
  // the focus to what is pressable there now; a layer uncovered again gets back what it had.
  Vec2 focusSpot_;
  struct Covered {
    Ref<SceneObject> root, control;
    Vec2 spot;
  };
  std::vector<Covered> covered_;
  SceneObject* controlAt(Vec2 spot) const;
  Vec2 spotOf(const SceneObject* control) const;
  bool byKey_ = false;  // delivering a key's press: the control tap does not see it
  bool deliverTo(Engine& e, std::string_view path, UiEvent ev, Vec2 position,
                 bool byKey);  // the player moved the focus off the layer's default
  Ref<Behaviour> keyOwner_;
  KeyHandler keyHandler_;
  UiDrawList drawList_;
};

// Adds the UI system to the engine; returns it.
UiSystem* installUi(Engine& e);

}  // namespace pf
