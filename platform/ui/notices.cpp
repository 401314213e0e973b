/*
 * Shows short messages one at a time as a toast at the top of the screen, plus a standing tag at
 * the bottom left that stays until its text is emptied. Callers only store text; afterLateFrame
 * polls the watches, times the toast, takes the next from the queue, then builds the objects if
 * needed and copies the text into them.
 */
#include "platform/ui/notices.h"

#include <algorithm>

#include "platform/misc/log.h"

namespace pf {

namespace {
constexpr float kToastWidth = 860;  // canvas units; longer texts wrap

Image* backing(SceneObject* o, Color c) {
  auto* i = o->addBehaviour<Image>();
  i->sprite = "RoundedRect";
  i->color = c;
  i->raycastTarget = false;  // a notice never takes a press
  return i;
}
Text* label(SceneObject* parent, float size, Color c) {
  auto* t = createRectChild(parent, "Label", RectData::stretch(14, 4, 14, 4))->addBehaviour<Text>();
  t->fontSize = size;
  t->color = c;
  return t;
}
}  // namespace

void Notices::show(std::string text, float seconds) {
  if (text.empty()) return;
  // Only a repeat of the newest message is dropped: with A showing and B queued, another A is
  // still accepted.
  if ((!queue_.empty() && queue_.back().text == text) || (queue_.empty() && shownText_ == text))
    return;
  queue_.push_back({std::move(text), std::max(0.5f, seconds)});
}

void Notices::setStanding(std::string text) { standing_ = std::move(text); }

void Notices::build(Engine& e) {
  if (root_) return;
  SceneObject* root = e.createObject("Notices");
  e.markPersistent(root);
  auto* canvas = root->addBehaviour<Canvas>();
  canvas->sortOrder = 900;  // over the game's canvases, under a full-screen ad
  auto* rt = root->addBehaviour<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  root_ = root;
  toast_ = createRectChild(root, "Toast", RectData::at({0.5f, 1}, {0, -70}, {kToastWidth, 56}));
  backing(toast_.get(), Color::rgb255(24, 30, 40, 230));
  toastLabel_ = label(toast_.get(), 24, Color::white());
  toastLabel_->bold = true;
  tag_ = createRectChild(root, "Standing", RectData::at({0, 0}, {150, 22}, {280, 30}));
  backing(tag_.get(), Color::rgb255(150, 40, 30, 210));
  tagLabel_ = label(tag_.get(), 17, Color::white());
  toast_->setActive(false);
  tag_->setActive(false);
}

void Notices::refresh() {
  toast_->setActive(!shownText_.empty());
  if (!shownText_.empty() && toastLabel_->text != shownText_) {
    toastLabel_->text = shownText_;
    // The label is inset 14 units on each side, so text wraps at 860 - 28 = 832 units.
    Vec2 need = toastLabel_->preferredSize(kToastWidth - 28);
    if (auto* rt = toast_->get<RectTransform>()) rt->sizeDelta = {kToastWidth, need.y + 16};
  }
  tag_->setActive(!standing_.empty());
  if (tagLabel_->text != standing_) tagLabel_->text = standing_;
}

void Notices::afterLateFrame(Engine& e) {
  for (Watch& w : watches_) {
    if (w.fired) continue;
    Watched said = w.fn();
    if (said.toast.empty()) continue;
    // Set only after a non-empty toast, so a silent watch is asked again on the next call while a
    // fired one is skipped.
    w.fired = true;
    show(said.toast, 8);
    if (!said.tag.empty()) setStanding(said.tag);
  }
  // Real time: a toast runs out on a paused screen too.
  if (!shownText_.empty()) {
    shownLeft_ -= e.realFrameTime();
    if (shownLeft_ <= 0) shownText_.clear();
  }
  // Runs after the expiry above, so a waiting toast replaces a finished one in the same frame.
  if (shownText_.empty() && !queue_.empty()) {
    shownText_ = std::move(queue_.front().text);
    shownLeft_ = queue_.front().seconds;
    queue_.pop_front();
    Log::info("Notice: " + shownText_);
  }
  // No objects are created until there is something to show; once root_ exists, refresh must still
  // run to hide emptied texts.
  if (shownText_.empty() && standing_.empty() && !root_) return;
  build(e);
  refresh();
}

Notices* installNotices(Engine& e) {
  if (auto* n = e.system<Notices>()) return n;
  return e.addSystem(std::make_unique<Notices>());
}

Notices* notices() {
  Engine* e = Engine::currentPtr();
  return e ? e->system<Notices>() : nullptr;
}

}  // namespace pf
