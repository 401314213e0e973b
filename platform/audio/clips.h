// The game's sounds, generated in code: no sound files ship with the game.
//
// Clips are made on first use and shared; a game with a window makes the short ones in the
// background once its first frame is up (the audio system), so that a sound's first play does not
// hold up a frame. Scene data names them by these strings in a sound source's "clip" field.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"

namespace pf {

namespace clips {
constexpr int kRate = 48000;

// A loop of the engine's hum at idle; play it looping and raise the pitch with speed.
ClipPtr engineHum();
ClipPtr click();    // a short button click
ClipPtr tick();     // the countdown tick
ClipPtr coin();     // a pickup: two quick rising notes
ClipPtr horn();     // a two-tone car horn
ClipPtr success();  // a rising arpeggio for a finished level
ClipPtr fail();     // a falling phrase for a failed level
ClipPtr slide();    // a soft whoosh for panels sliding in
ClipPtr crash();    // a thud for hitting a hurdle
ClipPtr music();    // the background music, a seamless loop of a few bars

// By name: "engine", "click", "tick", "coin", "horn", "success", "fail", "slide", "crash",
// "music". Null for an unknown name.
ClipPtr byName(std::string_view name);
const std::vector<std::string_view>& names();
// Makes every clip not made yet but the music (whose scene asks for it as it loads), until stop
// is set (checked between clips). Safe to run on another thread while clips are asked for.
void prepareAll(const std::atomic<bool>& stop);
bool isReady(std::string_view name);  // made, without making it
}  // namespace clips

// Pitch of the engine hum for a speed: 1 at rest, rising smoothly to about 2.15 at top speed and
// 2.2 at a quarter beyond it. Speeds and top speed in the same unit; a top speed <= 0 gives 1.
float engineHumPitch(float speed, float topSpeed);

}  // namespace pf
