/*
 * Joins the replay's buttons and labels to InstantReplay, which holds the pause, speed and camera
 * state. The button calls only pass the request on; the labels change when refresh reads that
 * state back, so no copy of it is kept here. show switches the level's objects between viewing and
 * results, and ends with a refresh.
 */
#include "game/play/ReplayViewer.h"

#include <cstdio>

#include "game/play/InstantReplay.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void ReplayViewer::TogglePause() { InstantReplay::setPaused(!InstantReplay::paused()); }
void ReplayViewer::Slower() { InstantReplay::slower(); }
void ReplayViewer::Faster() { InstantReplay::faster(); }
void ReplayViewer::ToggleCamera() { InstantReplay::setOrbit(!InstantReplay::orbit()); }
void ReplayViewer::BackToResults() { InstantReplay::backToResults(); }

void ReplayViewer::show(bool playing) {
  if (bar) bar->setActive(playing);
  for (auto& o : hideWhilePlaying)
    if (o) o->setActive(!playing);
  // Runs after the loop above has switched its objects on, so an object in both lists ends up
  // hidden on the results.
  if (!playing)
    for (auto& o : hideOnResults)
      if (o) o->setActive(false);
  refresh();
}

void ReplayViewer::refresh() {
  if (titleLabel) titleLabel->text = InstantReplay::watchingBest() ? "BEST RUN" : "REPLAY";
  if (pauseLabel) pauseLabel->text = InstantReplay::paused() ? "PLAY" : "PAUSE";
  if (speedLabel) {
    float s = InstantReplay::speed();
    char buf[16];
    // Below 1 two significant digits are kept, 0.25 giving "0.25x"; from 1 up the speed is shown
    // whole, 4 giving "4x".
    std::snprintf(buf, sizeof buf, s < 1 ? "%.2gx" : "%.0fx", double(s));
    speedLabel->text = buf;
  }
  if (cameraLabel) cameraLabel->text = InstantReplay::orbit() ? "ORBIT" : "CHASE";
}

void ReplayViewer::describe(pf::ClassBuilder<ReplayViewer>& c) {
  c.field("bar", &ReplayViewer::bar);
  c.field("titleLabel", &ReplayViewer::titleLabel);
  c.field("pauseLabel", &ReplayViewer::pauseLabel);
  c.field("speedLabel", &ReplayViewer::speedLabel);
  c.field("cameraLabel", &ReplayViewer::cameraLabel);
  c.field("hideWhilePlaying", &ReplayViewer::hideWhilePlaying);
  c.field("hideOnResults", &ReplayViewer::hideOnResults);
  c.op("TogglePause", &ReplayViewer::TogglePause);
  c.op("Slower", &ReplayViewer::Slower);
  c.op("Faster", &ReplayViewer::Faster);
  c.op("ToggleCamera", &ReplayViewer::ToggleCamera);
  c.op("BackToResults", &ReplayViewer::BackToResults);
}
PF_REGISTER(ReplayViewer)
