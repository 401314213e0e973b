// The UI's share of a frame: a HUD-like canvas of N controls (buttons with labels in panels),
// stepped through the engine with a finger dragging across it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

using namespace pf;

namespace {

// Makes as many panels of ten buttons as are needed, the last one partly filled if the count isn't
// a multiple of ten.
void buildHud(Engine& e, int controls) {
  SceneObject* canvas = e.createObject("Canvas");
  canvas->addBehaviour<Canvas>();
  int perPanel = 10;
  for (int p = 0; p * perPanel < controls; ++p) {
    SceneObject* panel = canvas->createChild("Panel" + std::to_string(p));
    auto* prt = panel->addBehaviour<RectTransform>();
    // Six panels to a row: panel 7 is in column 1, row 1, at (-300, -180). 1000 controls make 100
    // panels in 17 rows.
    prt->anchoredPosition = {float((p % 6) * 200 - 500), float((p / 6) * 120 - 300)};
    prt->sizeDelta = {190, 110};
    // Keeps the panel's background out of the pointer hit test.
    panel->addBehaviour<Image>()->raycastTarget = false;
    for (int i = 0; i < perPanel && p * perPanel + i < controls; ++i) {
      SceneObject* b = panel->createChild("B" + std::to_string(i));
      auto* rt = b->addBehaviour<RectTransform>();
      // Two rows of five: button 7 is in column 2, row 1, at (0, 25).
      rt->anchoredPosition = {float((i % 5) * 36 - 72), float((i / 5) * 50 - 25)};
      rt->sizeDelta = {32, 44};
      rt->rotation = float(i * 7);
      b->addBehaviour<Image>()->sprite = "button";
      b->addBehaviour<Button>()->onClick.addListener([] {});
      b->createChild("Label")->addBehaviour<Text>()->text = "12";
    }
  }
}

// withUi = false measures the same scene without the UI system: the engine's own share.
void run(benchmark::State& state, bool withUi) {
  Log::setEcho(false);
  Engine engine{EngineOptions{"", "", true}};
  UiSystem* ui = withUi ? installUi(engine) : nullptr;
  engine.input().setWindowSize(1280, 720);
  buildHud(engine, int(state.range(0)));
  // One step before timing starts, so that first-frame work isn't counted.
  engine.step(1.0 / 60);
  int f = 0;
  for (auto _ : state) {
    // The finger moves 7 across and 3 up or down each frame, wrapping at the window's size. Each
    // press lasts 30 frames: down on the first, moves after it, and on the last a move and an up
    // in the same step. The events are queued without the UI too, so both variants carry that
    // cost.
    float x = float((f * 7) % 1280), y = float((f * 3) % 720);
    engine.input().queuePointer({f % 30 == 0 ? PointerKind::Down : PointerKind::Move, 1, {x, y}});
    if (f % 30 == 29) engine.input().queuePointer({PointerKind::Up, 1, {x, y}});
    engine.step(1.0 / 60);
    ++f;
  }
  // Read after the loop, so the counts describe the last frame; without the UI there is nothing to
  // count.
  if (ui) {
    state.counters["nodes"] = double(ui->nodes().size());
    state.counters["drawItems"] = double(ui->drawList().items.size());
  }
}
void BM_UiFrame(benchmark::State& state) { run(state, true); }
void BM_SameSceneWithoutUi(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_UiFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Uses 300 controls like the middle case above, so subtracting the two times gives the UI's share.
BENCHMARK(BM_SameSceneWithoutUi)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
