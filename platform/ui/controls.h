// UI controls as behaviours on scene objects: the canvas, rect layout data, images, text labels,
// buttons, toggles, sliders, scrollbars, input fields and pointer event lists. Game code reads and
// writes these; the UI system (ui_system.h) lays them out, hit-tests pointers, dispatches clicks
// and records what to draw.
//
// Sections: Canvas | RectTransform | Graphic, Image, Text | Button | Toggle | Slider, Scrollbar |
//           InputField | PointerEvents | KeyPanel
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/misc/math.h"
#include "platform/ui/rect_layout.h"

namespace pf {

// ------------------------------------------------------------------------------------------ Canvas
// The root of one screen tree, laid out at a reference size (1280x720) scaled to the window.
// Canvases draw in sortOrder (then scene order); the later one is on top and hit first.
class Canvas : public Behaviour {
 public:
  Vec2 referenceSize{1280, 720};
  float match = 0.5f;     // 0 follows the window width, 1 its height (without keepWhole)
  bool keepWhole = true;  // the whole reference rect always fits the window (see CanvasScaling)
  int sortOrder = 0;
  CanvasScaling scaling() const { return {referenceSize, match, keepWhole}; }

  // The player's UI scale (1 to 1.5, clamped), shared by every canvas from its next layout on. It
  // grows each panel (see panelScaleCap) about its pivot, each as far as it still fits the window.
  static void setUserScale(float s);
  static float userScale();

  // Canvases active in the hierarchy, in the order they became active.
  static std::vector<Canvas*> activeCanvases();
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<Canvas>& c);
};

// ----------------------------------------------------------------------------------- RectTransform
// Layout of a UI object relative to its parent rect, in reference-canvas units (x right, y up).
// The object's own transform rotation and scale combine with `rotation` and `scale` here, so a
// tween of the object's local scale resizes the control too. An object under a canvas without a
// RectTransform fills its parent.
class RectTransform : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  float rotation = 0;  // degrees, counter-clockwise (the object's local z rotation)
  Vec2 scale{1, 1};

  // Screen rectangle in window pixels (x right, y up), as of the last layout: the bounds of the
  // rect after rotation and scale.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
  };
  Rect screenRect;
  float screenScale = 1;  // window pixels per canvas unit

  // Worked out now from the canvas down, so a rect moved in this frame answers at once.
  ComputedRect computeRect() const;
  // The pivot's position on screen in window pixels (x right, y up).
  Vec2 screenPosition() const { return computeRect().screenPosition(); }
  bool containsScreenPoint(Vec2 px) const { return computeRect().containsScreenPoint(px); }
  // The layout data with the object's own transform rotation and scale folded in.
  RectData layoutData() const;

  void setAnchoredPosition(Vec2 p) { anchoredPosition = p; }
  // The layout data at the place the rect was authored (or first created): the player's UI scale
  // is judged there, so a panel sliding in is not shrunk on its way.
  RectData homeData() const;
  // The extra scale the player's UI scale gives this rect as a panel on a canvas this many units
  // long (1 when it is not at panel level).
  float panelScale(Vec2 canvasUnits) const;
  void onCreate() override;
  static void describe(ClassBuilder<RectTransform>& c);

 private:
  Vec2 home_{0, 0};
  bool homeKnown_ = false;
};

// A new child of `parent` laid out by `r`, for UI built in code (notices, the ad screen).
SceneObject* createRectChild(SceneObject* parent, const char* name, const RectData& r);

// Layout data for any UI object: its RectTransform's, or "fill the parent" without one.
RectData layoutDataOf(const SceneObject& obj);
RectData layoutDataOf(const SceneObject& obj, const RectTransform* rt);
// The player's UI scale for each child of a canvas or of a full-screen layer on it (by child index;
// see panelScales): panels grow as far as they fit the window and stay apart from each other. A
// panel counts with all its children draw, also where they hang outside its own rect.
std::vector<float> childPanelScales(const SceneObject& parent, Vec2 canvasUnits);
// The canvas an object is drawn on (on it or its nearest parent), or null.
Canvas* canvasOf(const SceneObject& obj);

// ----------------------------------------------------------------------------- Graphic, Image,
// Text Something drawn. Disabling the component hides it without deactivating the object. A graphic
// that is a raycast target catches pointers (and hides what is under it from them).
class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  void setColor(Color c) { color = c; }
  Color getColor() const { return color; }
};

class Image : public Graphic {
 public:
  enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
  std::string sprite;  // generated sprite name ("panel", "button", "circle", "wheel", "coin", ...)
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;      // 0..1
  bool fillFromEnd = false;  // straight fills start at the right (or top) instead
  int fillOrigin = 0;        // radial start: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;

  void setFillAmount(float f) { fillAmount = clamp01(f); }
  void setSprite(const std::string& name) { sprite = name; }
  static void describe(ClassBuilder<Image>& c);
};

// A text label. `text` is UTF-8; the 16-bit view (units, appendUnit) is what counting and
// typewriter code uses: a character outside the basic plane is two units, and half of one may be
// held between two appends (kept in a three-byte form, drawn as a replacement mark).
class Text : public Graphic {
 public:
  enum class Align { Left = 0, Center = 1, Right = 2 };
  enum class VAlign { Top = 0, Middle = 1, Bottom = 2 };
  std::string text;  // UTF-8
  float fontSize = 28;
  Align align = Align::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  bool wrap = true;

  Text() { raycastTarget = false; }  // labels on buttons let the press through to the button
  std::u16string units() const;
  void setUnits(std::u16string_view u);
  void appendUnit(char16_t u);
  size_t unitCount() const { return units().size(); }
  void setText(const std::string& utf8) { text = utf8; }
  // Size the text needs in layout units (wrapped to wrapWidth when > 0).
  Vec2 preferredSize(float wrapWidth = 0) const;
  static void describe(ClassBuilder<Text>& c);
};

// ------------------------------------------------------------------------------------------ Button
// Clicks fire onClick: the authored calls in order, then the run-time listeners, from a snapshot
// (a listener may hide the button or change the list). Listeners: onClick.addListener(fn, owner,
// tag), onClick.removeAllListeners() (authored calls stay), onClick.removeListeners(owner, tag)
// (every copy of that one).
class Button : public Behaviour {
 public:
  BoundEvent onClick;
  bool interactable = true;
  Color normalTint = Color::white();
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.5f};
  bool pressed = false;  // held down by a pointer right now
  bool hovered = false;
  // Fires the click as a pointer release over the button would.
  void click();
  // The tint the button's own graphic is drawn with now.
  Color currentTint() const;
  void onDisable() override { pressed = hovered = false; }
  static void describe(ClassBuilder<Button>& c);
};

// ------------------------------------------------------------------------------------------ Toggle
class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;
  static void describe(ClassBuilder<ToggleGroup>& c);
};

// A click flips the toggle; in a group that does not allow all off, clicking the lit one does
// nothing, so exactly one stays on.
class Toggle : public Behaviour {
 public:
  bool isOn = false;
  bool interactable = true;
  Ref<ToggleGroup> group;
  Ref<SceneObject> checkmark;  // shown while on
  BoundEvent onValueChanged;   // receives the new state
  // Fires onValueChanged only when the state changes; the group turns the others off.
  void setIsOn(bool on);
  void click();
  void onEnable() override;
  static void describe(ClassBuilder<Toggle>& c);
};

// Whether a referenced toggle is on; an empty reference reads as off.
inline bool isOn(const Ref<Toggle>& t) { return t && t->isOn; }

// ------------------------------------------------------------------------------ Slider, Scrollbar
// Both run left to right. Their fill and handle objects (optional) follow the value through their
// anchors; pressing or dragging on the control sets the value from the pointer.
class Slider : public Behaviour {
 public:
  float minValue = 0, maxValue = 1, value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<SceneObject> fillRect;    // stretched from the left edge to the value
  Ref<SceneObject> handleRect;  // placed at the value
  BoundEvent onValueChanged;    // receives the new value
  void setValue(float v);
  float getValue() const { return value; }
  float normalized() const {
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0;
  }
  void setFromScreen(Vec2 px);
  void syncVisuals();
  void onEnable() override { syncVisuals(); }
  static void describe(ClassBuilder<Slider>& c);
};

class Scrollbar : public Behaviour {
 public:
  float value = 0;    // 0..1
  float size = 0.2f;  // the handle's share of the track, 0..1
  bool interactable = true;
  Ref<SceneObject> handleRect;
  BoundEvent onValueChanged;  // receives the new value
  void setValue(float v);
  float getValue() const { return value; }
  void setFromScreen(Vec2 px);
  void syncVisuals();
  void onEnable() override { syncVisuals(); }
  static void describe(ClassBuilder<Scrollbar>& c);
};

// -------------------------------------------------------------------------------------- InputField
// Typing goes to the focused field (a click focuses it; a press elsewhere or Return ends the edit).
// The caret and the character limit count 16-bit units; a character that would not fit whole is
// refused. `text` is read as typed, without trimming.
class InputField : public Behaviour {
 public:
  std::string text;
  int characterLimit = 0;  // 0 = none
  bool interactable = true;
  bool focused = false;
  int caret = 0;                       // 16-bit units from the start
  Ref<Text> textComponent;             // shows the text (and the caret while focused)
  Ref<SceneObject> placeholder;        // shown while the text is empty
  BoundEvent onValueChanged;           // receives the text after each change
  BoundEvent onEndEdit;                // receives the text when focus ends
  void type(const std::string& utf8);  // inserts at the caret, within the limit
  void backspace();
  void deleteForward();
  void moveCaret(int chars);  // by whole characters; clamped
  void setText(const std::string& utf8);
  const std::string& getText() const { return text; }
  void focus();
  void endEdit();
  void syncVisuals();
  void onEnable() override { syncVisuals(); }
  void onDisable() override;
  static void describe(ClassBuilder<InputField>& c);
};

// ----------------------------------------------------------------------------------- PointerEvents
struct PointerData {
  Vec2 position;  // window pixels, x right, y up
  Vec2 delta;
  Vec2 pressPosition;
  int pointerId = 0;
  bool dragging = false;
  bool consumed = false;
  void consume() { consumed = true; }
};

// Lists of callbacks per pointer event kind, on one control. Entries are appended and all run, in
// order, from a snapshot; authored onDown/onUp bound events run after them.
class PointerEvents : public Behaviour {
 public:
  enum class Kind {
    Down = 0,
    Up = 1,
    Click = 2,
    BeginDrag = 3,
    Drag = 4,
    EndDrag = 5,
    Enter = 6,
    Exit = 7
  };
  using Callback = std::function<void(PointerData&)>;
  struct Entry {
    Kind kind;
    Callback fn;
  };
  std::vector<Entry> entries;
  BoundEvent onDown, onUp;   // authored (hold buttons: forks, pedals)
  float dragThreshold = -1;  // pixels a press moves before it drags; below 0: the router's
  void add(Kind k, Callback fn) { entries.push_back({k, std::move(fn)}); }
  bool handles(Kind k) const;
  void dispatch(Kind k, PointerData& d);
  static void describe(ClassBuilder<PointerEvents>& c);
};

// ---------------------------------------------------------------------------------------- KeyPanel
// How a panel answers keys and pad buttons while it is the topmost open thing (see the input stack
// in ui_system.h). A panel without one still owns the keys; it just has no default or back
// control. Each list names controls in order of preference: the first active one is used.
class KeyPanel : public Behaviour {
 public:
  // Focused when the panel comes on top (a text field starts its edit); Return presses it while
  // the player has not moved the focus elsewhere.
  std::vector<Ref<SceneObject>> defaultControl;
  // Escape (pad B, pad Back) presses it: the panel's close, cancel or back button. With none, the
  // press goes on to the screen's own back action.
  std::vector<Ref<SceneObject>> backControl;
  // Return in one of the panel's text fields ends the edit and presses this (the entry's OK).
  std::vector<Ref<SceneObject>> submitControl;
  bool arrows = true;     // arrows move the focus; off: the screen reads them itself
  bool focusKeys = true;  // Tab, the d-pad and the pad's A and B work the panel (off in a level)
  static void describe(ClassBuilder<KeyPanel>& c);
};

// The first control of a list that is active in the hierarchy, or null.
SceneObject* firstActive(const std::vector<Ref<SceneObject>>& list);

}  // namespace pf
