// Level 1 drawn under each stored weather: whole frames must differ clearly in mean brightness and
// in variance (a cheap statistic of the picture, not a stored image).
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/render/game_render.h"
#include "platform/render/window.h"
#include "tests/game/fixture.h"

// At exit the leak checker's thread walk crashes among the software GL driver's threads; memory
// errors are still caught while the cases run.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

constexpr int kW = 320, kH = 180;
const bool kOffscreen = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

struct Stats {
  double mean = 0, variance = 0;
};

Stats measure(const pf::Pixmap& img) {
  double sum = 0, sq = 0;
  const double n = double(img.width) * img.height;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      double l = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
      sum += l;
      sq += l * l;
    }
  double mean = sum / n;
  return {mean, sq / n - mean * mean};
}

struct WeatherFrames : ::testing::Test {
  pf::Window window;
  std::string dataDir = GameFixture::freshDataDir();
  ~WeatherFrames() override { std::filesystem::remove_all(dataDir); }

  void SetUp() override {
    pf::Log::setEcho(false);
    pf::WindowDesc d;
    d.width = kW;
    d.height = kH;
    d.hidden = true;
    d.vsync = false;
    ASSERT_TRUE(window.open(d));
  }

  // Level 1 with "Weather" stored, the help panel closed, a second of play.
  std::unique_ptr<pf::Engine> playLevelOne(const char* weather) {
    auto engine =
        std::make_unique<pf::Engine>(pf::EngineOptions{PC_SOURCE_DIR "/content", dataDir, false});
    engine->headless = false;
    engine->input().setWindowSize(kW, kH);
    pc::setupGame(*engine, {true});
    pf::Prefs::deleteAll();
    pf::Prefs::setInt("Level", 1);
    if (*weather) pf::Prefs::setString("Weather", weather);
    EXPECT_TRUE(engine->openScene("Game Play"));
    step(*engine, 2);
    EXPECT_TRUE(engine->scriptClick("/Canvas/Help/Panel/Card/Got It"));
    step(*engine, 60);
    return engine;
  }
  void step(pf::Engine& engine, int n) {
    for (int i = 0; i < n; ++i) {
      engine.step(1.0 / 60);
      window.swap();
    }
  }
  // One more frame: its statistics and draw calls.
  Stats frame(pf::Engine& engine, int* drawCalls = nullptr) {
    auto* rs = engine.system<pf::RenderSystem>();
    EXPECT_TRUE(rs);
    if (!rs) return {};
    engine.step(1.0 / 60);
    Stats s = measure(rs->renderer().readPixels());
    if (drawCalls) *drawCalls = rs->renderer().stats().drawCalls;
    window.swap();
    return s;
  }
  Stats frameUnder(const char* weather) { return frame(*playLevelOne(weather)); }
};

TEST_F(WeatherFrames, EachWeatherLooksClearlyDifferent) {
  std::map<std::string, Stats> s;
  for (const char* w : {"Sunny", "Night", "Raining", "Snow"}) s[w] = frameUnder(w);
  for (auto& [w, st] : s)
    RecordProperty(w, std::to_string(st.mean) + " / " + std::to_string(st.variance));
  // Night is much darker than day; snow's pale haze is brighter than rain's grey one, and both
  // wash out the sunny frame's contrast towards their haze.
  EXPECT_LT(s["Night"].mean, s["Sunny"].mean * 0.6) << s["Night"].mean << " " << s["Sunny"].mean;
  EXPECT_GT(s["Snow"].mean, s["Raining"].mean + 10) << s["Snow"].mean << " " << s["Raining"].mean;
  EXPECT_GT(s["Snow"].mean, s["Sunny"].mean) << s["Snow"].mean << " " << s["Sunny"].mean;
  // No weather is a copy of another.
  for (auto& [a, x] : s)
    for (auto& [b, y] : s)
      if (a < b)
        EXPECT_GT(
            std::fabs(x.mean - y.mean) + std::fabs(std::sqrt(x.variance) - std::sqrt(y.variance)),
            5.0)
            << a << " vs " << b;
  // An absent "Weather" is the sunny frame.
  Stats fresh = frameUnder("");
  EXPECT_NEAR(fresh.mean, s["Sunny"].mean, 0.5);
}

// Rain switched off (as a level could do): the next frame has neither its drops nor its haze.
TEST_F(WeatherFrames, RainThatStopsLeavesNothingBehind) {
  auto engine = playLevelOne("Raining");
  int rainCalls = 0, dryCalls = 0;
  Stats rain = frame(*engine, &rainCalls);
  engine->find("/Environment/Rain")->setActive(false);
  Stats dry = frame(*engine, &dryCalls);
  EXPECT_EQ(dryCalls, rainCalls - 2);  // the streaks and the splashes
  engine.reset();  // one game at a time: the render lists are the running game's
  Stats sunny = frameUnder("Sunny");
  EXPECT_GT(std::fabs(dry.mean - rain.mean), 5.0);
  EXPECT_NEAR(dry.mean, sunny.mean, 3.0);
}

}  // namespace
