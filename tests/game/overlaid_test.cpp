// A panel open over a screen (or over another panel) is what the player reads: its card hides all
// that lies under it, and nothing of the screen under it (the HUD, a bay's bar) is drawn over it.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/play/GameManager.h"
#include "game/play/ParkingProgressBar.h"
#include "platform/ui/ui_system.h"

namespace {

bool within(const pf::SceneObject* o, const pf::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

struct Overlaid : GameFixture {
  void play(int level) {
    answerFirstRun();
    ASSERT_TRUE(openLevel(level, 1));
    frames(3);
    if (level != 1) closeHelp();
  }
  void menu() {
    answerFirstRun();
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(30);
  }
  void click(const std::string& path) { ASSERT_TRUE(engine.scriptClick(path)) << path; }
};

struct OverlaidCase {
  const char* name;
  std::function<void(Overlaid&)> open;
};

}  // namespace

TEST_F(Overlaid, AnOpenPanelHidesWhatIsUnderItAndNothingIsDrawnOverIt) {
  const OverlaidCase cases[] = {
      {"pause", [](Overlaid& t) { t.play(2), t.click("/Canvas/Pause Button"); }},
      {"pause with a bay's bar filling",
       [](Overlaid& t) {
         t.play(2);
         // The bar of a bay of this level, as the bay shows it while the car stands in it.
         ParkingProgressBar* bar = nullptr;
         for (ParkingProgressBar* b : t.engine.findObjectsOfType<ParkingProgressBar>(true))
           if (within(&b->object(), t.engine.find("/Levels/Level 2"))) bar = b;
         ASSERT_TRUE(bar);
         bar->object().parent()->setActive(true);  // the bay, open here before its task
         bar->object().setActive(true);
         t.frames(5);
         bool drawn = false;
         for (const auto& it : t.engine.system<pf::UiSystem>()->drawList().items)
           drawn |= within(it.object, &bar->object());
         ASSERT_TRUE(drawn) << "the bar shows over the level";
         t.frames(5);
         t.click("/Canvas/Pause Button");
       }},
      {"options over the pause panel",
       [](Overlaid& t) {
         t.play(2), t.click("/Canvas/Pause Button");
         t.frames(30);
         t.click("/Canvas/Pause Dialogue/Card/Options Button");
       }},
      {"settings over the pause panel",
       [](Overlaid& t) {
         t.play(2), t.click("/Canvas/Pause Button");
         t.frames(30);
         t.click("/Canvas/Pause Dialogue/Card/Settings Button");
       }},
      {"the help on level 1", [](Overlaid& t) { t.play(1); }},
      {"options over the main menu",
       [](Overlaid& t) { t.menu(), t.click("/Canvas/Main Menu/Options"); }},
  };
  for (const OverlaidCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.open(*this);
    if (HasFatalFailure()) return;
    frames(60);  // past every opening animation
    auto* ui = engine.system<pf::UiSystem>();
    ASSERT_FALSE(ui->layers().empty());
    const pf::SceneObject* top = ui->topLayerRoot();
    const pf::SceneObject* backdrop = ui->nodes()[ui->layers().back().index].object.get();
    const auto& items = ui->drawList().items;
    size_t from = items.size();
    for (size_t i = 0; i < items.size() && from == items.size(); ++i)
      if (items[i].object == backdrop) from = i;
    ASSERT_LT(from, items.size()) << "the panel's backdrop is drawn";
    // Its card: the first panel picture drawn after the backdrop.
    const pf::UiDrawItem* card = nullptr;
    for (size_t i = from + 1; i < items.size() && !card; ++i)
      if (items[i].kind == pf::UiDrawItem::Kind::Quad && items[i].sprite == "Panel")
        card = &items[i];
    ASSERT_TRUE(card);
    EXPECT_GE(card->color.a, 0.999f) << "its card lets nothing under it show through";
    for (size_t i = from; i < items.size(); ++i)
      EXPECT_TRUE(within(items[i].object, top))
          << (items[i].object ? items[i].object->path() : std::string("?"))
          << " is drawn over the open panel";
  }
}
