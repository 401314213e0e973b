#include "platform/ads/ad_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace pf::ads {

// There are no fields to describe: the class is a mark, which collectKeepClear finds by its
// registered name.
void AdKeepClear::describe(ClassBuilder<AdKeepClear>&) {}
PF_REGISTER(AdKeepClear)

namespace {
constexpr float kBannerScale = 1.5f;  // network units to canvas units
constexpr float kMargin = 8;          // canvas units between a banner and what it keeps clear of
// Besides marked objects, banners keep clear of the on-screen driving controls.
const char* const kKeepClearClasses[] = {"AdKeepClear", "ControlButton", "SteeringWheelWidget"};

Text* label(SceneObject* parent, const char* name, RectData r, const std::string& text, float size,
            Color color, bool bold = false) {
  auto* t = createRectChild(parent, name, r)->addBehaviour<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->bold = bold;
  return t;
}
Image* image(SceneObject* o, const char* sprite, Color c) {
  auto* i = o->addBehaviour<Image>();
  i->sprite = sprite;
  i->color = c;
  return i;
}
// Splits a 0xRRGGBBAA value into its bytes: 0xf4d03fff gives red 244, green 208, blue 63 and alpha
// 255.
Color hex(uint32_t rgba) {
  return Color::rgb255(int(rgba >> 24), int((rgba >> 16) & 255), int((rgba >> 8) & 255),
                       int(rgba & 255));
}

void collectKeepClear(const SceneObject& o, std::vector<std::pair<Vec2, Vec2>>& out) {
  // Returning here also leaves out the children, so nothing below an inactive or destroyed object
  // holds a banner off.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  for (auto& b : o.behaviours()) {
    if (b->removed() || !b->classInfo_) continue;
    const std::string& cls = b->classInfo().name;
    bool keep = false;
    for (const char* k : kKeepClearClasses) keep |= cls == k;
    if (!keep) continue;
    if (auto* rt = o.get<RectTransform>()) {
      Vec2 lo, hi;
      rt->computeRect().screenBounds(lo, hi);
      out.push_back({lo, hi});
    }
    // One rectangle per object is enough, even if it carries two of the listed classes.
    break;
  }
  for (auto& c : o.children()) collectKeepClear(*c, out);
}
}  // namespace

// ----------------------------------------------------------------------------------- full screen
void AdScreen::showFullScreen(const FullScreenAd& ad, std::function<void(ViewEnd)> ended,
                              std::function<void()> clicked) {
  Show s{ad, std::move(ended), std::move(clicked)};
  // One ad at a time: a second network's ad waits for the first to close.
  if (current_)
    queued_.push_back(std::move(s));
  else
    open(std::move(s));
}

void AdScreen::open(Show s) {
  s.viewerSkips = autoViewer() && s.ad.skippable && sim_.chance(sim_.config().skip);
  current_ = std::move(s);
  // The game under the ad stands still: a level's clock does not run while the player watches.
  engine_.holdTime(true);
  buildPanel();
  title_->text = current_->ad.rewarded ? "Rewarded video" : "Interstitial ad";
  detail_->text = current_->ad.network + "  |  " + current_->ad.unit;
  panel_->setActive(true);
  refreshPanel();
  // Which ads a player sat through is worth having in the log (and a script can wait on it).
  Log::info(std::string("Ad shown: ") + (current_->ad.rewarded ? "video " : "interstitial ") +
            current_->ad.network + " " + current_->ad.unit);
}

// Never negative, and also 0 when no ad is up, so close() and skip() check current_ before they
// read 0 as "the countdown ran out".
float AdScreen::secondsLeft() const {
  return current_ ? std::max(0.0f, sim_.config().adLength - current_->elapsed) : 0;
}

void AdScreen::refreshPanel() {
  if (!current_ || !panel_) return;
  float left = secondsLeft();
  bool done = left <= 0;
  // Seconds are rounded up: 4.2 reads as "5 s" and 0.1 as "1 s", so the text never shows "0 s"
  // before the ad can be closed.
  if (done)
    countdown_->text =
        current_->ad.rewarded ? "Reward earned: close the video" : "You can close the ad";
  else
    countdown_->text = std::string(current_->ad.rewarded ? "Reward in " : "Ad ends in ") +
                       std::to_string(int(std::ceil(left))) + " s";
  closeButton_->setActive(done);
  skipButton_->setActive(!done && current_->ad.skippable);
}

void AdScreen::finish(ViewEnd how) {
  if (!current_) return;
  auto ended = std::move(current_->ended);
  current_.reset();
  Log::info(how == ViewEnd::Watched ? "Ad closed: watched" : "Ad closed: skipped");
  if (panel_) panel_->setActive(false);
  engine_.holdTime(false);  // the game goes on as it was: running, paused or slowed
  if (ended) ended(how);
  if (!current_ && !queued_.empty()) {
    Show next = std::move(queued_.front());
    queued_.pop_front();
    open(std::move(next));
  }
}

void AdScreen::close() {
  if (current_ && secondsLeft() <= 0) finish(ViewEnd::Watched);
}
void AdScreen::skip() {
  // After the countdown a skip counts as watched: with an adLength of 5, skipping at 3 s reports
  // Skipped and at 5 s Watched.
  if (current_ && current_->ad.skippable)
    finish(secondsLeft() <= 0 ? ViewEnd::Watched : ViewEnd::Skipped);
}
void AdScreen::click() {
  if (current_ && current_->clicked) current_->clicked();
}

void AdScreen::update() {
  if (current_) {
    // Ads run on real time: the game under them may be paused.
    current_->elapsed += engine_.realFrameTime();
    // With skipAfter 2 and adLength 5, a viewer who skips leaves on the first frame at or past 2
    // s, and one who does not closes the ad at 5.5 s. If skipAfter is not below adLength, the
    // countdown runs out first and the ad ends as Watched.
    if (autoViewer()) {
      if (current_->viewerSkips && current_->elapsed >= sim_.config().skipAfter &&
          secondsLeft() > 0)
        finish(ViewEnd::Skipped);
      else if (current_->elapsed >= sim_.config().adLength + 0.5f)
        finish(ViewEnd::Watched);
    }
    // finish may have emptied current_ or opened the next ad by now; refreshPanel copes with both.
    refreshPanel();
  }
  for (auto& b : banners_) placeBanner(b);
}

void AdScreen::buildPanel() {
  if (panel_) return;
  SceneObject* root = engine_.createObject("Ad Screen");
  engine_.markPersistent(root);
  auto* canvas = root->addBehaviour<Canvas>();
  canvas->sortOrder = 1000;  // over every game canvas, and hit first
  root->addBehaviour<RectTransform>()->anchorMax = {1, 1};
  root->get<RectTransform>()->anchorMin = {0, 0};
  root->get<RectTransform>()->sizeDelta = {0, 0};
  SceneObject* back = createRectChild(root, "Backdrop", RectData::stretch());
  image(back, "White", hex(0x0b1220f4));  // catches every press: nothing under the ad is hit
  SceneObject* card = createRectChild(root, "Ad", RectData::at({0.5f, 0.5f}, {0, -10}, {820, 420}));
  image(card, "Panel", hex(0x25406bff));
  card->addBehaviour<Button>()->onClick.addListener([this] { click(); });
  label(root, "Simulated Label", RectData::at({0, 1}, {170, -40}, {300, 44}), "SIMULATED AD", 26,
        hex(0xf4d03fff), true);
  title_ = label(card, "Title", RectData::at({0.5f, 0.5f}, {0, 90}, {760, 70}), "", 48,
                 Color::white(), true);
  detail_ = label(card, "Detail", RectData::at({0.5f, 0.5f}, {0, 20}, {760, 40}), "", 22,
                  hex(0xc8d6e5ff));
  countdown_ = label(card, "Countdown", RectData::at({0.5f, 0.5f}, {0, -90}, {760, 60}), "", 34,
                     Color::white());
  label(card, "Note", RectData::at({0.5f, 0}, {0, 34}, {760, 30}),
        "No network is contacted: this ad is made up by the game.", 18, hex(0x8fa3bfff));
  closeButton_ = createRectChild(root, "Close Button", RectData::at({1, 1}, {-56, -56}, {72, 72}));
  image(closeButton_.get(), "Circle", hex(0xffffffe6));
  closeButton_->addBehaviour<Button>()->onClick.addListener([this] { close(); });
  createRectChild(closeButton_.get(), "Icon", RectData::at({0.5f, 0.5f}, {0, 0}, {36, 36}))
      ->addBehaviour<Image>()
      ->setSprite("Cross");
  closeButton_->find("Icon")->get<Image>()->color = hex(0x1b2635ff);
  skipButton_ = createRectChild(root, "Skip Button", RectData::at({1, 1}, {-110, -56}, {180, 64}));
  image(skipButton_.get(), "Button", hex(0xffffffd0));
  skipButton_->addBehaviour<Button>()->onClick.addListener([this] { skip(); });
  label(skipButton_.get(), "Label", RectData::stretch(), "Skip", 28, hex(0x1b2635ff), true);
  // Keys and pad: Return, Escape, A and B close the ad once its close button shows (a video's
  // skip likewise), never earlier; nothing under the ad hears them.
  auto* keys = back->addBehaviour<KeyPanel>();
  keys->defaultControl = {closeButton_, skipButton_};
  keys->backControl = {closeButton_, skipButton_};
  panel_ = root;
}

// ---------------------------------------------------------------------------------------- banner
void AdScreen::buildBannerRoot() {
  if (bannerRoot_) return;
  SceneObject* root = engine_.createObject("Ad Banners");
  engine_.markPersistent(root);
  root->addBehaviour<Canvas>()->sortOrder = 900;  // over the game, under a full-screen ad
  auto* rt = root->addBehaviour<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  bannerRoot_ = root;
}

void AdScreen::showBanner(int id, const BannerAd& banner) {
  buildBannerRoot();
  Banner b{id, banner, nullptr};
  SceneObject* strip = createRectChild(
      bannerRoot_.get(), ("Banner " + std::to_string(id)).c_str(),
      RectData::at({0, 0}, {0, 0}, {banner.width * kBannerScale, banner.height * kBannerScale}));
  // The strip is anchored and pivoted at the lower left, so its anchoredPosition is its lower left
  // corner, the point placeBanner works out.
  strip->get<RectTransform>()->pivot = {0, 0};
  image(strip, "RoundedRect", hex(0xf4d03fff));
  label(strip, "Label", RectData::stretch(6, 0, 6, 0),
        "SIMULATED AD  |  " + banner.network + "  |  " + banner.unit, 17, hex(0x1b2635ff), true);
  b.strip = strip;
  // Placed right away, so the strip does not sit in the window's corner until the next update.
  placeBanner(b);
  banners_.push_back(std::move(b));
}

void AdScreen::hideBanner(int id) {
  for (auto it = banners_.begin(); it != banners_.end(); ++it)
    if (it->id == id) {
      if (it->strip) engine_.destroy(it->strip.get());
      // Erasing invalidates the iterator, so the loop must end here.
      banners_.erase(it);
      return;
    }
}

void AdScreen::placeBanner(Banner& b) {
  if (!b.strip) return;
  // The search runs in window pixels, the space screenBounds reports in; scale is pixels per
  // canvas unit. At scale 1 a 320 x 50 ad measures 480 x 75.
  Vec2 window{float(engine_.input().windowWidth()), float(engine_.input().windowHeight())};
  float scale = CanvasScaling{}.scaleFactor(window);
  Vec2 size{b.ad.width * kBannerScale * scale, b.ad.height * kBannerScale * scale};
  float m = kMargin * scale;
  // The anchored place: 0 top, 1 bottom, 2 top left, 3 top right, 4 bottom left, 5 bottom right,
  // 6 centre.
  int a = b.ad.anchor;
  bool left = a == 2 || a == 4, right = a == 3 || a == 5;
  bool top = a == 0 || a == 2 || a == 3, bottom = a == 1 || a == 4 || a == 5;
  Vec2 lo{left    ? m
          : right ? window.x - size.x - m
                  : (window.x - size.x) / 2,
          top      ? window.y - size.y - m
          : bottom ? m
                   : (window.y - size.y) / 2};
  // Slide away from the edge it hangs on (the centre slides down) past whatever it would cover.
  std::vector<std::pair<Vec2, Vec2>> keep;
  // Both scenes are walked, because a control to keep clear of may live in the persistent set as
  // well as in the current scene.
  for (Scene* s : {&engine_.scene(), &engine_.persistentScene()})
    for (auto& r : s->roots()) collectKeepClear(*r, keep);
  bool up = bottom;
  bool clear = false;
  // A move can land the strip on a rectangle that was already checked, so the scan starts over
  // after each one. The limit of 32 rounds ends a search that would go back and forth between
  // obstacles; clear then stays false and the strip is hidden.
  for (int guard = 0; guard < 32 && !clear; ++guard) {
    clear = true;
    for (auto& [klo, khi] : keep) {
      bool overlap = lo.x < khi.x && lo.x + size.x > klo.x && lo.y < khi.y && lo.y + size.y > klo.y;
      if (!overlap) continue;
      clear = false;
      // At scale 1 a bottom strip starts at y = 8; if a control under it reaches up to y = 120,
      // the strip moves to 120 + 8 = 128.
      lo.y = up ? khi.y + m : klo.y - size.y - m;
      break;
    }
  }
  // No clear place on this screen: better no banner than one over the controls.
  bool fits = clear && lo.y >= 0 && lo.y + size.y <= window.y;
  // Decided afresh on each call, so a hidden strip comes back once there is room.
  b.strip->setActive(fits);
  auto* rt = b.strip->get<RectTransform>();
  // Anchored positions are in canvas units, so the pixel corner is divided by the scale: at scale
  // 2, pixel 16 becomes 8.
  rt->anchoredPosition = {lo.x / scale, lo.y / scale};
}

// A strip hidden for lack of room counts as not on screen; lo and hi are then left untouched.
bool AdScreen::bannerRect(int id, Vec2& lo, Vec2& hi) const {
  for (auto& b : banners_)
    if (b.id == id && b.strip && b.strip->activeInHierarchy()) {
      b.strip->get<RectTransform>()->computeRect().screenBounds(lo, hi);
      return true;
    }
  return false;
}

}  // namespace pf::ads
