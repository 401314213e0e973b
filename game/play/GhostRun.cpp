/*
 * Replays a recorded run as a moving vehicle model. Spawning reads the best run for the level,
 * copies the look of the matching scene vehicle onto a new object and hands the recorded poses and
 * frame durations to the follower, which turns the durations into running times. Each frame, the
 * level countdown becomes elapsed seconds, the two poses around that moment are blended into the
 * transform, and a footprint test against the driven vehicle picks the opacity to fade towards.
 */
#include "game/play/GhostRun.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/store/prefs.h"
#include "game/play/GameManager.h"
#include "game/play/RunRecorder.h"
#include "game/settings/Options.h"

bool GhostRun::enabledByOptions() { return Options::ghostOn(); }

GhostRun* GhostRun::spawn(GameManager& gm, int level) {
  if (!enabledByOptions()) return nullptr;
  std::string file = RunRecorder::bestFile(level);
  std::error_code ec;
  // With the error code passed in, a file check that fails means no ghost rather than an
  // exception.
  if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
  pf::DecodedRun best = pf::loadRun(file);
  if (!best.ok) {
    pf::Log::warning("No ghost: " + best.error);
    return nullptr;
  }
  const pf::RunRecording& run = best.run;
  if (run.level != level || run.poses.empty()) return nullptr;
  // The best run's own vehicle, as it looks in this scene.
  int v = run.vehicle - 1;
  // Vehicle numbers in a run start at 1, so vehicle 3 reads Vehicles[2]; 0 or a number past the
  // list yields no source and therefore no ghost.
  pf::SceneObject* source = v >= 0 && v < int(gm.Vehicles.size()) ? gm.Vehicles[v].get() : nullptr;
  const pf::VehicleModel* look = source ? source->get<pf::VehicleModel>() : nullptr;
  if (!look) return nullptr;

  pf::SceneObject* obj = pf::Engine::current().createObject("Ghost");
  auto* model = obj->addBehaviour<pf::VehicleModel>();
  model->kind = look->kind;
  model->color = look->paint();
  model->size = look->size;
  model->livery = look->livery;
  model->castShadows = false;
  auto* ghost = obj->addBehaviour<GhostRun>();
  ghost->gm_ = &gm;
  model->opacity = ghost->opacity;
  ghost->follow(run.poses, run.frameTimes);
  return ghost;
}

void GhostRun::follow(std::vector<pf::RunPose> poses, std::vector<float> frameTimes) {
  poses_ = std::move(poses);
  startOf_.assign(poses_.size(), 0);
  // Pose k was taken at the end of frame k.
  double t = 0;
  // Frame times 0.02 and 0.03 give starts of 0.02 and 0.05. Poses without a frame time add nothing
  // and share the last start.
  for (size_t k = 0; k < poses_.size(); ++k) {
    t += k < frameTimes.size() ? frameTimes[k] : 0;
    startOf_[k] = t;
  }
  showAt(0);
}

void GhostRun::showAt(double seconds) {
  seconds_ = seconds;
  if (poses_.empty()) return;
  // The first pose at or after `seconds`, blended with the one before it.
  size_t k = size_t(std::lower_bound(startOf_.begin(), startOf_.end(), seconds) - startOf_.begin());
  // With starts 1.0 and 1.5, asking for 1.2 gives k = 1 and f = 0.4. Before the first start or
  // past the last one, both indexes clamp to the same pose, so the ghost holds still there.
  const pf::RunPose& b = poses_[std::min(k, poses_.size() - 1)];
  const pf::RunPose& a = poses_[k == 0 ? 0 : std::min(k - 1, poses_.size() - 1)];
  float f = 1;
  if (k > 0 && k < poses_.size() && startOf_[k] > startOf_[k - 1])
    f = float((seconds - startOf_[k - 1]) / (startOf_[k] - startOf_[k - 1]));
  f = std::clamp(f, 0.0f, 1.0f);
  pf::Vec3 pos = pf::lerp(pf::Vec3{a.px, a.py, a.pz}, pf::Vec3{b.px, b.py, b.pz}, f);
  pf::Quat rot = pf::slerp(pf::Quat{a.qx, a.qy, a.qz, a.qw}, pf::Quat{b.qx, b.qy, b.qz, b.qw}, f);
  transform().setPosition(pos);
  transform().setRotation(rot);
}

namespace {
// A vehicle's footprint on the ground: its centre, its two axes and half its width and length.
float dot2(pf::Vec2 a, pf::Vec2 b) { return a.x * b.x + a.y * b.y; }
// An axis pointing straight up or down has almost no length on the ground; a fixed direction
// replaces it to avoid dividing by zero.
pf::Vec2 unit(pf::Vec2 v) {
  float l = v.length();
  return l > 1e-6f ? pf::Vec2{v.x / l, v.y / l} : pf::Vec2{1, 0};
}
struct Footprint {
  pf::Vec2 centre, side, ahead;
  float halfW = 0, halfL = 0;
};
bool footprint(const pf::SceneObject& o, Footprint& f) {
  const auto* model = o.get<pf::VehicleModel>();
  if (!model) return false;
  // A width or length of zero or less falls back to the natural size of the body.
  pf::Vec3 size = model->size, natural = pf::naturalSize(model->bodyKind());
  if (size.x <= 0) size.x = natural.x;
  if (size.z <= 0) size.z = natural.z;
  const pf::Transform& t = o.transform();
  pf::Vec3 p = t.position(), r = t.rotation().rotate({1, 0, 0}), a = t.rotation().rotate({0, 0, 1});
  f.centre = {p.x, p.z};
  f.side = unit({r.x, r.z});
  f.ahead = unit({a.x, a.z});
  f.halfW = size.x * 0.5f;
  f.halfL = size.z * 0.5f;
  return true;
}
// Two rectangles overlap unless one of their four edge directions separates them.
bool overlap(const Footprint& a, const Footprint& b) {
  pf::Vec2 d{b.centre.x - a.centre.x, b.centre.y - a.centre.y};
  auto reach = [](const Footprint& f, pf::Vec2 axis) {
    return f.halfW * std::fabs(dot2(f.side, axis)) + f.halfL * std::fabs(dot2(f.ahead, axis));
  };
  // Two aligned cars 2 wide with centres 3 apart sideways reach 1 + 1 = 2, less than 3, so they
  // are separate. Edges that just touch count as overlapping.
  for (pf::Vec2 axis : {a.side, a.ahead, b.side, b.ahead})
    if (std::fabs(dot2(d, axis)) > reach(a, axis) + reach(b, axis)) return false;
  return true;
}
}  // namespace

bool GhostRun::overlapsPlayer() const {
  GameManager* gm = gm_.get();
  pf::VehicleController* car = gm ? gm->drivenVehicle() : nullptr;
  Footprint mine, theirs;
  return car && footprint(object(), mine) && footprint(car->object(), theirs) &&
         overlap(mine, theirs);
}

void GhostRun::onFrame() {
  // The level's clock: what it has counted down so far.
  GameManager* gm = gm_.get();
  if (!gm || !gm->levelManager) return;
  // A 120 s level with 90 s left shows the ghost at 30 s; the floor keeps it at the start if the
  // clock exceeds the total.
  showAt(std::max(0.0, double(gm->levelManager->levelTotalTime) - double(gm->time)));
  // Fades in real time, so it also parts from the car under a paused level.
  if (auto* model = get<pf::VehicleModel>()) {
    float want = overlapsPlayer() ? overlapOpacity : opacity;
    float step = 3.0f * pf::Engine::current().realFrameTime();
    // At 3 per second, going from 0.5 to 0.1 takes about 0.13 s, and the limits stop a long frame
    // from overshooting.
    model->opacity = want > model->opacity ? std::min(want, model->opacity + step)
                                           : std::max(want, model->opacity - step);
  }
}

void GhostRun::describe(pf::ClassBuilder<GhostRun>& c) {
  c.field("opacity", &GhostRun::opacity, pf::Range::between(0, 1));
  c.field("overlapOpacity", &GhostRun::overlapOpacity, pf::Range::between(0, 1));
}
PF_REGISTER(GhostRun)
