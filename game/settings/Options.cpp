/*
 * Reads and writes the player's settings in Prefs, applies them to the engine and mirrors them on
 * the options panel. An op typically stores its change, applies it and redraws the labels
 * concerned. Refresh sets the controls while syncing_ is true, so that their change callbacks do
 * not write the values back. waiting_ is the key slot being remapped, or -1 for none; onEnable
 * installs the key handler that serves it, and hiding or disabling the panel resets both.
 */
#include "game/settings/Options.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/render/render_system.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/key_bindings.h"
#include "game/settings/SoundManager.h"
#include "game/ui/CuePalette.h"

using pf::DriveAction;
using pf::Key;
using pf::KeyBindings;
using pf::Prefs;

namespace {
// Indexed by DriveAction value, so the order has to follow that enum.
constexpr const char* kActionLabels[] = {"Forward",    "Back",   "Left",  "Right",  "Handbrake",
                                         "Gear",       "Camera", "Pause", "Switch", "Forks up",
                                         "Forks down", "Lift",   "Reset"};
// Catches a missing or extra label at compile time, but not two labels in the wrong order.
static_assert(sizeof(kActionLabels) / sizeof(kActionLabels[0]) == size_t(DriveAction::Count));
constexpr int kActions = int(DriveAction::Count);

// A slot numbers both keys of every action: slot 7 is row 7 / 2 = 3 and, being odd, its "Key 2".
// Returns null when the row, the button or its label is missing.
pf::Text* slotLabel(pf::SceneObject* keyList, int slot) {
  if (!keyList || slot < 0 || size_t(slot / 2) >= keyList->childCount()) return nullptr;
  pf::SceneObject* button = keyList->child(size_t(slot / 2))->find(slot % 2 ? "Key 2" : "Key 1");
  pf::SceneObject* label = button ? button->find("Label") : nullptr;
  return label ? label->get<pf::Text>() : nullptr;
}

int clampScale(int percent) { return std::clamp(percent, Options::kMinScale, Options::kMaxScale); }
}  // namespace

bool Options::ghostOn() { return Prefs::getInt("Ghost", 1) != 0; }

Options::MapMode Options::miniMapMode() {
  int v = Prefs::getInt("MiniMap", int(MapMode::NorthUp));
  // A stored number outside the three modes falls back to north-up.
  return v >= 0 && v <= 2 ? MapMode(v) : MapMode::NorthUp;
}

namespace {
pf::Ref<pf::SceneObject> shownMap;  // the play scene's minimap, while that scene lasts
}

// A non-null object becomes the remembered map; null applies the stored mode again to the one
// already remembered. With no live map this does nothing, and the stored mode waits for the next
// call with an object.
void Options::applyMiniMap(pf::SceneObject* mapObject) {
  if (mapObject) shownMap = mapObject;
  pf::SceneObject* o = shownMap.get();
  if (!o) return;
  MapMode mode = miniMapMode();
  o->setActive(mode != MapMode::Off);
  if (auto* map = o->get<pf::MiniMap>()) map->headingUp = mode == MapMode::HeadingUp;
}

void Options::CycleMiniMap() {
  // North-up, heading-up, off: the order a player steps through.
  static const MapMode kAfter[] = {MapMode::NorthUp, MapMode::HeadingUp, MapMode::Off};
  // Indexed by the current mode: 0 (off) leads to north-up, 1 to heading-up and 2 back to off. The
  // choice is stored first because the two calls below read it from Prefs.
  Prefs::setInt("MiniMap", int(kAfter[int(miniMapMode())]));
  applyMiniMap(nullptr);
  Refresh();
}

int Options::storedUiScale() { return clampScale(Prefs::getInt("UiScale", kMinScale)); }

// Applies the stored scale without rewriting it: 125 becomes a factor of 1.25, while 200 is logged
// and used as 150.
void Options::applyStoredUiScale() {
  int stored = Prefs::getInt("UiScale", kMinScale);
  if (stored != clampScale(stored))
    pf::Log::warning("UiScale " + std::to_string(stored) + " is outside 100 to 150; using " +
                     std::to_string(clampScale(stored)));
  pf::Canvas::setUserScale(clampScale(stored) / 100.0f);
}

// ----------------------------------------------------------------------- quality and resolution
namespace {
// The Resolution choices in the order the arrows walk them.
constexpr int kResolutions[] = {50, 75, 100, pf::DynamicResolution::kAuto};
int resolutionIndex(int mode) {
  for (int i = 0; i < 4; ++i)
    if (kResolutions[i] == mode) return i;
  // An unlisted mode counts as 100, so the arrows still have a place to start from.
  return 2;
}
int lastQuality() { return int(pf::QualitySettings::levels().size()) - 1; }
}  // namespace

int Options::storedQualityLevel() {
  // As stored (the caller clamps): a level out of range is logged where it is applied.
  if (Prefs::hasKey("QualityLevel")) return Prefs::getInt("QualityLevel", 0);
  // Quality is consulted only when QualityLevel is absent: non-zero maps to level 2 and zero to
  // level 3. The -1 below means that neither is stored.
  if (Prefs::hasKey("Quality")) return Prefs::getInt("Quality", 1) != 0 ? 2 : 3;
  return -1;
}

int Options::storedResolution() {
  return pf::DynamicResolution::normalised(Prefs::getInt("Resolution", 100));
}

void Options::applyStoredQuality() {
  // With neither key stored the current level is left alone; going on would clamp the -1 to level
  // 0.
  if (Prefs::hasKey("QualityLevel") || Prefs::hasKey("Quality")) {
    int level = storedQualityLevel();
    int kept = std::clamp(level, 0, lastQuality());
    if (kept != level)
      pf::Log::warning("QualityLevel " + std::to_string(level) + " is outside 0 to " +
                       std::to_string(lastQuality()) + "; using " + std::to_string(kept));
    pf::QualitySettings::setLevel(kept);
  }
  int stored = Prefs::getInt("Resolution", 100);
  // A difference means normalised() replaced the stored number, which is worth a log line; the
  // preference itself is not rewritten here.
  if (stored != storedResolution())
    pf::Log::warning("Resolution " + std::to_string(stored) +
                     " is not 0 (Auto), 100, 75 or 50; using " +
                     std::to_string(storedResolution()));
  pf::QualitySettings::setResolution(storedResolution());
}

// Steps from the level in effect, not from the stored one; setQuality clamps, so a step past
// either end stays there.
void Options::QualityUp() { setQuality(pf::QualitySettings::level() + 1); }
void Options::QualityDown() { setQuality(pf::QualitySettings::level() - 1); }

void Options::setQuality(int level) {
  level = std::clamp(level, 0, lastQuality());
  pf::QualitySettings::setLevel(level);
  // storedQualityLevel looks at this key first, so from now on a value under Quality is ignored.
  Prefs::setInt("QualityLevel", level);
  showQuality();
}

void Options::ResolutionUp() {
  // Stops at the ends instead of wrapping: 75 at index 1 goes up to 100, and Auto at index 3 stays
  // Auto.
  setResolution(kResolutions[std::min(resolutionIndex(pf::QualitySettings::resolution()) + 1, 3)]);
}
void Options::ResolutionDown() {
  setResolution(kResolutions[std::max(resolutionIndex(pf::QualitySettings::resolution()) - 1, 0)]);
}

void Options::setResolution(int mode) {
  pf::QualitySettings::setResolution(mode);
  // Stores what QualitySettings reports after the change, so the preference matches the mode in
  // effect.
  Prefs::setInt("Resolution", pf::QualitySettings::resolution());
  showQuality();
}

void Options::showQuality() {
  if (qualityValue) qualityValue->setText(pf::QualitySettings::current().name);
  int mode = pf::QualitySettings::resolution();
  if (resolutionValue)
    resolutionValue->setText(mode == pf::DynamicResolution::kAuto ? "Auto"
                                                                  : std::to_string(mode) + "%");
}

// ------------------------------------------------------------------------------------ show, hide
void Options::ShowOptions() {
  object().setActive(true);
  Refresh();
}

void Options::HideOptions() {
  // Drops an unfinished remap, so the slot does not still show "..." when the panel is opened
  // again.
  waiting_ = -1;
  if (auto* ui = pf::Engine::current().system<pf::UiSystem>()) ui->clearKeyHandler(this);
  object().setActive(false);
}

void Options::onEnable() {
  // Has to come before Refresh, whose showKeys draws the current bindings.
  pf::loadKeyBindings();  // stored by another scene or an earlier run
  Refresh();
  // The handler captures a bare this, so it must not outlive the panel; onDisable and HideOptions
  // clear it.
  if (auto* ui = pf::Engine::current().system<pf::UiSystem>())
    ui->setKeyHandler(this, [this](Key k) { return onKey(k); });
}

void Options::onDisable() {
  waiting_ = -1;
  if (auto* ui = pf::Engine::current().system<pf::UiSystem>()) ui->clearKeyHandler(this);
}

// The window may be resized while the panel is up, which moves the cap.
void Options::onFrame() { setUiScale(storedUiScale()); }

void Options::Refresh() {
  // Setting a control can run its change callback, and the setters below check this flag to tell
  // that from a player's change.
  syncing_ = true;
  if (ghost) ghost->setIsOn(ghostOn());
  if (parkingAssist) parkingAssist->setIsOn(Prefs::getInt("ParkingAssist", 1) != 0);
  if (palette) palette->setIsOn(CuePalette::colourBlindSafe());
  if (fullscreen) fullscreen->setIsOn(Prefs::getInt("Fullscreen", 0) == 1);
  if (musicVolume) musicVolume->setValue(float(SoundManager::storedVolume(SoundManager::kMusicVolume)));
  if (effectsVolume)
    effectsVolume->setValue(float(SoundManager::storedVolume(SoundManager::kEffectsVolume)));
  syncing_ = false;
  if (miniMapValue) {
    static const char* kNames[] = {"OFF", "NORTH UP", "TURNS"};
    // Relies on the modes being numbered off, north-up, heading-up, as the table in CycleMiniMap
    // does.
    miniMapValue->text = kNames[int(miniMapMode())];
  }
  showVolumes();
  setUiScale(storedUiScale());
  showQuality();
  showKeys();
}

// ---------------------------------------------------------------------------------------- toggles
void Options::SetGhost(bool on) {
  if (!syncing_) Prefs::setInt("Ghost", on ? 1 : 0);
}
void Options::SetParkingAssist(bool on) {
  if (!syncing_) Prefs::setInt("ParkingAssist", on ? 1 : 0);
}
void Options::SetPalette(bool on) {
  if (!syncing_) CuePalette::setColourBlindSafe(on);
}

// The window follows the stored choice (app/main.cpp), and stores what F11 or Alt+Return chose.
void Options::SetFullscreen(bool on) {
  if (!syncing_) Prefs::setInt("Fullscreen", on ? 1 : 0);
}

// ---------------------------------------------------------------------------------------- volumes
void Options::SetMusicVolume(float percent) {
  // Leaves out the label update as well; Refresh calls showVolumes itself once all the controls
  // are set.
  if (syncing_) return;
  // The slider delivers a float while volumes are stored as whole percent, so 49.6 is kept as 50.
  SoundManager::setVolume(SoundManager::kMusicVolume, int(std::lround(percent)));
  showVolumes();
}
void Options::SetEffectsVolume(float percent) {
  if (syncing_) return;
  SoundManager::setVolume(SoundManager::kEffectsVolume, int(std::lround(percent)));
  showVolumes();
}
void Options::showVolumes() {
  if (musicValue)
    musicValue->setText(std::to_string(SoundManager::storedVolume(SoundManager::kMusicVolume)) + "%");
  if (effectsValue)
    effectsValue->setText(std::to_string(SoundManager::storedVolume(SoundManager::kEffectsVolume)) + "%");
}

// --------------------------------------------------------------------------------------- UI scale
void Options::UiScaleUp() { setUiScale(storedUiScale() + kScaleStep); }
void Options::UiScaleDown() { setUiScale(storedUiScale() - kScaleStep); }

void Options::setUiScale(int percent) {
  percent = clampScale(percent);
  // onFrame comes through here every frame, so the preference is written only when it differs. A
  // stored value out of range does differ, and is thereby replaced by the clamped one.
  if (Prefs::getInt("UiScale", kMinScale) != percent) Prefs::setInt("UiScale", percent);
  pf::Canvas::setUserScale(percent / 100.0f);
  if (uiScaleValue) uiScaleValue->setText(std::to_string(percent) + "%");
  if (!uiScaleNote) return;
  // Panels grow only as far as the window holds them whole; say so when this one is held back.
  std::string note;
  pf::SceneObject* card = object().find("Card");
  auto* rt = card ? card->get<pf::RectTransform>() : nullptr;
  pf::Canvas* canvas = pf::canvasOf(object());
  if (rt && canvas) {
    const pf::Input& in = pf::Engine::current().input();
    pf::Vec2 units =
        canvas->scaling().canvasSize({float(in.windowWidth()), float(in.windowHeight())});
    // Rounds to whole percent: a panel scale of 1.237 gives 124, which is below a chosen 150 and
    // produces the note.
    int shown = int(rt->panelScale(units) * 100 + 0.5f);
    if (shown < percent)
      note = "Large panels grow to " + std::to_string(shown) + "% on this window";
  }
  // Also runs with an empty note, which removes an earlier message once the panel fits again.
  uiScaleNote->setText(note);
}

// ------------------------------------------------------------------------------------------- keys
void Options::showKeys() {
  const KeyBindings& b = KeyBindings::current();
  for (int slot = 0; slot < kActions * 2; ++slot) {
    pf::Text* t = slotLabel(keyList.get(), slot);
    if (!t) continue;
    Key k = b.keys[size_t(slot / 2)][size_t(slot % 2)];
    // The waiting slot shows dots even if it has a key, so the player sees which one is about to
    // change.
    t->setText(slot == waiting_ ? "..." : k == Key::Unknown ? "-" : pf::keyName(k));
  }
}

void Options::status(const std::string& line) {
  if (keyStatus) keyStatus->setText(line);
}

void Options::RemapKey(int slot) {
  if (slot < 0 || slot >= kActions * 2) return;
  // Choosing another slot while one is waiting simply moves the wait. Slot 9, for example, is the
  // second key of action 4, "Handbrake".
  waiting_ = slot;
  status(std::string("Press a key for ") + kActionLabels[slot / 2] + " (Escape cancels)");
  showKeys();
}

void Options::ResetKeys() {
  // Cleared before showKeys runs, so that no slot is still drawn as waiting.
  waiting_ = -1;
  pf::saveKeyBindings(KeyBindings::defaults());
  status("Default keys");
  showKeys();
}

// Handles one key press for the waiting slot and returns true for each key while a slot waits,
// false otherwise. A press either finishes the wait through done(), or is refused with a message
// and leaves the slot waiting.
bool Options::onKey(Key k) {
  // Not waiting for a key: the panel works like any other (the focus ring, its Close on Escape),
  // and nothing under it hears the keys anyway.
  if (waiting_ < 0) return false;
  int action = waiting_ / 2, second = waiting_ % 2;
  const char* name = kActionLabels[action];
  auto done = [&](const std::string& line) {
    waiting_ = -1;
    status(line);
    showKeys();
    return true;
  };
  if (k == Key::Escape) return done("Unchanged");
  if (k == Key::Return) {
    status("Return stays with the menus: press another key (Escape cancels)");
    return true;
  }
  // Edits a copy, and keys refers into that copy; the bindings in use stay unchanged on any return
  // before saveKeyBindings.
  KeyBindings b = KeyBindings::current();
  KeyBindings::Keys& keys = b.keys[size_t(action)];
  if (k == Key::Backspace) {
    // Every action must keep a first key, so Backspace can empty only the second slot.
    if (!second) {
      status(std::string(name) + " needs a first key: press one (Escape cancels)");
      return true;
    }
    keys[1] = Key::Unknown;
  } else {
    // A key may serve one slot only. The slot being edited is left out of the search, so pressing
    // its present key again is accepted; a key found elsewhere ends the wait with nothing changed.
    for (int a = 0; a < kActions; ++a)
      for (int i = 0; i < 2; ++i)
        if (b.keys[size_t(a)][size_t(i)] == k && (a != action || i != second))
          return done(std::string(pf::keyName(k)) + " is already " +
                      (a == action ? "this action's other key"
                                   : "the key for " + std::string(kActionLabels[a])));
    keys[size_t(second)] = k;
    // If only the second slot was filled, its key moves to the first, which keeps the rule that a
    // lone key is the first one.
    if (keys[0] == Key::Unknown) std::swap(keys[0], keys[1]);
  }
  pf::saveKeyBindings(b);
  std::string line = std::string(name) + ": " + pf::keyName(keys[0]);
  if (keys[1] != Key::Unknown) line += " / " + std::string(pf::keyName(keys[1]));
  return done(line);
}

// The strings are the names by which authored scenes set fields and call ops, so renaming one
// breaks the scenes that use it.
void Options::describe(pf::ClassBuilder<Options>& c) {
  c.field("ghost", &Options::ghost);
  c.field("parkingAssist", &Options::parkingAssist);
  c.field("miniMapValue", &Options::miniMapValue);
  c.field("palette", &Options::palette);
  c.field("uiScaleValue", &Options::uiScaleValue);
  c.field("uiScaleNote", &Options::uiScaleNote);
  c.field("qualityValue", &Options::qualityValue);
  c.field("resolutionValue", &Options::resolutionValue);
  c.field("fullscreen", &Options::fullscreen);
  c.field("musicVolume", &Options::musicVolume);
  c.field("musicValue", &Options::musicValue);
  c.field("effectsVolume", &Options::effectsVolume);
  c.field("effectsValue", &Options::effectsValue);
  c.field("keyList", &Options::keyList);
  c.field("keyStatus", &Options::keyStatus);
  c.op("ShowOptions", &Options::ShowOptions);
  c.op("HideOptions", &Options::HideOptions);
  c.op("SetGhost", &Options::SetGhost);
  c.op("CycleMiniMap", &Options::CycleMiniMap);
  c.op("SetParkingAssist", &Options::SetParkingAssist);
  c.op("SetPalette", &Options::SetPalette);
  c.op("SetFullscreen", &Options::SetFullscreen);
  c.op("SetMusicVolume", &Options::SetMusicVolume);
  c.op("SetEffectsVolume", &Options::SetEffectsVolume);
  c.op("UiScaleUp", &Options::UiScaleUp);
  c.op("UiScaleDown", &Options::UiScaleDown);
  c.op("QualityUp", &Options::QualityUp);
  c.op("QualityDown", &Options::QualityDown);
  c.op("ResolutionUp", &Options::ResolutionUp);
  c.op("ResolutionDown", &Options::ResolutionDown);
  c.op("RemapKey", &Options::RemapKey);
  c.op("ResetKeys", &Options::ResetKeys);
}
PF_REGISTER(Options)
