// The options panel, reachable from the main menu and from the pause panel: the ghost car, the
// parking aids (beeps and reverse guide lines), the colour-blind-safe palette, the UI scale,
// fullscreen, the music and effects volumes and the driving keys. Each choice is stored the moment
// it is made:
//   "Ghost"          1 show the best run's ghost car (default), 0 hide it
//   "ParkingAssist"  1 beeps and guide lines (default), 0 none
//   "Palette"        1 colour-blind-safe cue colours, 0 the usual ones (default)
//   "UiScale"        whole percent, 100 (default) to 150, in steps of 10
//   "MiniMap"        0 no minimap, 1 north-up (default), 2 heading-up (turns with the vehicle)
//   "Fullscreen"     1 desktop fullscreen, 0 a window (default); F11 and Alt+Return switch it too
//   "MusicVolume"    whole percent 0..100, 80 (default); "EffectsVolume" the same (SoundManager.h)
//   "KeyBindings"    the driving keys (platform/vehicle/key_bindings.h)
//   "QualityLevel"   0 Very Low .. 4 Ultra; when present it wins over the settings dialogue's
//                    two-level "Quality" (1 -> Medium, 0 -> High), which is read when it is not
//   "Resolution"     the 3D scene's resolution: 0 Auto, or 100, 75, 50 percent (default 100)
// While the panel is shown it owns the keyboard: Escape closes it, and no screen under it acts on a
// key. Remapping: press a key's button, then the new key. Escape cancels; Return stays with the
// menus; Backspace clears a second key; a key another action has is refused with a line saying so.
#pragma once

#include <string>

#include "platform/engine/input.h"
#include "platform/engine/object.h"

namespace pf {
class Slider;
class Text;
class Toggle;
}  // namespace pf

class Options : public pf::Behaviour {
 public:
  static constexpr int kMinScale = 100, kMaxScale = 150, kScaleStep = 10;

  pf::Ref<pf::Toggle> ghost;
  pf::Ref<pf::Toggle> parkingAssist;
  pf::Ref<pf::Toggle> palette;
  pf::Ref<pf::Text> uiScaleValue;  // "120%"
  pf::Ref<pf::Text> uiScaleNote;   // says when this window holds less than the chosen scale
  pf::Ref<pf::Text> qualityValue;  // "Medium"
  pf::Ref<pf::Text> resolutionValue;  // "Auto", "75%"
  pf::Ref<pf::Text> miniMapValue;  // "NORTH UP", "TURNS", "OFF"
  pf::Ref<pf::Toggle> fullscreen;
  pf::Ref<pf::Slider> musicVolume;  // 0..100, whole numbers
  pf::Ref<pf::Text> musicValue;     // "80%"
  pf::Ref<pf::Slider> effectsVolume;
  pf::Ref<pf::Text> effectsValue;
  // One row per driving action, in the order forward, back, left, right, handbrake, gear, camera,
  // pause; each row has buttons "Key 1" and "Key 2", each with a "Label" text.
  pf::Ref<pf::SceneObject> keyList;
  pf::Ref<pf::Text> keyStatus;

  static bool ghostOn();
  static int storedUiScale();  // clamped into 100..150
  enum class MapMode { Off = 0, NorthUp = 1, HeadingUp = 2 };
  static MapMode miniMapMode();  // a stored value out of range reads as north-up
  // Shows or hides the play scene's minimap object as the option says, and keeps it in mind so
  // a change made on the pause panel shows at once.
  static void applyMiniMap(pf::SceneObject* mapObject);
  // Gives every canvas the stored UI scale; a stored value out of range is logged and clamped.
  static void applyStoredUiScale();
  // The stored quality level and scene resolution, for the first frame; out-of-range values are
  // logged and clamped.
  static void applyStoredQuality();
  static int storedQualityLevel();  // as stored (unclamped); -1 when neither key is
  static int storedResolution();

  void ShowOptions();
  void HideOptions();
  void SetGhost(bool on);
  void SetParkingAssist(bool on);
  void SetPalette(bool on);
  void SetFullscreen(bool on);
  void SetMusicVolume(float percent);
  void SetEffectsVolume(float percent);
  void UiScaleUp();
  void UiScaleDown();
  void QualityUp();
  void QualityDown();
  void ResolutionUp();  // 50% -> 75% -> 100% -> Auto
  void ResolutionDown();
  void CycleMiniMap();  // north-up, heading-up, off, and round again
  void RemapKey(int slot);  // action * 2 + 0 for its first key, + 1 for its second
  void ResetKeys();
  void Refresh();

  int waitingSlot() const { return waiting_; }
  // A key pressed while the panel is shown; true when it is the panel's.
  bool onKey(pf::Key k);

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<Options>& c);

 private:
  void setUiScale(int percent);
  void setQuality(int level);
  void setResolution(int mode);
  void showQuality();
  void showKeys();
  void showVolumes();
  void status(const std::string& line);
  bool syncing_ = false;
  int waiting_ = -1;
};
