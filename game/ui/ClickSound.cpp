#include "game/ui/ClickSound.h"

#include "platform/audio/sound.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void ClickSound::Play() {
  if (auto* s = get<pf::SoundSource>()) s->Play();
}

void ClickSound::onStart() {
  pf::Ref<ClickSound> self = this;
  auto play = [self] {
    if (ClickSound* c = self.get()) c->Play();
  };
  for (pf::Button* b : object().getAllInChildren<pf::Button>(true))
    b->onClick.addListener(play, this, "click");
  // Only the toggle that comes on clicks: the one it turns off in its group stays quiet.
  for (pf::Toggle* t : object().getAllInChildren<pf::Toggle>(true))
    t->onValueChanged.addValueListener(
        [play](const pf::Arg& on) {
          if (on.b) play();
        },
        this, "click");
}

void ClickSound::describe(pf::ClassBuilder<ClickSound>& c) { c.op("Play", &ClickSound::Play); }
PF_REGISTER(ClickSound)
