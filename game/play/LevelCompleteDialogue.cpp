#include "game/play/LevelCompleteDialogue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "game/economy/EconomyManager.h"
#include "game/economy/LevelProgress.h"
#include "game/play/GameManager.h"
#include "game/play/InstantReplay.h"
#include "game/play/RunRecorder.h"
#include "game/ui/StarsFX.h"
#include "game/ui/TextCountEffect.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/misc/math.h"
#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

using pf::Prefs;
using Status = LevelManager::LevelStatus;

namespace {
// Absurd authored limits or earnings stick at the ends of the 32-bit range instead of wrapping.
int clampToInt(double v) { return int(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); }
}  // namespace

void LevelCompleteDialogue::raiseUnlockedLevels() {
  // A stored value below 0 counts as none (the level selection reads it as 1); the raise stores
  // from there, so a tampered -2147483648 does not take two billion completions to mean anything.
  Prefs::setInt("UnlockedLevels",
                pf::saturatingAdd(std::max(0, Prefs::getInt("UnlockedLevels", 0)), 1));
}

// Sound sources answer "Play"; until an object carries one this stays silent.
void LevelCompleteDialogue::playSound(pf::SceneObject* source) {
  if (!source) return;
  for (auto& b : source->behaviours())
    if (!b->removed() && b->classInfo().op("Play")) {
      b->invoke("Play");
      return;
    }
}

void LevelCompleteDialogue::countTo(pf::Text* label, int value) {
  if (!label) return;
  auto* counter = label->object().addBehaviour<TextCountEffect>();
  counter->textObj = label;
  counter->ShowNumberCount(float(value));
}

// The star display sits on the complete banner (or inside it); it reveals what it is given when
// the banner shows, by its own rules.
void LevelCompleteDialogue::showStars(int count, bool best) {
  stars = count;
  newBest = best;
  if (levelCompleteObj) {
    StarsFX* fx = levelCompleteObj->get<StarsFX>();
    if (!fx) fx = levelCompleteObj->getInChildren<StarsFX>(true);
    if (fx) fx->Stars = count;
  }
  if (newBestObj) newBestObj->setActive(best);
}

void LevelCompleteDialogue::onStart() {
  if (InstantReplay::watching()) return;  // a viewing unlocks nothing
  int level = Prefs::getInt("Level", 0);
  if (level >= kStartUnlockBound) return;
  if (level >= Prefs::getInt("UnlockedLevels", 0)) raiseUnlockedLevels();
}

void LevelCompleteDialogue::ShowDialogue(LevelManager* levelManager) {
  // The level ends once; a second call must not pay again.
  if (shown_) {
    pf::Log::warning("Results already shown; ignoring a second ShowDialogue");
    return;
  }
  shown_ = true;
  if (InstantReplay::watching()) {
    ShowSeen(InstantReplay::results());
    return;
  }

  if (dialogue) dialogue->setActive(true);
  showStars(0, false);  // a failed or timed-out level shows none

  // Whole seconds of the limit minus whole seconds left. Time left below 0 (the frame that ran
  // out) counts as 0, so a timed-out level shows its full limit.
  LevelManager* active = gameManager ? gameManager->levelManager.get() : levelManager;
  float limit = active ? active->levelTotalTime : 0;
  float left = gameManager ? std::max(gameManager->time, 0.0f) : 0;
  time = clampToInt(std::trunc(double(limit)) - std::trunc(double(left)));

  Status status = levelManager ? levelManager->levelStatus : Status::Playing;
  switch (status) {
    case Status::TimeUp:
      if (levelFailObj) levelFailObj->setActive(true);
      if (failReasonText) failReasonText->text = "Time is up";
      playSound(levelFailSound.get());
      break;
    case Status::Fail:
      if (levelFailObj) levelFailObj->setActive(true);
      if (failReasonText)
        failReasonText->text = gameManager && !gameManager->failReason.empty()
                                   ? gameManager->failReason
                                   : "Level failed";
      earning = 0;
      bonus = 0;
      playSound(levelFailSound.get());
      break;
    case Status::Complete: {
      // Stars and the best time from the run itself, in milliseconds of the time used.
      int health = active ? active->playerCurrentHealth : 0;
      int fullHealth = active ? active->playerTotalHealth : 0;
      int earned = progress::starsEarned(left, limit, health, fullHealth);
      double usedMs = std::max(0.0, (double(limit) - double(left)) * 1000.0);
      auto rec =
          progress::recordCompletion(levelManager->levelNo, earned, clampToInt(std::round(usedMs)));
      showStars(rec.stars, rec.newBest);
      if (levelCompleteObj) levelCompleteObj->setActive(true);
      earning = levelManager->levelClearEarning;
      bonus = clampToInt(double(time) * pf::Random::range(1, 3));  // slower completions earn more
      playSound(levelCompleteSound.get());
      int level = Prefs::getInt("Level", 0);
      int levelCount = gameManager ? int(gameManager->Levels.size()) : 0;
      if (level < levelCount && level >= Prefs::getInt("UnlockedLevels", 0)) raiseUnlockedLevels();
      break;
    }
    default:
      break;
  }
  total = clampToInt(double(earning) + bonus);

  EconomyManager::Instance()->AddEarning(total);  // a failed level pays 0 and still stores Cash

  if (timeMinText && timeSecText) {
    countTo(timeMinText.get(), time / 60);
    countTo(timeSecText.get(), time % 60);
  }
  if (levelNoText && levelManager) levelNoText->text = std::to_string(levelManager->levelNo);
  countTo(earningText.get(), earning);
  countTo(bonusText.get(), bonus);
  countTo(totalText.get(), total);
}

void LevelCompleteDialogue::ShowSeen(const RunResults& shown) {
  shown_ = true;
  seen_ = true;
  time = shown.time;
  earning = shown.earning;
  bonus = shown.bonus;
  total = shown.total;
  if (dialogue) dialogue->setActive(true);
  bool complete = shown.status == int(Status::Complete);
  showStars(complete ? shown.stars : 0, complete && shown.newBest);
  if (levelCompleteObj) levelCompleteObj->setActive(complete);
  if (levelFailObj) levelFailObj->setActive(!complete);
  if (failReasonText && !complete)
    failReasonText->text = shown.status == int(Status::TimeUp) ? "Time is up" : "Level failed";
  auto set = [](pf::Text* label, int value) {
    if (label) label->text = std::to_string(value);
  };
  if (timeMinText && timeSecText) {
    set(timeMinText.get(), time / 60);
    set(timeSecText.get(), time % 60);
  }
  if (levelNoText && gameManager) levelNoText->text = std::to_string(gameManager->levelNo);
  set(earningText.get(), earning);
  set(bonusText.get(), bonus);
  set(totalText.get(), total);
  refreshBestRun();
}

const pf::RunRecording* LevelCompleteDialogue::ownRun() const {
  // The run just played; after a replay, the run that was replayed (or, after the best run, the
  // run these results belong to).
  if (gameManager && !gameManager->recorder.run().frameTimes.empty())
    return &gameManager->recorder.run();
  return seen_ ? InstantReplay::resultsRun() : nullptr;
}

RunResults LevelCompleteDialogue::shownResults() const {
  RunResults shown;
  shown.status =
      int(seen_                                      ? Status(InstantReplay::results().status)
          : gameManager && gameManager->levelManager ? gameManager->levelManager->levelStatus
                                                     : Status::Playing);
  shown.time = time;
  shown.earning = earning;
  shown.bonus = bonus;
  shown.total = total;
  shown.stars = stars;
  shown.newBest = newBest;
  return shown;
}

void LevelCompleteDialogue::WatchReplay() {
  if (!shown_) return;  // no finished run yet
  const pf::RunRecording* run = ownRun();
  if (!run) {
    pf::Log::warning("Nothing to replay: the run was not recorded");
    return;
  }
  InstantReplay::watch(*run, shownResults());
}

void LevelCompleteDialogue::WatchBest() {
  if (!shown_ || !best_) return;
  InstantReplay::watchBest(*best_, shownResults(), ownRun());
}

void LevelCompleteDialogue::refreshBestRun() {
  best_.reset();
  int level = gameManager ? gameManager->levelNo : 0;
  std::string file = RunRecorder::bestFile(level);
  std::error_code ec;
  if (shown_ && level > 0 && !file.empty() && std::filesystem::exists(file, ec)) {
    pf::DecodedRun d = pf::loadRun(file);
    const pf::RunRecording* own = ownRun();
    // The same run as these results' own: nothing more to see.
    bool same = own && own->seed == d.run.seed && own->poseHash == d.run.poseHash &&
                own->frameTimes.size() == d.run.frameTimes.size();
    if (!d.ok)
      pf::Log::warning("The best run of level " + std::to_string(level) +
                       " cannot be shown: " + d.error);
    else if (d.run.level == level && !d.run.frameTimes.empty() && !same)
      best_ = std::move(d.run);
  }
  if (bestRunButton) bestRunButton->setActive(best_.has_value());
}

void LevelCompleteDialogue::onFrame() {
  pf::Engine& e = pf::Engine::current();
  pf::Input& in = e.input();
  auto* ui = e.system<pf::UiSystem>();
  if (!ui || !in.keysReach(&object())) return;
  // A key stands for a button of the card while that button shows.
  auto press = [&](pf::Key key, pf::SceneObject* button) {
    if (!in.keyDown(key) || !button || !button->activeInHierarchy()) return false;
    in.consumePress(key);
    ui->deliverByKey(e, button->path(), pf::UiEvent::Click);
    return true;
  };
  if (press(pf::Key::R, object().find("Card/Restart Button"))) return;
  press(pf::Key::B, bestRunButton.get());
}

void LevelCompleteDialogue::describe(pf::ClassBuilder<LevelCompleteDialogue>& c) {
  c.field("gameManager", &LevelCompleteDialogue::gameManager);
  c.field("dialogue", &LevelCompleteDialogue::dialogue);
  c.field("levelCompleteSound", &LevelCompleteDialogue::levelCompleteSound);
  c.field("levelFailSound", &LevelCompleteDialogue::levelFailSound);
  c.field("levelCompleteObj", &LevelCompleteDialogue::levelCompleteObj);
  c.field("levelFailObj", &LevelCompleteDialogue::levelFailObj);
  c.field("failReasonText", &LevelCompleteDialogue::failReasonText);
  c.field("levelNoText", &LevelCompleteDialogue::levelNoText);
  c.field("timeMinText", &LevelCompleteDialogue::timeMinText);
  c.field("timeSecText", &LevelCompleteDialogue::timeSecText);
  c.field("earningText", &LevelCompleteDialogue::earningText);
  c.field("bonusText", &LevelCompleteDialogue::bonusText);
  c.field("totalText", &LevelCompleteDialogue::totalText);
  c.field("newBestObj", &LevelCompleteDialogue::newBestObj);
  c.field("bestRunButton", &LevelCompleteDialogue::bestRunButton);
  c.op("WatchReplay", &LevelCompleteDialogue::WatchReplay);
  c.op("WatchBest", &LevelCompleteDialogue::WatchBest);
}
PF_REGISTER(LevelCompleteDialogue)
