// Slides a UI element into its authored place from a fixed point off screen, at 4000 layout units a
// second of real time (so it also runs while the game is paused). It can wait for another slide to
// end first, plays a sliding sound while it moves, and when it arrives starts the first counting
// label on the element or below it; the slide then ends when that counter has finished.
//
// Start points are absolute, not offsets: Left (-1000, y), Right (1000, y), Top (x, 500),
// Buttom (x, -500), with x and y the authored position.
#pragma once

#include "platform/engine/object.h"
#include "platform/misc/math.h"

namespace pf {
class RectTransform;
class SoundSource;
}  // namespace pf

class iRectAnimation : public pf::Behaviour {
 public:
  enum class SlideFrom { Left = 0, Right = 1, Top = 2, Buttom = 3 };

  SlideFrom slideFrom = SlideFrom::Left;
  bool actWhenEnabled = false;
  bool playSound = false;
  pf::Ref<pf::RectTransform> getRect;  // found at creation
  pf::Vec2 originalPosition;           // the authored position, stored at creation
  bool actNow = false;
  bool endedAnimation = false;
  pf::Ref<iRectAnimation> playWhenThisEnds;
  pf::Ref<pf::SoundSource> slidingAudioSource;

  static constexpr float kUnitsPerSecond = 4000;

  void SetOffset();
  void Animate() { actNow = true; }

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<iRectAnimation>& c);

 private:
  void finish();
};
