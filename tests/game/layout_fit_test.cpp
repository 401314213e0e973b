// Every screen and panel of the game, the HUD too, laid out at the player's UI scales and at a small
// window: no two controls overlap, no text spills out of its box, over a control that is not its
// own or off the window, and nothing the player can press is off-screen. Read from the rects and
// text layouts the UI system already works out (the real fonts' metrics), never from pixels.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/vehicles/Autopilot.h"
#include "game/play/GameManager.h"
#include "game/play/InstantReplay.h"
#include "platform/engine/events.h"
#include "platform/render/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_system.h"

namespace {

using pf::Vec2;

struct Box {
  Vec2 lo, hi;
  float w() const { return hi.x - lo.x; }
  float h() const { return hi.y - lo.y; }
};
// How far two boxes overlap on each axis (negative: apart).
Vec2 overlap(const Box& a, const Box& b) {
  return {std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x),
          std::min(a.hi.y, b.hi.y) - std::max(a.lo.y, b.lo.y)};
}
bool partOf(const pf::SceneObject* o, const pf::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
std::string pathOf(const pf::SceneObject* o) { return o ? o->path() : "?"; }

struct Fit : GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    pf::useRendererTextMetrics();
  }
  void TearDown() override {
    pf::setTextMeasurer(nullptr);
    pf::Canvas::setUserScale(1);
  }
  void menu() {
    answerFirstRun();
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(10);
  }
  void play(int level, const char* controls = "Buttons") {
    answerFirstRun();
    pf::Prefs::setString("Controls", controls);
    ASSERT_TRUE(openLevel(level, 1));
    frames(3);
    if (level != 1) closeHelp();
  }
  GameManager* gm() { return engine.findObjectOfType<GameManager>(); }
  // Level 1 driven to its end by the autopilot: the results card is up.
  void complete() {
    play(1);
    closeHelp();
    gm()->levelManager->get<Autopilot>()->Engage();
    for (int f = 0; f < 120 * 60 && !active("/Canvas/Results"); ++f) engine.step(1.0 / 60);
    ASSERT_TRUE(active("/Canvas/Results"));
  }
  void call(const std::string& path, const std::string& op, const std::string& cls = "") {
    pf::SceneObject* o = engine.find(path);
    ASSERT_TRUE(o) << path;
    pf::BoundEvent ev;
    pf::BoundCall c;
    c.target = o;
    c.op = op;
    c.className = cls;
    ev.add(c);
    ev.fire();
  }
  void click(const std::string& path) { ASSERT_TRUE(engine.scriptClick(path)) << path; }
  void show(const std::string& path) { call(path, "ShowDialogue", "Dialogue"); }

  // What is wrong with the screen as it is laid out now, one line each.
  std::vector<std::string> faults();
};

std::vector<std::string> Fit::faults() {
  std::vector<std::string> out;
  auto* ui = engine.system<pf::UiSystem>();
  const auto& nodes = ui->nodes();
  const pf::UiDrawList& list = ui->drawList();
  const float f = list.scale;  // window pixels per canvas unit
  const Vec2 canvas = list.canvasSize;
  // What the player sees in front: the top layer and what is drawn over it (or all, with none).
  size_t front = ui->layers().empty() ? 0 : ui->layers().back().rootIndex;
  std::map<const pf::SceneObject*, size_t> indexOf;
  for (size_t i = 0; i < nodes.size(); ++i) indexOf[nodes[i].object.get()] = i;
  auto inFront = [&](const pf::SceneObject* o) {
    auto it = indexOf.find(o);
    return it != indexOf.end() && it->second >= front;
  };
  const float slack = 2;  // canvas units: edges that touch are not an overlap

  // The controls, in canvas units.
  struct Control {
    const pf::SceneObject* object;
    Box box;
  };
  std::vector<Control> controls;
  for (size_t i = front; i < nodes.size(); ++i) {
    const auto& n = nodes[i];
    const pf::SceneObject* o = n.object.get();
    if (!o || !o->activeInHierarchy() || !n.hittable || !n.parts.interactive) continue;
    if (n.parts.button && !n.parts.button->interactable) continue;
    Box b;
    n.rect.screenBounds(b.lo, b.hi);
    b.lo = b.lo * (1 / f), b.hi = b.hi * (1 / f);
    if (b.w() < 1 || b.h() < 1) continue;
    // A surface over the whole window (the camera's drag area under the HUD) is not a control
    // that can sit over another.
    if (b.w() >= canvas.x * 0.9f && b.h() >= canvas.y * 0.9f) continue;
    controls.push_back({o, b});
    if (b.lo.x < -slack || b.lo.y < -slack || b.hi.x > canvas.x + slack ||
        b.hi.y > canvas.y + slack)
      out.push_back(pathOf(o) + " is off the window");
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Control &a = controls[i], &b = controls[j];
      if (partOf(a.object, b.object) || partOf(b.object, a.object)) continue;
      Vec2 o = overlap(a.box, b.box);
      if (o.x > slack && o.y > slack)
        out.push_back(pathOf(a.object) + " overlaps " + pathOf(b.object));
    }

  // The pictures in front stay on the window too (a card's stars, a button's icon).
  for (const pf::UiDrawItem& it : list.items) {
    if (it.kind != pf::UiDrawItem::Kind::Quad || !inFront(it.object) || it.color.a < 0.05f)
      continue;
    Box b{it.center - it.size * 0.5f, it.center + it.size * 0.5f};
    if (b.w() >= canvas.x * 0.9f || b.h() >= canvas.y * 0.9f) continue;  // a backdrop
    if (b.lo.x < -slack || b.lo.y < -slack || b.hi.x > canvas.x + slack ||
        b.hi.y > canvas.y + slack)
      out.push_back(pathOf(it.object) + " is drawn off the window");
  }

  // The texts as the renderer lays them out.
  struct Drawn {
    const pf::SceneObject* object;
    Box ink;
  };
  std::vector<Drawn> texts;
  for (size_t k = 0; k < list.items.size(); ++k) {
    const pf::UiDrawItem& it = list.items[k];
    if (it.kind != pf::UiDrawItem::Kind::Text || !inFront(it.object)) continue;
    if (std::fabs(it.rotation) > 0.5f || it.color.a < 0.05f) continue;
    pf::Rect box{it.center.x - it.size.x / 2, it.center.y - it.size.y / 2, it.size.x, it.size.y};
    pf::TextStyle st;
    st.size = it.fontSize;
    st.bold = it.bold;
    st.wrap = it.wrap;
    st.align = it.align == 0 ? pf::HAlign::Left : it.align == 2 ? pf::HAlign::Right
                                                                : pf::HAlign::Center;
    st.valign = it.valign == 0 ? pf::VAlign::Top : it.valign == 2 ? pf::VAlign::Bottom
                                                                  : pf::VAlign::Middle;
    pf::TextLayout l = pf::layoutText(it.text, st, box);
    // The line boxes hold the font's leading above and below the letters: what shows is the
    // middle of each line, about a font size tall.
    float lead = std::max(0.0f, (l.bounds.h / std::max<size_t>(1, l.lines.size()) - it.fontSize) / 2);
    Box ink{{l.bounds.x, l.bounds.y + lead}, {l.bounds.x + l.bounds.w, l.bounds.y + l.bounds.h - lead}};
    // A text under something solid drawn after it is not seen (a switch's OFF under its knob).
    bool hidden = false;
    for (size_t j = k + 1; j < list.items.size() && !hidden; ++j) {
      const pf::UiDrawItem& q = list.items[j];
      if (q.kind != pf::UiDrawItem::Kind::Quad || q.color.a < 0.99f || q.fill != 0 ||
          std::fabs(q.rotation) > 0.5f)
        continue;
      Box over{q.center - q.size * 0.5f, q.center + q.size * 0.5f};
      hidden = over.lo.x <= ink.lo.x && over.lo.y <= ink.lo.y && over.hi.x >= ink.hi.x &&
               over.hi.y >= ink.hi.y;
    }
    if (hidden) continue;
    std::string what = pathOf(it.object) + " \"" + it.text.substr(0, 24) + "\"";
    if (ink.lo.x < box.x - slack || ink.hi.x > box.x + box.w + slack ||
        ink.lo.y < box.y - slack || ink.hi.y > box.y + box.h + slack)
      out.push_back(what + " spills out of its box");
    if (ink.lo.x < -slack || ink.lo.y < -slack || ink.hi.x > canvas.x + slack ||
        ink.hi.y > canvas.y + slack)
      out.push_back(what + " runs off the window");
    texts.push_back({it.object, ink});
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      Vec2 o = overlap(texts[i].ink, texts[j].ink);
      if (texts[i].object != texts[j].object && o.x > slack && o.y > slack)
        out.push_back(pathOf(texts[i].object) + " and " + pathOf(texts[j].object) +
                      " are written over each other");
    }
    // Over a control that is not its own (nor a panel the control sits on).
    for (const Control& c : controls) {
      if (partOf(texts[i].object, c.object) || partOf(c.object, texts[i].object)) continue;
      Vec2 o = overlap(texts[i].ink, c.box);
      if (o.x > slack && o.y > slack)
        out.push_back(pathOf(texts[i].object) + " is written over " + pathOf(c.object));
    }
  }
  return out;
}

struct Screen {
  const char* name;
  std::function<void(Fit&)> open;
};

const Screen kScreens[] = {
    // The front end.
    {"splash",
     [](Fit& t) {
       ASSERT_TRUE(t.engine.openScene("Splash"));
       t.frames(30);
     }},
    {"main menu", [](Fit& t) { t.menu(); }},
    {"name entry",
     [](Fit& t) {
       ASSERT_TRUE(t.engine.openScene("Selection"));
       t.frames(10);
     }},
    {"control scheme prompt",
     [](Fit& t) {
       pf::Prefs::setString("PlayerName", "Tester");
       ASSERT_TRUE(t.engine.openScene("Selection"));
       t.frames(10);
     }},
    {"garage", [](Fit& t) { t.menu(), t.click("/Canvas/Main Menu/Play"); }},
    {"garage paint",
     [](Fit& t) {
       t.menu(), t.click("/Canvas/Main Menu/Play");
       t.frames(30);
       t.engine.find("/Canvas/Vehicle Selection/Paint Dialogue")->setActive(true);
     }},
    {"garage settings",
     [](Fit& t) {
       t.menu(), t.click("/Canvas/Main Menu/Play");
       t.frames(30);
       t.show("/Canvas/Vehicle Selection/Settings Panel");
     }},
    {"unlock confirmation", [](Fit& t) { t.menu(), t.show("/Canvas/Unlock Confirmation"); }},
    {"upgrade confirmation", [](Fit& t) { t.menu(), t.show("/Canvas/Upgrade Confirmation"); }},
    {"not enough cash", [](Fit& t) { t.menu(), t.show("/Canvas/Insufficent Cash"); }},
    {"not enough gold", [](Fit& t) { t.menu(), t.show("/Canvas/Insufficent Gold"); }},
    {"unlock first", [](Fit& t) { t.menu(), t.show("/Canvas/Unlock Vehicle"); }},
    {"modes", [](Fit& t) { t.menu(), t.click("/Canvas/Main Menu/Modes"); }},
    {"level grid",
     [](Fit& t) {
       pf::Prefs::setString("State", "LevelSelection");
       pf::Prefs::setInt("UnlockedLevels", 12);
       pf::Prefs::setInt("RateUs", 1);
       t.menu();
     }},
    {"store", [](Fit& t) { t.menu(), t.click("/Canvas/Main Menu/Store"); }},
    {"store: not enough cash",
     [](Fit& t) {
       t.menu(), t.click("/Canvas/Main Menu/Store");
       t.frames(30);
       t.show("/Canvas/Store/Insufficient Cash");
     }},
    {"rate us", [](Fit& t) { t.menu(), t.engine.find("/Canvas/Rate Us/Panel")->setActive(true); }},
    {"quit", [](Fit& t) { t.menu(), t.show("/Canvas/Exit Dialogue"); }},
    {"help", [](Fit& t) { t.menu(), t.show("/Canvas/Help/Panel"); }},
    {"options", [](Fit& t) { t.menu(), t.click("/Canvas/Main Menu/Options"); }},
    // A level.
    {"HUD, arrow buttons", [](Fit& t) { t.play(2, "Buttons"); }},
    {"HUD, steering wheel", [](Fit& t) { t.play(2, "Steering"); }},
    {"HUD, tilt", [](Fit& t) { t.play(2, "Tilt"); }},
    {"HUD with a forklift's buttons",
     [](Fit& t) {
       t.play(11, "Buttons");
       for (pf::Canvas* c : t.engine.findObjectsOfType<pf::Canvas>())
         if (c->object().name() == "Switch Controls" && c->object().activeInHierarchy())
           for (const char* name : {"Switch Button", "Forklift Controls"})
             if (pf::SceneObject* o = c->object().find(name)) o->setActive(true);
     }},
    {"HUD with a bay's bar filling",
     [](Fit& t) {
       t.play(1);
       t.closeHelp();
       for (pf::SceneObject* bay : {t.engine.find("/Levels/Level 1")})
         for (auto* b : t.engine.findObjectsOfType<pf::Canvas>(true))
           if (b->object().name() == "Progress Bar" && bay && b->object().parent() &&
               b->object().parent()->activeInHierarchy())
             b->object().setActive(true);
     }},
    {"level overview",
     [](Fit& t) {
       t.play(2);
       t.call("/Canvas/Skip Dialogue", "ShowDialogue");
     }},
    {"help in level 1", [](Fit& t) { t.play(1); }},
    {"pause", [](Fit& t) { t.play(2), t.click("/Canvas/Pause Button"); }},
    {"pause settings",
     [](Fit& t) {
       t.play(2), t.click("/Canvas/Pause Button");
       t.frames(30);
       t.click("/Canvas/Pause Dialogue/Card/Settings Button");
     }},
    {"options over the pause",
     [](Fit& t) {
       t.play(2), t.click("/Canvas/Pause Button");
       t.frames(30);
       t.click("/Canvas/Pause Dialogue/Card/Options Button");
     }},
    {"results", [](Fit& t) { t.complete(); }},
    {"results, failed",
     [](Fit& t) {
       t.play(2);
       t.gm()->failWith("Time is up");
     }},
    {"replay",
     [](Fit& t) {
       t.complete();
       t.frames(240);
       t.click("/Canvas/Results/Replay Button");
       for (int i = 0; i < 90; ++i) InstantReplay::frame(t.engine, 1.0 / 60);
     }},
};

}  // namespace

TEST_F(Fit, EveryScreenFitsAtEachUiScaleAndWindowSize) {
  const int sizes[][2] = {{1280, 720}, {800, 600}};
  const int scales[] = {100, 125, 150};
  std::vector<std::string> all;
  for (const Screen& s : kScreens) {
    pf::Prefs::deleteAll();
    engine.input().setWindowSize(1280, 720);
    pf::Canvas::setUserScale(1);
    s.open(*this);
    if (HasFatalFailure()) return;
    frames(90);  // every opening animation is over
    for (auto& size : sizes)
      for (int scale : scales) {
        engine.input().setWindowSize(size[0], size[1]);
        pf::Prefs::setInt("UiScale", scale);
        pf::Canvas::setUserScale(scale / 100.0f);
        frames(2);
        std::ostringstream at;
        at << s.name << " at " << size[0] << "x" << size[1] << ", " << scale << "%: ";
        for (const std::string& f : faults()) all.push_back(at.str() + f);
      }
    if (InstantReplay::watching()) InstantReplay::backToResults();
    frames(2);
  }
  std::ostringstream report;
  for (const std::string& f : all) report << f << "\n";
  EXPECT_TRUE(all.empty()) << all.size() << " faults:\n" << report.str();
}
