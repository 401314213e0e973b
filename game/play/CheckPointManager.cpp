#include "game/play/CheckPointManager.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/UiManager.h"

void CheckPointManager::onStart() {
  // Only checkpoints active right now count: a level may keep spares switched off.
  checkPoints.clear();
  for (CheckPoint* cp : object().getAllInChildren<CheckPoint>()) checkPoints.emplace_back(cp);
  totalCheckPoints = int(checkPoints.size());
  UpdateUI();
}

void CheckPointManager::Collect(CheckPoint* checkPoint) {
  // Two "Car" colliders entering in one physics step, or a bound call, must not count one
  // checkpoint twice and finish the level early.
  if (!checkPoint || checkPoint->collected) return;
  checkPoint->collected = true;
  collectedCheckPoint += 1;
  checkPoint->object().setActive(false);
  UpdateUI();
  if (collectedCheckPoint >= totalCheckPoints) GameManager::Instance()->levelComplete = true;
}

void CheckPointManager::UpdateUI() {
  UiManager* ui = GameManager::Instance()->uiManager.get();
  if (!ui || !ui->checkPointText) return;
  ui->checkPointText->text =
      std::to_string(collectedCheckPoint) + "/" + std::to_string(totalCheckPoints);
}

void CheckPointManager::describe(pf::ClassBuilder<CheckPointManager>& c) {
  c.field("checkPoints", &CheckPointManager::checkPoints);
  c.field("totalCheckPoints", &CheckPointManager::totalCheckPoints);
  c.field("collectedCheckPoint", &CheckPointManager::collectedCheckPoint);
  c.op("Collect", &CheckPointManager::Collect);
  c.op("UpdateUI", &CheckPointManager::UpdateUI);
}
PF_REGISTER(CheckPointManager)
