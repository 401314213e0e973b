// UI controls on scene objects, driven through the engine's frame loop with queued pointer input,
// headless (layout and hit testing run without a GL context).
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

using namespace pf;

namespace {

// Builds controls on a canvas, queues pointer, key and text input, and steps the engine so that
// the UI system handles it. Listeners and the probe's bound operations append words to this shared
// string, so a single comparison checks which calls ran, how often and in what order. The fixture
// empties it before each test, and a test with several phases clears it between them. The window
// is 1280x720 with y going up, so a control placed at (x, y) under the canvas has its centre at
// pixel (640 + x, 360 + y) until a test resizes the window or sets a scale.
std::string g_log;
void note(const std::string& s) { g_log += (g_log.empty() ? "" : " ") + s; }

// Target of authored bound calls.
class UiProbe : public Behaviour {
 public:
  void Hit() { note("authored"); }
  // std::to_string writes six decimals; the first four characters keep two of them, so 1 is noted
  // as value=1.00.
  void Value(float v) { note("value=" + std::to_string(v).substr(0, 4)); }
  void Flag(bool b) { note(b ? "on" : "off"); }
  static void describe(ClassBuilder<UiProbe>& c) {
    c.op("Hit", &UiProbe::Hit);
    c.op("Value", &UiProbe::Value);
    c.op("Flag", &UiProbe::Flag);
  }
};

struct Ui : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  // Members are initialised in the order they are declared, so the engine has to stay above this
  // line.
  UiSystem* ui = installUi(engine);
  SceneObject* canvas = nullptr;
  UiProbe* probe = nullptr;

  void SetUp() override {
    g_log.clear();
    // Log lines outlive a test, and a line left from an earlier one could satisfy a Log::contains
    // check.
    Log::clear();
    Log::setEcho(false);
    engine.input().setWindowSize(1280, 720);
    canvas = engine.createObject("Canvas");
    canvas->addBehaviour<Canvas>();
    probe = engine.createObject("Probe")->addBehaviour<UiProbe>();
  }
  // A control: a rect at `pos` (layout units from the canvas centre) with an image.
  SceneObject* control(const std::string& name, Vec2 pos, Vec2 size,
                       SceneObject* parent = nullptr) {
    SceneObject* o = (parent ? parent : canvas)->createChild(name);
    auto* rt = o->addBehaviour<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    // The image is what takes the pointer and what drawn() finds, so tests switch it off or clear
    // its raycastTarget to let a press through.
    o->addBehaviour<Image>();
    return o;
  }
  void frame() { engine.step(1.0 / 60); }
  // Press and release are handled in the same frame, so a click must not depend on a frame passing
  // between them. Use pointer() to look at the state while a finger is down.
  void tap(Vec2 px, int id = 0) {
    engine.input().queuePointer({PointerKind::Down, id, px});
    engine.input().queuePointer({PointerKind::Up, id, px});
    frame();
  }
  void pointer(PointerKind k, Vec2 px, int id = 0) {
    engine.input().queuePointer({k, id, px});
    frame();
  }
  BoundCall authored(const char* op) {
    BoundCall c;
    // The call names the probe's object and an operation by its text, which must match a name
    // given in UiProbe::describe.
    c.target = &probe->object();
    c.op = op;
    return c;
  }
  // Searches the list built by the last frame, so step a frame after a change before asking. The
  // result is null when the object drew no quad.
  const UiDrawItem* drawn(const std::string& path) {
    for (auto& it : ui->drawList().items)
      if (it.object && it.object->path() == path && it.kind == UiDrawItem::Kind::Quad) return &it;
    return nullptr;
  }
};

const Vec2 kCentre{640, 360};

}  // namespace

PF_REGISTER(UiProbe)

TEST_F(Ui, ButtonClickRunsAuthoredThenRuntimeListenersFromASnapshot) {
  auto* b = control("Play", {0, 0}, {200, 80})->addBehaviour<Button>();
  b->onClick.add(authored("Hit"));
  // Only the address is used: together with the name Skip it tells removeListeners which entries
  // to take out.
  int owner = 0;
  b->onClick.addListener([] { note("skip"); }, &owner, "Skip");
  b->onClick.addListener([] { note("skip"); }, &owner, "Skip");  // duplicates each run
  b->onClick.addListener([b] {
    note("late");
    b->onClick.addListener([] { note("added-during-click"); });
  });
  tap(kCentre);
  EXPECT_EQ(g_log, "authored skip skip late")
      << "a listener added during the click waits for the next one";

  g_log.clear();
  b->onClick.removeListeners(&owner, "Skip");  // every copy of that one
  // The first click left one extra listener behind, which runs now. This click adds another, which
  // removeAllListeners drops before it can run.
  tap(kCentre);
  EXPECT_EQ(g_log, "authored late added-during-click");

  g_log.clear();
  b->onClick.removeAllListeners();
  tap(kCentre);
  EXPECT_EQ(g_log, "authored") << "authored calls are not run-time listeners";

  g_log.clear();
  // The button covers y from 320 to 400, so 460 misses it.
  tap({640, 460});  // above the button
  b->interactable = false;
  tap(kCentre);
  EXPECT_EQ(g_log, "") << "a miss and a non-interactable button click nothing";
}

TEST_F(Ui, ButtonTintFollowsPressAndInteractable) {
  SceneObject* o = control("Play", {0, 0}, {200, 80});
  auto* b = o->addBehaviour<Button>();
  // Red and alpha are 1, so a tint multiplied into them reads back as the tint's own component in
  // the checks below.
  o->get<Image>()->color = {1, 0, 0, 1};
  frame();
  ASSERT_TRUE(drawn("/Canvas/Play"));
  EXPECT_EQ(drawn("/Canvas/Play")->color, Color(1, 0, 0, 1));
  pointer(PointerKind::Down, kCentre);
  EXPECT_TRUE(b->pressed);
  EXPECT_FLOAT_EQ(drawn("/Canvas/Play")->color.r, b->pressedTint.r);
  pointer(PointerKind::Up, kCentre);
  EXPECT_FALSE(b->pressed);
  b->interactable = false;
  frame();
  EXPECT_FLOAT_EQ(drawn("/Canvas/Play")->color.a, b->disabledTint.a);
}

TEST_F(Ui, TopMostRaycastTargetTakesThePointer) {
  auto* b = control("Play", {0, 0}, {200, 80})->addBehaviour<Button>();
  b->onClick.addListener([] { note("click"); });
  SceneObject* overlay = control("Overlay", {0, 0}, {400, 400});  // a later sibling: on top
  SceneObject* label = control("Label", {0, 0}, {100, 30}, &b->object());
  label->get<Image>()->raycastTarget = true;  // a child inside the button passes to the button

  tap(kCentre);
  EXPECT_EQ(g_log, "") << "the overlay blocks the button";
  overlay->get<Image>()->raycastTarget = false;
  tap(kCentre);
  EXPECT_EQ(g_log, "click") << "a graphic that is no raycast target lets the pointer through";
  g_log.clear();
  overlay->get<Image>()->raycastTarget = true;
  // raycastTarget is true again, so the click can only get through because the image is disabled.
  overlay->get<Image>()->setEnabled(false);  // hidden without deactivating
  tap(kCentre);
  EXPECT_EQ(g_log, "click");
  EXPECT_EQ(drawn("/Canvas/Overlay"), nullptr) << "a disabled image is not drawn";
  g_log.clear();
  overlay->setActive(true);
  // The image is enabled again so that the inactive object alone explains the next click.
  overlay->get<Image>()->setEnabled(true);
  overlay->setActive(false);
  tap(kCentre);
  EXPECT_EQ(g_log, "click") << "an inactive object neither";
}

TEST_F(Ui, ToggleGroupKeepsExactlyOneOn) {
  auto* group = canvas->addBehaviour<ToggleGroup>();
  std::vector<Toggle*> t;
  for (int i = 0; i < 3; ++i) {
    // The centres land at x 440, 640 and 840, and each toggle is 100 wide, so a tap at 640 can hit
    // only the middle one.
    SceneObject* o = control("T" + std::to_string(i), {-200.0f + 200 * i, 0}, {100, 100});
    t.push_back(o->addBehaviour<Toggle>());
    t[i]->group = group;
    t[i]->onValueChanged.addValueListener(
        [i](const Arg& a) { note("t" + std::to_string(i) + (a.b ? "+" : "-")); });
  }
  // Writing the field directly skips the listeners, so the log is still empty when the tap comes.
  t[0]->isOn = true;
  t[1]->onValueChanged.add(authored("Flag"));  // authored without an argument: gets the new state

  tap({640, 360});  // the middle toggle
  // The old toggle reports off before the new one reports on. Within t1, the authored Flag call
  // runs ahead of the run-time listener.
  EXPECT_EQ(g_log, "t0- on t1+");
  EXPECT_FALSE(t[0]->isOn);
  EXPECT_TRUE(t[1]->isOn);
  g_log.clear();
  tap({640, 360});
  EXPECT_EQ(g_log, "") << "clicking the lit one changes nothing";
  EXPECT_TRUE(t[1]->isOn);
  t[1]->setIsOn(true);
  EXPECT_EQ(g_log, "") << "setting the same value from code fires nothing";
  t[2]->setIsOn(true);
  EXPECT_EQ(g_log, "off t1- t2+")
      << "setting from code fires on change and turns the group's other off";
}

TEST_F(Ui, SliderFollowsThePointerAndScrollbarFiresOnChange) {
  SceneObject* o = control("Slider", {0, 0}, {400, 40});  // 440..840 on screen
  auto* s = o->addBehaviour<Slider>();
  s->minValue = 0;
  s->maxValue = 100;
  SceneObject* fill = control("Fill", {0, 0}, {0, 0}, o);
  s->fillRect = fill;
  s->onValueChanged.addValueListener([](const Arg& a) { note(std::to_string(int(a.f))); });
  // The track starts at 440 and is 400 wide: (540 - 440) / 400 is 0.25, and so 25 of 100.
  pointer(PointerKind::Down, {540, 360});
  EXPECT_FLOAT_EQ(s->value, 25);
  // x 740 gives 300 / 400, so 75. The slider's height ends at y 380, so 400 is outside it. The
  // next move, to x 2000, is clamped to 100, and the release there adds no further entry.
  pointer(PointerKind::Move, {740, 400});  // a drag, off the slider's height: keeps going
  pointer(PointerKind::Move, {2000, 400});
  pointer(PointerKind::Up, {2000, 400});
  EXPECT_FLOAT_EQ(s->value, 100);
  EXPECT_EQ(g_log, "25 75 100");
  // The fill is sized through its anchor, which follows the value as a fraction of the range: 100
  // of 100 gives 1.
  EXPECT_FLOAT_EQ(fill->get<RectTransform>()->anchorMax.x, 1.0f);
  s->setValue(-5);
  EXPECT_FLOAT_EQ(s->value, 0) << "clamped to the authored range";

  g_log.clear();
  auto* gear = control("Gear", {0, -200}, {100, 40})->addBehaviour<Scrollbar>();
  gear->onValueChanged.add(authored("Value"));
  gear->setValue(1);
  gear->setValue(1);
  gear->setValue(0);
  EXPECT_EQ(g_log, "value=1.00 value=0.00") << "value-changed only on a change";
}

TEST_F(Ui, InputFieldTypesWithCaretAndLimitAndEndsEdit) {
  SceneObject* o = control("Name", {0, 0}, {300, 60});
  auto* f = o->addBehaviour<InputField>();
  f->characterLimit = 6;
  auto* shown = o->createChild("Text")->addBehaviour<Text>();
  f->textComponent = shown;
  f->onEndEdit.addValueListener([](const Arg& a) { note("end:" + a.s); });

  // Text that arrives without focus is dropped and not kept: after the tap, typing Rover gives
  // just Rover.
  engine.input().queueText("ignored");
  frame();
  EXPECT_EQ(f->text, "") << "no typing before focus";
  tap(kCentre);
  EXPECT_EQ(ui->focusedField(), f);
  engine.input().queueText("Rover");
  frame();
  EXPECT_EQ(shown->text, "Rover|") << "the caret shows while focused";
  // Moves the caret from the end to between e and r, where the next characters go in.
  engine.input().queueKey(Key::Left, true);
  frame();
  engine.input().queueKey(Key::Left, false);
  engine.input().queueText("\xf0\x9f\x9a\x97");  // two units: one over the limit of 6
  frame();
  EXPECT_EQ(f->text, "Rover") << "a character that does not fit whole is refused";
  // One unit still fits, as the sixth, and lands before the r. The Backspace that follows removes
  // the character left of the caret, which is this x.
  engine.input().queueText("x");
  frame();
  EXPECT_EQ(f->text, "Rovexr") << "typed at the caret";
  engine.input().queueKey(Key::Backspace, true);
  frame();
  engine.input().queueKey(Key::Backspace, false);
  EXPECT_EQ(f->text, "Rover");
  // Pressing away from the field drops the focus, which fires onEndEdit and takes the caret mark
  // out of the shown text. The mark was never part of the field's own text.
  tap({100, 100});  // elsewhere
  EXPECT_EQ(g_log, "end:Rover");
  EXPECT_EQ(ui->focusedField(), nullptr);
  EXPECT_EQ(shown->text, "Rover");
  f->setText("  spaced  ");
  EXPECT_EQ(f->getText(), "  spac") << "no trimming; cut to the limit";
}

TEST_F(Ui, PointerEventListsDeliverPixelsAndKeepDraggingAcrossFingers) {
  // A wheel that listens for down, drag and end-drag, and a pedal held by another finger.
  SceneObject* wheel = control("Wheel", {-300, 0}, {200, 200});  // centre at (340, 360)
  auto* pe = wheel->addBehaviour<PointerEvents>();
  pe->add(PointerEvents::Kind::Down, [](PointerData& d) {
    d.consume();
    note("down@" + std::to_string(int(d.position.x)) + "," + std::to_string(int(d.position.y)) +
         "#" + std::to_string(d.pointerId));
  });
  pe->add(PointerEvents::Kind::Drag,
          [](PointerData& d) { note("drag@" + std::to_string(int(d.position.y))); });
  pe->add(PointerEvents::Kind::EndDrag, [](PointerData&) { note("end"); });
  SceneObject* pedal = control("Pedal", {400, -200}, {100, 100});  // centre at (1040, 160)
  pedal->addBehaviour<PointerEvents>()->onDown.add(authored("Hit"));

  // Finger 1 holds the wheel while finger 2 presses the pedal. The pedal's press must not end or
  // take over the wheel's drag, so finger 1's later move and release still reach the wheel.
  pointer(PointerKind::Down, {340, 360}, 1);
  EXPECT_TRUE(ui->pointerOverUi(1));
  pointer(PointerKind::Down, {1040, 160}, 2);
  pointer(PointerKind::Move, {340, 700}, 1);  // well off the wheel, still its drag
  pointer(PointerKind::Up, {340, 700}, 1);
  EXPECT_EQ(g_log, "down@340,360#1 authored drag@700 end");

  g_log.clear();
  tap({340, 360}, 3);
  EXPECT_EQ(g_log, "down@340,360#3") << "a tap without a drag gets no end-drag";
  // The wheel spans 240 to 440 by 260 to 460 and the pedal lies far to the right, so this point
  // has only the bare canvas under it.
  pointer(PointerKind::Down, {100, 650}, 4);
  EXPECT_FALSE(ui->pointerOverUi(4)) << "a press on no control belongs to the world";
}

TEST_F(Ui, ScriptClickByPathAndRectScreenPosition) {
  SceneObject* panel = control("Panel", {0, 0}, {600, 400});
  panel->get<Image>()->raycastTarget = false;
  auto* b = control("Next", {200, -100}, {120, 60}, panel)->addBehaviour<Button>();
  b->onClick.addListener([] { note("next"); });
  panel->setActive(true);
  control("Icon", {0, 0}, {20, 20}, &b->object());

  EXPECT_TRUE(engine.scriptClick("/Canvas/Panel/Next/Icon")) << "the icon's button takes the click";
  EXPECT_EQ(g_log, "next");
  EXPECT_FALSE(engine.scriptClick("/Canvas/Panel")) << "nothing clickable there";
  EXPECT_FALSE(engine.scriptClick("/Canvas/Nope"));
  // The button itself stays active; hiding its parent is enough to make the click fail and log the
  // reason.
  panel->setActive(false);
  EXPECT_FALSE(engine.scriptClick("/Canvas/Panel/Next"));
  EXPECT_TRUE(Log::contains("UI click: /Canvas/Panel/Next is not active"));
  panel->setActive(true);

  // Screen position: the pivot in window pixels, worked out at once and after a resize.
  auto* rt = b->object().get<RectTransform>();
  // The panel is centred, so the button's pivot is at 640 + 200 and 360 - 100.
  EXPECT_EQ(rt->screenPosition(), Vec2(840, 260));
  engine.input().setWindowSize(2560, 1440);
  frame();
  // Twice the window in both directions gives a scale of 2, so 840 and 260 double, and the width
  // of 120 becomes 240 pixels.
  EXPECT_EQ(rt->screenPosition(), Vec2(1680, 520));
  EXPECT_FLOAT_EQ(rt->screenRect.w, 240);
  EXPECT_FLOAT_EQ(rt->screenScale, 2);
  // The object's own transform scale (a tween's) sizes the control too.
  panel->transform().setLocalScale({0.5f, 0.5f, 1});
  // The button's offset of (200, -100) is halved by the panel and doubled by the window, so it is
  // 200 and 100 pixels from the centre at (1280, 720). No frame runs in between: the position is
  // worked out when asked for.
  EXPECT_EQ(rt->screenPosition(), Vec2(1280 + 200, 720 - 100));
}

TEST_F(Ui, LabelTextHoldsHalfAPairBetweenAppends) {
  auto* t = canvas->createChild("Label")->addBehaviour<Text>();
  t->text = "car ";
  std::u16string car = u"\U0001F697";
  // The character takes two UTF-16 units. After the first, the count is 4 + 1, and the frame that
  // follows must cope with a label holding only half a character.
  t->appendUnit(car[0]);
  EXPECT_EQ(t->unitCount(), 5u);
  frame();
  t->appendUnit(car[1]);
  EXPECT_EQ(t->text, "car \xf0\x9f\x9a\x97");
  EXPECT_EQ(t->unitCount(), 6u);
  frame();
  bool found = false;
  for (auto& it : ui->drawList().items)
    if (it.kind == UiDrawItem::Kind::Text && it.object == &t->object()) found = it.text == t->text;
  EXPECT_TRUE(found);
}

// The player's UI scale: a panel counts with what hangs outside its rect (a caption under a
// pedal), and panels of different full-screen layers keep apart as siblings do.
TEST_F(Ui, UserScaleKeepsCaptionsOnScreenAndPanelsOfOtherLayersApart) {
  // Built hidden and shown once placed: a rect's home is where it stands when it first wakes.
  auto layer = [&](const std::string& name) {
    SceneObject* o = canvas->createChild(name);
    o->setActive(false);
    auto* rt = o->addBehaviour<RectTransform>();
    // Anchors at opposite corners with no size of its own make the object fill the canvas, which
    // is what marks it as a layer and not a panel.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return o;
  };
  // A pedal near the bottom, its caption hung 40 below it, the caption's bottom 10 above the edge.
  SceneObject* pedals = layer("Pedals");
  // On screen the pedal's centre is at y 120, and its caption reaches 110 below that. Growing
  // about the centre therefore leaves room for a scale of at most 120 / 110, about 1.09, before
  // the caption crosses the window's edge.
  SceneObject* pedal = control("Pedal", {400, -240}, {100, 160}, pedals);
  control("Caption", {0, -100}, {100, 20}, pedal);
  // A lever of another layer 20 above the pedal, and one far off.
  SceneObject* gear = layer("Gear");
  SceneObject* lever = control("Lever", {400, -60}, {100, 40}, gear);
  SceneObject* alone = control("Alone", {-300, 0}, {100, 100}, gear);
  pedals->setActive(true);
  gear->setActive(true);
  // The scale is static and so shared by all tests in the process; the last line sets it back to 1
  // so that later ones are laid out at normal size.
  Canvas::setUserScale(1.5f);
  frame();
  auto bounds = [](SceneObject* o) { return o->get<RectTransform>()->screenRect; };
  auto caption = bounds(engine.find("Canvas/Pedals/Pedal/Caption"));
  EXPECT_GE(caption.y, -0.5f) << "the caption stays on the window";
  auto p = bounds(pedal), l = bounds(lever);
  EXPECT_LE(p.y + p.h, l.y + 0.5f) << "the pedal stops where it would touch the lever";
  EXPECT_GT(p.h, 160.5f) << "both still grow that far";
  // Nothing stands near this panel, so its width of 100 grows by the full 1.5.
  EXPECT_NEAR(bounds(alone).w, 150, 0.5f) << "a panel with room takes the whole scale";
  Canvas::setUserScale(1);
}
