/*
 * Registers the level record's fields under their names so that the engine can reach them by name;
 * playerCurrentHealth is not among them, since onStart fills it from playerTotalHealth when the
 * level starts.
 */
#include "game/play/LevelManager.h"

#include "platform/engine/registry_fields.h"

void LevelManager::describe(pf::ClassBuilder<LevelManager>& c) {
  c.field("levelStatus", &LevelManager::levelStatus);
  c.field("levelNo", &LevelManager::levelNo);
  c.field("spawnPoint", &LevelManager::spawnPoint);
  c.field("levelCameraTarget", &LevelManager::levelCameraTarget);
  c.field("levelTotalTime", &LevelManager::levelTotalTime);
  c.field("levelClearEarning", &LevelManager::levelClearEarning);
  c.field("playerTotalHealth", &LevelManager::playerTotalHealth);
  c.field("route", &LevelManager::route);
  c.field("loadFailed", &LevelManager::loadFailed);
  c.field("loadError", &LevelManager::loadError);
}
PF_REGISTER(LevelManager)
