#include "game/play/UiManager.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/play/CheckPointManager.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"

std::string UiManager::formatTime(float seconds) {
  // No clamp at 0: a frame advances at most a third of a second and the countdown stops at the
  // first frame at or below 0, so the last value shown is above -1 and truncates to 0:0.
  int t = int(seconds);
  return std::to_string(t / 60) + ":" + std::to_string(t % 60);
}

void UiManager::onStart() {
  if (resetButton)
    resetButton->onClick.addListener(
        [self = pf::Ref<UiManager>(this)] {
          if (self) self->ResetCar();
        },
        this, "ResetCar");
}

void UiManager::UpdateUI() {
  GameManager* gm = GameManager::Instance();
  if (timeText) timeText->text = formatTime(gm->time);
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
