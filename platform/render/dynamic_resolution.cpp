/*
 * Turns per-frame work times into the Auto scale: frameDrawn gathers samples and moves auto_,
 * which scale then reads under the ceiling.
 */
#include "platform/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace pf {

int DynamicResolution::normalised(int percent) {
  if (percent == kAuto) return kAuto;
  if (percent >= 88) return 100;
  return percent >= 63 ? 75 : 50;
}

float DynamicResolution::scale(int mode, float ceiling) const {
  ceiling = std::clamp(ceiling, 0.25f, 1.0f);
  mode = normalised(mode);
  if (mode != kAuto) return std::min(ceiling, mode / 100.0f);
  return std::min(ceiling, auto_);
}

void DynamicResolution::frameDrawn(int mode, float ceiling, double now, double busy,
                                   double budget) {
  if (normalised(mode) != kAuto || budget <= 0 || !std::isfinite(busy)) {
    samples_.clear();
    since_ = -1;
    return;
  }
  // Raised to kMinScale first, because the next clamp needs a low bound no higher than its high
  // one.
  ceiling = std::clamp(ceiling, kMinScale, 1.0f);
  auto_ = std::clamp(auto_, kMinScale, ceiling);
  if (since_ < 0) since_ = now;
  samples_.push_back(busy);
  if (now - since_ < kHold) return;
  // The median keeps one slow frame among many from moving the scale; with a 16 ms budget, above
  // 15.2 steps down and below 10.4 steps up.
  auto mid = samples_.begin() + std::ptrdiff_t(samples_.size() / 2);
  std::nth_element(samples_.begin(), mid, samples_.end());
  double median = *mid;
  if (median > budget * kDownAt)
    auto_ = std::max(kMinScale, auto_ - kStep);
  else if (median < budget * kUpAt)
    auto_ = std::min(ceiling, auto_ + kStep);
  samples_.clear();
  since_ = now;
}

}  // namespace pf
