// Notices: short lines for the player drawn over every screen, for things the game wants them to
// know but that need no answer ("Level 7 could not be loaded", "Progress cannot be saved").
//
// - show(text, seconds): a toast at the top of the screen for a while of real time (so it runs out
//   while the game is paused), then gone. A second toast waits behind the first; the same text
//   twice in a row is shown once.
// - setStanding(text): a small tag in the bottom-left corner that stays until cleared ("" clears).
// - watch(fn): asked once a frame; the first time it returns a text, that text becomes a toast
//   (the long form) and its `tag` the standing tag. Used for conditions found by code that knows
//   nothing of the UI (the preferences store).
//
// The objects sit in the persistent set, so a notice given just before a scene change is still
// seen after it. They never take a press: what is under them stays usable.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

namespace pf {

class Notices : public EngineSystem {
 public:
  struct Watched {
    std::string toast;  // "" = nothing to say yet
    std::string tag;
  };
  void show(std::string text, float seconds = 4);
  void setStanding(std::string text);
  void watch(std::function<Watched()> fn) { watches_.push_back({std::move(fn), false}); }

  // What is on screen now (tests, scripts).
  const std::string& toastText() const { return shownText_; }
  const std::string& standingText() const { return standing_; }

  void afterLateFrame(Engine& e) override;

  static constexpr const char* kRootPath = "/Notices";

 private:
  struct Toast {
    std::string text;
    float seconds;
  };
  struct Watch {
    std::function<Watched()> fn;
    bool fired;
  };
  void build(Engine& e);
  void refresh();

  std::deque<Toast> queue_;
  std::vector<Watch> watches_;
  std::string shownText_, standing_;
  float shownLeft_ = 0;
  Ref<SceneObject> root_, toast_, tag_;
  Ref<Text> toastLabel_, tagLabel_;
};

// Adds the notice system to the engine (once); returns it.
Notices* installNotices(Engine& e);
// The engine's notice system, or null when none is installed (tests without UI).
Notices* notices();

}  // namespace pf
