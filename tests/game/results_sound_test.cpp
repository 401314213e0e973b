// The results panel is heard: each outcome plays its clip through the mixer.
#include "fixture.h"
#include "platform/audio/sound.h"
#include "game/play/GameManager.h"

using pf::Prefs;

namespace {

struct ResultsSound : GameFixture {
  struct Heard {
    bool success = false, fail = false;
  };
  // Ends level 1 the given way and reports which results clip the mixer is playing.
  Heard endLevel(void (*end)(GameManager&)) {
    Prefs::setInt("Level", 1);
    Prefs::setInt("Vehicle", 1);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(3);
    GameManager* gm = engine.findObjectOfType<GameManager>();
    EXPECT_TRUE(gm);
    if (!gm) return {};
    end(*gm);
    frames(2);
    auto* audio = engine.system<pf::AudioSystem>();
    EXPECT_TRUE(audio);
    Heard h;
    for (pf::SoundSource* s : engine.findObjectsOfType<pf::SoundSource>()) {
      if (!s->isPlaying()) continue;
      h.success = h.success || s->clip == "success";
      h.fail = h.fail || s->clip == "fail";
    }
    return h;
  }
};

}  // namespace

TEST_F(ResultsSound, EachOutcomePlaysItsClip) {
  struct Row {
    const char* name;
    void (*end)(GameManager&);
    bool success, fail;
  };
  const Row rows[] = {
      {"complete", [](GameManager& g) { g.levelComplete = true; }, true, false},
      {"fail", [](GameManager& g) { g.gameOver = true; }, false, true},
      {"time up", [](GameManager& g) { g.time = 0; }, false, true},
  };
  for (const Row& r : rows) {
    Heard h = endLevel(r.end);
    EXPECT_EQ(h.success, r.success) << r.name;
    EXPECT_EQ(h.fail, r.fail) << r.name;
  }
}
