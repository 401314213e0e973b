// Reveals star objects one after another: the first after the authored currentDelay, then one
// every `delay` seconds of scaled time, until `Stars` are shown. Stars beyond the objects it has,
// and a negative count, are held to what exists: it reveals at most all of them, never reads past
// the list.
#pragma once

#include <vector>

#include "platform/engine/object.h"

class StarsFX : public pf::Behaviour {
 public:
  std::vector<pf::Ref<pf::SceneObject>> starFX;
  int Stars = 0;
  int currentStar = 0;
  float delay = 0;
  float currentDelay = 0;
  bool isEnd = false;
  static inline pf::Ref<StarsFX> instance;  // the most recently created star display

  // Hides the first three stars, and reveals again `delay` seconds from now.
  void Reset();

  void onCreate() override { instance = this; }
  void onFrame() override;
  static void describe(pf::ClassBuilder<StarsFX>& c);

 private:
  int starsToShow() const;
  void hideFirstThree();
};
