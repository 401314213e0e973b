/*
 * Redraws the HUD texts from the game, level, checkpoint and economy managers, and puts the
 * player's car back on the road on request. For a reset, the level's route is cut into candidate
 * spots, the spots are sorted by distance from the car, and the first one that passes the physics
 * checks receives it. Both jobs start from the GameManager singleton, and unset texts are skipped.
 */
#include "game/play/UiManager.h"

#include <algorithm>
#include <cmath>

#include "game/economy/EconomyManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/math.h"
#include "platform/physics/physics_components.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/CheckPointManager.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"

std::string UiManager::formatTime(float seconds) {
  // No clamp at 0: a frame advances at most a third of a second and the countdown stops at the
  // first frame at or below 0, so the last value shown is above -1 and truncates to 0:00.
  int t = int(seconds);
  // 125.9 seconds gives t = 125 and s = 5, which needs the padded separator to read "2:05".
  int s = t % 60;
  return std::to_string(t / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void UiManager::onStart() {
  if (resetButton)
    resetButton->onClick.addListener(
        [self = pf::Ref<UiManager>(this)] {
          // The listener holds a Ref and tests it, in case this component is gone when the click
          // comes.
          if (self) self->ResetCar();
        },
        this, "ResetCar");
}

namespace {
// A candidate place for the car and the direction it should face there.
struct Spot {
  pf::Vec3 at, along;
};

// Points every metre along the route's legs, each with the way the route goes there.
std::vector<Spot> routeSpots(const std::vector<pf::Vec3>& route) {
  std::vector<Spot> out;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    pf::Vec3 a = route[i], b = route[i + 1], d = b - a;
    // Legs are measured flat, so the points along a leg keep the height of its start.
    d.y = 0;
    float len = d.length();
    // Skips repeated points, which would otherwise divide by a length of zero below.
    if (len < 1e-3f) continue;
    // A 3.7 m leg gives n = 3, with points at 0, 1/3 and 2/3 of it; its end is left to the next
    // leg's start or to the push after the loop.
    int n = std::max(1, int(len));
    for (int k = 0; k < n; ++k) out.push_back({a + d * (float(k) / n), d * (1 / len)});
  }
  // The last point has no leg of its own and borrows the previous direction, or +z when every leg
  // was too short.
  if (route.size() >= 2) out.push_back({route.back(), out.empty() ? pf::Vec3{0, 0, 1} : out.back().along});
  return out;
}

// Ground under a spot (a floor, not a roof or a wall top) and nothing solid where the car would
// stand, its body's length and width all round; the car itself is looked through.
bool freeSpot(pf::PhysicsSystem& ps, pf::SceneObject& car, const pf::Vec3& halfBody, pf::Vec3 at,
              float& groundY) {
  // The ray starts 3 above the spot and ends 3 below it. A normal.y of at least 0.9 accepts slopes
  // up to about 26 degrees, and the height limit rejects floors of another storey.
  auto down = ps.raycast(at + pf::Vec3{0, 3, 0}, {0, -1, 0}, 6, false, &car);
  if (!down || down->normal.y < 0.9f || std::fabs(down->point.y - at.y) > 1.5f) return false;
  groundY = down->point.y;
  // Uses the longer half extent, so the result holds whichever way the car will face.
  float reach = std::max(halfBody.x, halfBody.z) + 0.3f;
  for (float h : {0.4f, 1.2f})
    for (int k = 0; k < 8; ++k) {
      float a = float(k) * 3.14159265f / 4;
      pf::Vec3 from{at.x, groundY + h, at.z};
      if (ps.raycast(from, {std::cos(a), 0, std::sin(a)}, reach, false, &car)) return false;
    }
  return true;
}
}  // namespace

void UiManager::ResetCar() {
  GameManager* gm = GameManager::Instance();
  pf::Engine& e = pf::Engine::current();
  if (!gm || gm->pauseUpdate || gm->gamePause || !gm->levelManager) return;
  pf::VehicleController* car = gm->playerCarController.get();
  auto* ps = e.system<pf::PhysicsSystem>();
  if (!car || !car->isActiveAndEnabled() || !ps) return;
  // lastReset_ starts far in the past, so the first request passes.
  if (e.time() - lastReset_ < kResetEvery) return;

  LevelManager& level = *gm->levelManager;
  std::vector<Spot> spots = routeSpots(level.route);
  if (level.spawnPoint) {
    pf::Vec3 fwd = level.spawnPoint->transform().rotation().forward();
    spots.push_back({level.spawnPoint->transform().position(), fwd});
  }
  pf::Vec3 now = car->transform().position();
  // Squared ground distance is enough for sorting and saves the root; height is ignored.
  auto flat = [&](const Spot& s) {
    pf::Vec3 d = s.at - now;
    return d.x * d.x + d.z * d.z;
  };
  std::stable_sort(spots.begin(), spots.end(),
                   [&](const Spot& a, const Spot& b) { return flat(a) < flat(b); });
  pf::Vec3 half = car->tuning().bodyHalfExtents;
  // Nearest first. If no spot is free the car stays put and lastReset_ is unchanged, so the player
  // may try again at once.
  for (const Spot& s : spots) {
    float ground = 0;
    if (!freeSpot(*ps, car->object(), half, s.at, ground)) continue;
    pf::Pose pose;
    pose.position = {s.at.x, ground + 0.6f, s.at.z};
    // Dropping the vertical part of the direction sets the car level even on a sloping route.
    pose.rotation = pf::Quat::lookRotation({s.along.x, 0, s.along.z});
    car->reset(pose);
    lastReset_ = e.time();
    return;
  }
}

void UiManager::UpdateUI() {
  GameManager* gm = GameManager::Instance();
  if (timeText) timeText->text = formatTime(gm->time);
  if (scoreText || earningText) {
    EconomyManager* wallet = EconomyManager::Instance();
    int coins = wallet ? wallet->TempPoints : gm->totalPoints;
    int earned = pf::saturatingAdd(gm->totalEarning, wallet ? wallet->TempEarning : 0);
    // The clear bonus counts only once the level is complete: totalEarning 40, TempEarning 10 and
    // levelClearEarning 50 show "$50" during play and "$100" afterwards.
    if (gm->levelComplete && gm->levelManager)
      earned = pf::saturatingAdd(earned, gm->levelManager->levelClearEarning);
    if (scoreText) scoreText->text = std::to_string(coins);
    if (earningText) earningText->text = "$" + std::to_string(earned);
  }
  if (healthText && gm->levelManager) {
    healthText->text = std::to_string(gm->levelManager->playerCurrentHealth) + "/" +
                       std::to_string(gm->levelManager->playerTotalHealth);
  }
  if (checkPointText && gm->checkPointManager) {
    checkPointText->text = std::to_string(gm->checkPointManager->collectedCheckPoint) + "/" +
                           std::to_string(gm->checkPointManager->totalCheckPoints);
  }
}

void UiManager::describe(pf::ClassBuilder<UiManager>& c) {
  c.field("timeText", &UiManager::timeText);
  c.field("healthText", &UiManager::healthText);
  c.field("scoreText", &UiManager::scoreText);
  c.field("earningText", &UiManager::earningText);
  c.field("checkPointText", &UiManager::checkPointText);
  c.field("resetButton", &UiManager::resetButton);
  c.op("ResetCar", &UiManager::ResetCar);
  c.op("UpdateUI", &UiManager::UpdateUI);
}
PF_REGISTER(UiManager)
