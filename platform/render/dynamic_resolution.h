// The 3D scene's render scale under the player's "Resolution" choice: a fixed share of the window
// (100%, 75%, 50%), or Auto, which moves the scale between half and the quality's own to keep the
// frame's work under the display's frame time. The HUD is always drawn at the window's size.
//
// Auto changes the scale at most every half second and by one step at a time, from the median of
// the drawn frames since the last change: down one step when it passes 95% of the frame time, up
// one when it is under 65% (a step up costs about a quarter more pixels), so it settles instead of
// pumping.
#pragma once

#include <vector>

namespace pf {

class DynamicResolution {
 public:
  static constexpr int kAuto = 0;
  static constexpr float kMinScale = 0.5f, kStep = 0.125f;
  static constexpr double kHold = 0.5;  // seconds between changes at least
  static constexpr double kDownAt = 0.95, kUpAt = 0.65;

  // 0 (Auto) or a percent of the window; other values are taken as the nearest of 50, 75, 100.
  static int normalised(int percent);

  // The scale to draw the next frame with, under `ceiling` (the quality's own scale).
  float scale(int mode, float ceiling) const;
  // A frame was drawn: `busy` seconds of work (not the wait for the next frame) at `now`, against
  // the display's frame time `budget`. Only Auto listens.
  void frameDrawn(int mode, float ceiling, double now, double busy, double budget);
  float autoScale() const { return auto_; }

 private:
  float auto_ = 1;
  double since_ = -1;  // when the samples began
  std::vector<double> samples_;
};

}  // namespace pf
