// UI controls as behaviours on scene objects: the canvas, rect layout data, images, text labels,
// buttons, toggles, sliders, scrollbars, input fields and pointer event lists. Game code reads and
// writes these; the UI system lays them out, hit-tests pointers, dispatches clicks and draws them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/misc/math.h"

namespace pf {

// One canvas per screen tree, laid out at a reference size (1280x720) scaled to the window.
class Canvas : public Behaviour {
 public:
  Vec2 referenceSize{1280, 720};
  int sortOrder = 0;
  static void describe(ClassBuilder<Canvas>& c);
};

// Layout of a UI object relative to its parent rect, in reference-canvas units (x right, y up).
class RectTransform : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  float rotation = 0;  // degrees, counter-clockwise (the object's local z rotation)
  Vec2 scale{1, 1};

  // Screen rectangle in window pixels (x right, y up), as of the last layout.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
  };
  Rect screenRect;
  float screenScale = 1;  // window pixels per canvas unit

  static void describe(ClassBuilder<RectTransform>& c);
};

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

class Image : public Graphic {
 public:
  enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
  std::string sprite;  // generated sprite name ("panel", "button", "circle", "wheel", "coin", ...)
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool fillFromEnd = false;
  static void describe(ClassBuilder<Image>& c);
};

class Text : public Graphic {
 public:
  enum class Align { Left = 0, Center = 1, Right = 2 };
  std::string text;  // UTF-8
  float fontSize = 28;
  Align align = Align::Center;
  bool bold = false;
  static void describe(ClassBuilder<Text>& c);
};

class Button : public Behaviour {
 public:
  BoundEvent onClick;
  bool interactable = true;
  Color normalTint = Color::white();
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.5f};
  bool pressed = false;  // held down by a pointer right now
  // Fires the click as a pointer release over the button would.
  void click();
  static void describe(ClassBuilder<Button>& c);
};

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;
  static void describe(ClassBuilder<ToggleGroup>& c);
};

class Toggle : public Behaviour {
 public:
  bool isOn = false;
  Ref<ToggleGroup> group;
  Ref<SceneObject> checkmark;  // shown while on
  BoundEvent onValueChanged;   // receives the new state
  // Fires onValueChanged only when the state changes; the group turns the others off.
  void setIsOn(bool on);
  void onEnable() override;
  static void describe(ClassBuilder<Toggle>& c);
};

class Slider : public Behaviour {
 public:
  float minValue = 0, maxValue = 1, value = 0;
  bool wholeNumbers = false;
  BoundEvent onValueChanged;  // receives the new value
  void setValue(float v);
  float normalized() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0; }
  static void describe(ClassBuilder<Slider>& c);
};

class Scrollbar : public Behaviour {
 public:
  float value = 0;  // 0..1
  BoundEvent onValueChanged;
  void setValue(float v);
  static void describe(ClassBuilder<Scrollbar>& c);
};

class InputField : public Behaviour {
 public:
  std::string text;
  int characterLimit = 0;  // 0 = none
  bool focused = false;
  BoundEvent onEndEdit;
  void type(const std::string& utf8);  // keyboard typing while focused
  void backspace();
  static void describe(ClassBuilder<InputField>& c);
};

struct PointerData {
  Vec2 position;  // window pixels, x right, y up
  Vec2 delta;
  int pointerId = 0;
  bool consumed = false;
};

// Lists of callbacks per pointer event kind, on one control.
class PointerEvents : public Behaviour {
 public:
  enum class Kind { Down = 0, Up = 1, Click = 2, BeginDrag = 3, Drag = 4, EndDrag = 5, Enter = 6, Exit = 7 };
  using Callback = std::function<void(PointerData&)>;
  struct Entry {
    Kind kind;
    Callback fn;
  };
  std::vector<Entry> entries;
  BoundEvent onDown, onUp;  // authored (hold buttons: forks, pedals)
  void add(Kind k, Callback fn) { entries.push_back({k, std::move(fn)}); }
  void dispatch(Kind k, PointerData& d);
  static void describe(ClassBuilder<PointerEvents>& c);
};

}  // namespace pf
