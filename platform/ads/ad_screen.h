// The screen side of the simulated ad networks, drawn by the game itself: a full-screen panel for
// interstitials and videos (a "SIMULATED AD" label, a countdown, a close button once it has run
// out, a skip button on videos) and a strip for banners.
//
// A banner never covers what the player needs while driving: it keeps clear of every active
// object carrying an AdKeepClear mark (the heads-up display marks its time and health) and of the
// on-screen driving controls, sliding from its anchored place towards the middle of the screen
// until it is clear.
//
// Everything here runs on the main thread. The objects live in the persistent set, made on first
// use, so an ad survives the scene load that often follows it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_sim.h"
#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

namespace pf::ads {

// Marks a UI object a banner must not cover.
class AdKeepClear : public Behaviour {
 public:
  static void describe(ClassBuilder<AdKeepClear>& c);
};

class AdScreen : public Presenter {
 public:
  AdScreen(Engine& engine, Sim& sim) : engine_(engine), sim_(sim) {}
  void showFullScreen(const FullScreenAd& ad, std::function<void(ViewEnd)> ended,
                      std::function<void()> clicked) override;
  void showBanner(int id, const BannerAd& banner) override;
  void hideBanner(int id) override;

  // Once a frame: the countdown, the simulated viewer, banner placement.
  void update();
  // The player's buttons (also what a script clicks).
  void close();  // the close button, once the countdown ran out
  void skip();   // the skip button of a video
  void click();  // the ad itself

  bool showing() const { return current_.has_value(); }
  float secondsLeft() const;
  int bannerCount() const { return int(banners_.size()); }
  // Where banner `id` sits now, in window pixels (x right, y up); false if it is not on screen.
  bool bannerRect(int id, Vec2& lo, Vec2& hi) const;

  static constexpr const char* kPanelPath = "/Ad Screen";
  static constexpr const char* kBannerPath = "/Ad Banners";

 private:
  struct Show {
    FullScreenAd ad;
    std::function<void(ViewEnd)> ended;
    std::function<void()> clicked;
    float elapsed = 0;
    bool viewerSkips = false;  // the simulated viewer's choice, drawn when the ad opens
  };
  struct Banner {
    int id;
    BannerAd ad;
    Ref<SceneObject> strip;
  };
  void open(Show s);
  void finish(ViewEnd how);
  void buildPanel();
  void buildBannerRoot();
  void refreshPanel();
  void placeBanner(Banner& b);
  bool autoViewer() const { return sim_.config().viewer != "player"; }

  Engine& engine_;
  Sim& sim_;
  std::optional<Show> current_;
  std::deque<Show> queued_;

  std::vector<Banner> banners_;
  Ref<SceneObject> panel_, bannerRoot_;
  Ref<Text> title_, detail_, countdown_;
  Ref<SceneObject> closeButton_, skipButton_;
};

}  // namespace pf::ads
