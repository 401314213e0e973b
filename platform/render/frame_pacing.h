// How often the game draws when nothing asks for more: a front end left alone first settles its
// animated backdrop to a steady lower rate a few seconds after the last input (its slow turn
// still glides), then slows to a few frames a second after a while, and is back at full rate on the
// next key, click, pointer move or pad button; a minimised or hidden window draws nothing and
// ticks slowly.
#pragma once

namespace pf {

class FramePacing {
 public:
  static constexpr double kSettleAfter = 3;  // seconds without input before a screen settles
  static constexpr int kSettledFps = 24;     // a settled screen's frames a second
  static constexpr double kIdleAfter = 10;   // seconds without input before a screen rests
  static constexpr int kRestingFps = 8;      // a resting screen's frames a second
  static constexpr int kHiddenFps = 8;       // ticks a second while the window is not seen

  // Something the player did (a key, a click, a pointer move, a pad): full rate again at once.
  void input(double now) { lastInput_ = now; }
  // Whether the screen shown may rest at all (the front end may; play never does).
  void setMayRest(bool on) { mayRest_ = on; }
  void setHidden(bool on) { hidden_ = on; }
  bool hidden() const { return hidden_; }

  bool resting(double now) const { return mayRest_ && now - lastInput_ >= kIdleAfter; }
  bool settled(double now) const { return mayRest_ && now - lastInput_ >= kSettleAfter; }
  // Frames a second for the frame starting now: the display's (0: uncapped) unless settled,
  // resting or hidden, which cap it.
  int fps(double now, int displayFps) const;

 private:
  double lastInput_ = 0;
  bool mayRest_ = false;
  bool hidden_ = false;
};

}  // namespace pf
