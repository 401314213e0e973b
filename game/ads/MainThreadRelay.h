// The listener the second ad network is handed in place of a behaviour: it takes each callback
// from the network's thread to the main thread and calls the same callback on the behaviour
// there, if the behaviour still exists. B implements any of the three listener interfaces.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/ads/placement_sdk.h"
#include "platform/engine/object.h"

template <class B>
class MainThreadRelay : public pf::ads::InitializationListener,
                        public pf::ads::LoadListener,
                        public pf::ads::ShowListener {
 public:
  MainThreadRelay(pf::ads::Sim& sim, B* target) : sim_(sim), target_(target) {}
  static std::shared_ptr<MainThreadRelay> make(pf::ads::Sim& sim, B* target) {
    return std::make_shared<MainThreadRelay>(sim, target);
  }

  void OnInitializationComplete() override {
    if constexpr (std::is_base_of_v<InitializationListener, B>)
      post([](B& b) { b.OnInitializationComplete(); });
  }
  void OnInitializationFailed(pf::ads::InitError e, const std::string& m) override {
    if constexpr (std::is_base_of_v<InitializationListener, B>)
      post([e, m](B& b) { b.OnInitializationFailed(e, m); });
  }
  void OnAdLoaded(const std::string& p) override {
    if constexpr (std::is_base_of_v<LoadListener, B>) post([p](B& b) { b.OnAdLoaded(p); });
  }
  void OnAdFailedToLoad(const std::string& p, pf::ads::LoadError e, const std::string& m) override {
    if constexpr (std::is_base_of_v<LoadListener, B>)
      post([p, e, m](B& b) { b.OnAdFailedToLoad(p, e, m); });
  }
  void OnShowFailure(const std::string& p, pf::ads::ShowError e, const std::string& m) override {
    if constexpr (std::is_base_of_v<ShowListener, B>)
      post([p, e, m](B& b) { b.OnShowFailure(p, e, m); });
  }
  void OnShowStart(const std::string& p) override {
    if constexpr (std::is_base_of_v<ShowListener, B>) post([p](B& b) { b.OnShowStart(p); });
  }
  void OnShowClick(const std::string& p) override {
    if constexpr (std::is_base_of_v<ShowListener, B>) post([p](B& b) { b.OnShowClick(p); });
  }
  void OnShowComplete(const std::string& p, pf::ads::CompletionState s) override {
    if constexpr (std::is_base_of_v<ShowListener, B>)
      post([p, s](B& b) { b.OnShowComplete(p, s); },
           [p, s, gone = showCompleteWhenGone] {
             if (gone) gone(p, s);
           });
  }

  // Runs on the main thread for a show that completes after its behaviour was unloaded.
  std::function<void(const std::string&, pf::ads::CompletionState)> showCompleteWhenGone;

 private:
  template <class F>
  void post(F fn, std::function<void()> gone = {}) {
    pf::Ref<B> target = target_;
    sim_.toMain([target, fn = std::move(fn), gone = std::move(gone)] {
      if (B* b = target.get())
        fn(*b);
      else if (gone)
        gone();
    });
  }
  pf::ads::Sim& sim_;
  pf::Ref<B> target_;
};
