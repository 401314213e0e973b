// An engine with the UI and the simulated ad networks, scenes built in code, a wallet to pay
// rewards into, and helpers to read the log in order.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ads/ads_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

// What rewards are paid into.
struct Wallet : pf::Behaviour {
  int cash = 0;
  void Add(int v) { cash += v; }
  static void describe(pf::ClassBuilder<Wallet>& c) { c.op("Add", &Wallet::Add); }
};

struct AdsFixture : ::testing::Test {
  std::unique_ptr<pf::Engine> engine;
  pf::ads::AdsSystem* ads = nullptr;
  // The networks' frequency cap on interstitials is off unless a test asks for it.
  bool capInterstitials = false;

  void boot(pf::ads::SimConfig cfg = {}) {
    pf::Log::setEcho(false);
    pf::Log::clear();
    if (!capInterstitials) cfg.interstitialGrace = cfg.interstitialGap = 0;
    engine = std::make_unique<pf::Engine>(pf::EngineOptions{"", "", true});
    pf::installUi(*engine);
    ads = pf::ads::installAds(*engine, cfg);
  }
  void TearDown() override { engine.reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(1.0 / 60);
  }
  void seconds(double s) { frames(int(std::lround(s * 60))); }

  // A scene with a wallet at /Wallet and a canvas at /Canvas; `fill` adds the rest.
  void openScene(
      const std::string& name,
      std::function<void(pf::Scene&, pf::SceneObject* wallet, pf::SceneObject* canvas)> fill = {}) {
    engine->registerScene(name, {"", [fill](pf::Scene& s) {
                                   pf::SceneObject* w = s.createRoot("Wallet");
                                   w->addBehaviour<Wallet>();
                                   pf::SceneObject* c = s.createRoot("Canvas");
                                   c->addBehaviour<pf::Canvas>();
                                   auto* rt = c->addBehaviour<pf::RectTransform>();
                                   rt->anchorMin = {0, 0};
                                   rt->anchorMax = {1, 1};
                                   rt->sizeDelta = {0, 0};
                                   if (fill) fill(s, w, c);
                                 }});
    ASSERT_TRUE(engine->openScene(name));
  }
  // A button at /Canvas/<name> carrying behaviour T, whose onComplete pays `amount` to /Wallet.
  template <class T>
  static T* rewardButton(pf::SceneObject* canvas, pf::SceneObject* wallet, const char* name,
                         int amount) {
    pf::SceneObject* b = canvas->createChild(name);
    b->addBehaviour<pf::RectTransform>()->sizeDelta = {200, 80};
    b->addBehaviour<pf::Image>();
    b->addBehaviour<pf::Button>();
    T* t = b->addBehaviour<T>();
    t->onComplete.add({wallet, "", "Add", pf::Arg::ofInt(amount)});
    return t;
  }
  int walletCash() {
    pf::SceneObject* w = engine->find("/Wallet");
    return w ? w->get<Wallet>()->cash : -1;
  }
  static std::vector<std::string> logLines() {
    std::vector<std::string> out;
    for (auto& l : pf::Log::lines()) out.push_back(l.text);
    return out;
  }
  // Every expected line appears, in this order (other lines may come between).
  static ::testing::AssertionResult inOrder(const std::vector<std::string>& expected) {
    auto lines = logLines();
    size_t at = 0;
    for (auto& e : expected) {
      while (at < lines.size() && lines[at] != e) ++at;
      if (at == lines.size()) {
        std::string all;
        for (auto& l : lines) all += "\n  " + l;
        return ::testing::AssertionFailure() << "missing (in order): " << e << "\nlog:" << all;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
};
