/*
 * Opens the help panel on the first level and reports its opening and closing as events. Every
 * close ends in closed(), reached through the panel's onHide or directly when there is no panel,
 * and open_ keeps the two events paired.
 */
#include "game/settings/HelpDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "game/ui/Dialogue.h"

Dialogue* HelpDialogue::panel() const { return dialogue ? dialogue->get<Dialogue>() : nullptr; }

void HelpDialogue::onStart() {
  if (pf::Prefs::getInt("Level", 0) == 1) Open();
}

void HelpDialogue::onDestroy() {
  if (Dialogue* d = panel(); d && listening_) d->onHide.removeListeners(this, "help closed");
}

void HelpDialogue::Open() {
  if (open_) return;
  Dialogue* d = panel();
  // Registers once, however often the panel is reopened.
  if (d && !listening_) {
    listening_ = true;
    d->onHide.addListener(
        [self = pf::Ref<HelpDialogue>(this)] {
          if (self) self->closed();
        },
        this, "help closed");
  }
  // Set before anything is shown or fired, so a handler that calls Open again returns at once.
  open_ = true;
  if (d)
    d->ShowDialogue();
  onOpened.fire();
}

void HelpDialogue::Close() {
  if (Dialogue* d = panel(); d && open_)
    d->HideDialogue();  // its hide tells closed()
  else
    closed();
}

void HelpDialogue::closed() {
  if (!open_) return;
  open_ = false;
  onClosed.fire();
}

void HelpDialogue::describe(pf::ClassBuilder<HelpDialogue>& c) {
  c.field("dialogue", &HelpDialogue::dialogue);
  c.field("onOpened", &HelpDialogue::onOpened);
  c.field("onClosed", &HelpDialogue::onClosed);
  c.op("Open", &HelpDialogue::Open);
  c.op("Close", &HelpDialogue::Close);
}
PF_REGISTER(HelpDialogue)
