// Pointer routing over a small laid-out tree. Each test reads as a script of pointer input and
// the log of events the controls received.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/pointer_router.h"
#include "platform/ui/rect_layout.h"

using namespace pf;

namespace {

// canvas (1280x720, one unit = one pixel)
//   list    (left half; drag handlers)             target 1
//     item  (200x100 at (320, 360); down/up/click) target 2
//   wheel   (200x200 at (960, 360); down/drag)     target 3
//   pedal   (100x100 at (1200, 100); down/up)      target 4
class Ui : public UiTargets {
 public:
  Ui() {
    RectData left = RectData::stretch();
    left.anchorMax = {0.5f, 1};
    // The order of the add calls fixes the numbers: the list takes tree index 0, which the item
    // below names as its parent.
    add("list", {left, -1, true, true}, {UiEvent::BeginDrag, UiEvent::Drag, UiEvent::EndDrag});
    add("item", {RectData::at({0.5f, 0.5f}, {0, 0}, {200, 100}), 0, true, true},
        {UiEvent::Down, UiEvent::Up, UiEvent::Click, UiEvent::Enter, UiEvent::Exit});
    add("wheel", {RectData::at({0.75f, 0.5f}, {0, 0}, {200, 200}), -1, true, true},
        {UiEvent::Down, UiEvent::Drag, UiEvent::EndDrag});
    add("pedal", {RectData::at({0, 0}, {1200, 100}, {100, 100}), -1, true, true},
        {UiEvent::Down, UiEvent::Up});
    tree.layout(CanvasScaling{}, {1280, 720});
  }

  // The tree counts from 0 and answers -1 for a miss, so one is added: the item at index 1 becomes
  // target 2, and a miss becomes 0, the "no target" value.
  UiTarget hitTest(Vec2 p) override { return UiTarget(tree.hitTest(p) + 1); }
  // Shifted the same way: the item's parent index 0 gives target 1, the list, and a root's parent
  // -1 gives 0, which ends a walk upwards.
  UiTarget parentOf(UiTarget t) override { return UiTarget(tree.node(int(t) - 1).parent + 1); }
  bool handles(UiTarget t, UiEvent e) override { return handlers[t - 1].count(e) > 0; }
  // Target 0 is ruled out first, since it would index the tree at -1. Only the control's own flag
  // is read, not its parents'.
  bool alive(UiTarget t) override { return t && tree.node(int(t) - 1).active; }
  // Writes one "name:Event" entry, with "#id" added for a non-zero pointer. Pointer 0, the mouse
  // in these scripts, therefore stays bare.
  void deliver(UiTarget t, UiEvent e, UiPointerData& d) override {
    if (!log.empty()) log += " ";
    log += names[t - 1] + ":" + uiEventName(e);
    if (d.pointerId) log += "#" + std::to_string(d.pointerId);
    last = d;
    // Switched off while the click is still being delivered, so the router meets a dead target in
    // the middle of handling a release.
    if (e == UiEvent::Click && hideItemOnClick) tree.node(1).active = false;
  }

  // Tree, names and handlers grow together, so one index finds the same control in all three.
  void add(std::string name, LayoutNode n, std::set<UiEvent> h) {
    tree.add(n);
    names.push_back(std::move(name));
    handlers.push_back(std::move(h));
  }

  // Empties the log as it reads it, so each expectation covers just the events since the previous
  // take.
  std::string take() { return std::exchange(log, ""); }

  LayoutTree tree;
  std::vector<std::string> names;
  std::vector<std::set<UiEvent>> handlers;
  std::string log;
  UiPointerData last;
  bool hideItemOnClick = false;
};

using K = UiPointerInput::Kind;
// kNothing is right of the list's edge at x 640, above the wheel's top at y 460 and left of the
// pedal's edge at x 1150.
const Vec2 kItem{320, 360}, kWheel{960, 360}, kPedal{1200, 100}, kNothing{960, 650};

}  // namespace

TEST(PointerRouter, TapClicksAndPressRoutesToTheInnermostHandler) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 0, kItem}, ui);
  EXPECT_TRUE(r.pressedOnUi(0));
  r.handle({K::Up, 0, kItem + Vec2{3, 0}}, ui);  // a small wobble is still a tap
  EXPECT_EQ(ui.take(), "item:Enter item:Down item:Up item:Click")
      << "no drag: the list never hears of it";
  EXPECT_FALSE(r.isPressed(0));

  r.handle({K::Down, 0, kNothing}, ui);
  EXPECT_FALSE(r.pressedOnUi(0)) << "a press on empty screen belongs to the world";
  r.handle({K::Up, 0, kNothing}, ui);
  EXPECT_EQ(ui.take(), "item:Exit") << "the mouse left the item when it pressed elsewhere";
}

TEST(PointerRouter, ReleaseAwayFromThePressedControlGivesUpButNoClick) {
  Ui ui;
  // With its drag handlers left in, the list would take over the drag on the move below and the
  // item would get its up at that point, not at the release.
  ui.handlers[0].clear();  // the list does not scroll here
  PointerRouter r;
  r.handle({K::Down, 0, kItem}, ui);
  r.handle({K::Move, 0, kNothing}, ui);
  // The up goes to the pressed item although the pointer is over nothing; the click needs the
  // release to be over the item as well.
  r.handle({K::Up, 0, kNothing}, ui);
  EXPECT_EQ(ui.take(), "item:Enter item:Down item:Exit item:Up");

  // Back over it before the release: the click counts again.
  r.handle({K::Down, 0, kItem}, ui);
  r.handle({K::Move, 0, kNothing}, ui);
  r.handle({K::Move, 0, kItem}, ui);
  r.handle({K::Up, 0, kItem}, ui);
  EXPECT_EQ(ui.take(), "item:Enter item:Down item:Exit item:Enter item:Up item:Click");
}

TEST(PointerRouter, DragKeepsGoingToThePressedControlAfterLeavingIt) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 0, kWheel}, ui);
  // The offset is about 7 units long; the 20 of the next move is enough to start the drag.
  r.handle({K::Move, 0, kWheel + Vec2{5, 5}}, ui);  // under the threshold: nothing yet
  EXPECT_EQ(ui.take(), "wheel:Down");
  // The move that crosses the threshold already delivers a drag, so this one and the next give the
  // two in the final log.
  r.handle({K::Move, 0, kWheel + Vec2{20, 0}}, ui);
  EXPECT_TRUE(r.isDragging(0));
  r.handle({K::Move, 0, kNothing}, ui);  // off the wheel
  EXPECT_EQ(ui.last.position, kNothing);
  EXPECT_EQ(ui.last.pressPosition, kWheel);
  // The delta runs from the previous position, not from the press: (960, 650) minus (980, 360) is
  // (-20, 290).
  EXPECT_EQ(ui.last.delta, kNothing - (kWheel + Vec2{20, 0}));
  r.handle({K::Up, 0, kNothing}, ui);
  EXPECT_EQ(ui.take(), "wheel:Drag wheel:Drag wheel:EndDrag")
      << "the wheel has no begin-drag or up handler";
}

TEST(PointerRouter, TapWithoutDragGetsNoEndDrag) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 0, kWheel}, ui);
  r.handle({K::Up, 0, kWheel}, ui);
  EXPECT_EQ(ui.take(), "wheel:Down") << "a steering wheel tapped stays held until a drag ends";
}

TEST(PointerRouter, ScrollingAListCancelsTheItemsClick) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 0, kItem}, ui);
  // The item has no drag handlers, so the drag goes to its parent. The pointer, now at y 390, is
  // still inside the item (310 to 410), hence no exit in the log.
  r.handle({K::Move, 0, kItem + Vec2{0, 30}}, ui);
  // The release is 30 units away from the last move, so it delivers a second drag before the end.
  // A release at the last position, as in the wheel test, adds none.
  r.handle({K::Up, 0, kItem}, ui);
  EXPECT_EQ(ui.take(),
            "item:Enter item:Down list:BeginDrag item:Up list:Drag list:Drag list:EndDrag")
      << "the item lets go when the list takes the drag, and is not clicked on release";
}

TEST(PointerRouter, FingersAreRoutedIndependently) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 1, kWheel}, ui);
  r.handle({K::Down, 2, kPedal}, ui);
  r.handle({K::Move, 1, kWheel + Vec2{0, 40}}, ui);
  r.handle({K::Up, 2, kPedal}, ui);
  EXPECT_TRUE(r.isPressed(1));
  EXPECT_FALSE(r.isPressed(2));
  r.handle({K::Up, 1, kWheel + Vec2{0, 40}}, ui);
  EXPECT_EQ(ui.take(), "wheel:Down#1 pedal:Down#2 wheel:Drag#1 pedal:Up#2 wheel:EndDrag#1");
}

TEST(PointerRouter, FingerLeavesAtReleaseMouseStays) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 3, kItem}, ui);
  // A lifted finger no longer hovers anything, so its exit follows the click. Pointer 0 keeps its
  // hover after an up.
  r.handle({K::Up, 3, kItem}, ui);
  EXPECT_EQ(ui.take(), "item:Enter#3 item:Down#3 item:Up#3 item:Click#3 item:Exit#3");
  r.handle({K::Move, 0, kItem}, ui);
  r.handle({K::Move, 0, kItem + Vec2{1, 1}}, ui);
  EXPECT_EQ(ui.take(), "item:Enter") << "hovering the mouse enters once";
}

TEST(PointerRouter, ControlsThatVanishMidPressAreDropped) {
  Ui ui;
  PointerRouter r;
  // A click handler that hides its own button: nothing more goes to it.
  ui.hideItemOnClick = true;
  r.handle({K::Down, 3, kItem}, ui);
  // A finger's release normally ends with an exit, but the item is inactive by then, so the log
  // stops at the click.
  r.handle({K::Up, 3, kItem}, ui);
  EXPECT_EQ(ui.take(), "item:Enter#3 item:Down#3 item:Up#3 item:Click#3");

  // A pressed pedal deactivated before the release gets no up.
  r.handle({K::Down, 0, kPedal}, ui);
  // Tree index 3 is the pedal, target 4.
  ui.tree.node(3).active = false;
  r.handle({K::Up, 0, kPedal}, ui);
  EXPECT_EQ(ui.take(), "pedal:Down");
}

TEST(PointerRouter, ASecondDownWithoutUpClosesTheFirstPress) {
  Ui ui;
  PointerRouter r;
  r.handle({K::Down, 0, kItem}, ui);
  // The old press is closed first, with an up and no click; then the hover leaves the item, and
  // only after that does the pedal get its down.
  r.handle({K::Down, 0, kPedal}, ui);
  r.handle({K::Up, 0, kPedal}, ui);
  EXPECT_EQ(ui.take(), "item:Enter item:Down item:Up item:Exit pedal:Down pedal:Up")
      << "no click for the lost press";
}
