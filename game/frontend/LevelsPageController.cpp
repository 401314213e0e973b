/*
 * Keeps one page of the level grid on show and the arrows in step with it. Creation lists the
 * child objects as pages, passes their buttons to levelSelection and hooks up the two arrows.
 * Arrow clicks and SelectLevel then work the same way: they set selectedPageIndex first and go
 * through SelectPage, which switches the pages, the text and the arrows.
 */
#include "game/frontend/LevelsPageController.h"

#include <algorithm>
#include <string>

#include "game/frontend/LevelSelection.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"

void LevelsPageController::onCreate() {
  PopulatePages();
  PopulateLevels();
  if (nextPageButton)
    if (auto* b = nextPageButton->get<pf::Button>())
      b->onClick.addListener([this] { NextPage(); }, this, "NextPage");
  if (priviousPageButton)
    if (auto* b = priviousPageButton->get<pf::Button>())
      b->onClick.addListener([this] { PreviousPage(); }, this, "PreviousPage");
}

void LevelsPageController::PopulatePages() {
  numberOfPages = int(object().childCount());
  // Leaving here without children keeps pages[0] below valid.
  if (numberOfPages < 1) return;
  pages.clear();
  for (auto& c : object().children()) pages.push_back(c.get());
  for (auto& p : pages) setActive(p, false);
  setActive(pages[0], true);
  // Set before SelectPage, which takes the arrow state from this member and not from its argument.
  selectedPageIndex = 0;
  SelectPage(0);
}

// Walks page by page, so a button's place in the list gives its level: with 10 buttons a page, the
// third button of the second page lands at index 12, and LevelSelection::SetLevels numbers it 13.
// The result replaces whatever list Levels held before.
void LevelsPageController::PopulateLevels() {
  if (!levelSelection) return;
  std::vector<pf::Ref<pf::SceneObject>> levels;
  for (auto& page : object().children())
    for (auto& button : page->children()) levels.push_back(button.get());
  levelSelection->Levels = std::move(levels);
}

void LevelsPageController::SelectPage(int pageIndex) {
  if (pages.empty()) return;
  // The empty check above has to come first, as clamp needs an upper bound that is not below the
  // lower one.
  pageIndex = std::clamp(pageIndex, 0, int(pages.size()) - 1);
  for (auto& p : pages) setActive(p, false);
  setActive(pages[size_t(pageIndex)], true);
  if (pageText)
    pageText->text =
        "Page " + std::to_string(pageIndex + 1) + " / " + std::to_string(pages.size());
  // The arrows follow selectedPageIndex, which every caller has set to pageIndex.
  SetUIButtons(selectedPageIndex, 0, numberOfPages - 1);
}

void LevelsPageController::NextPage() {
  if (selectedPageIndex >= numberOfPages - 1) return;
  selectedPageIndex += 1;
  SelectPage(selectedPageIndex);
  SetUIButtons(selectedPageIndex, 0, numberOfPages - 1);
}

void LevelsPageController::PreviousPage() {
  if (selectedPageIndex <= 0) return;
  selectedPageIndex -= 1;
  SelectPage(selectedPageIndex);
  SetUIButtons(selectedPageIndex, 0, numberOfPages - 1);
}

void LevelsPageController::UpdateUI() { SetUIButtons(selectedPageIndex, 0, numberOfPages - 1); }

// With four pages (min 0, max 3), index 0 hides the previous arrow, 1 and 2 show both, and 3 hides
// the next arrow.
void LevelsPageController::SetUIButtons(int number, int min, int max) {
  // Three tests in turn: with a single page the last one wins, leaving only the previous arrow.
  if (number != min && number != max) {
    setActive(nextPageButton, true);
    setActive(priviousPageButton, true);
  }
  if (number == min) {
    setActive(priviousPageButton, false);
    setActive(nextPageButton, true);
  }
  if (number == max) {
    setActive(nextPageButton, false);
    setActive(priviousPageButton, true);
  }
}

// LevelSelection::Select calls this for each selected level. With 10 levels a page, level 10 gives
// q 1 and r 0, so page index 0; level 11 gives q 1 and r 1, so page index 1.
void LevelsPageController::SelectLevel(int levelNo) {
  int n = levelsOnEachPage;
  // A page size of zero would make the division below undefined.
  if (n < 1 || pages.empty()) return;
  int q = levelNo / n;
  int r = levelNo % n;
  pf::Log::info("Page Selection Index = " + std::to_string(q));
  pf::Log::info(" Remainder Index = " + std::to_string(r));
  // Levels count from 1, so a level that ends a page (r == 0) belongs to the page before q.
  selectedPageIndex = std::clamp(r == 0 ? q - 1 : q, 0, numberOfPages - 1);
  SelectPage(selectedPageIndex);
}

// The page list, count and index are not registered, as PopulatePages works them out from the
// children.
void LevelsPageController::describe(pf::ClassBuilder<LevelsPageController>& c) {
  c.field("levelSelection", &LevelsPageController::levelSelection);
  c.field("nextPageButton", &LevelsPageController::nextPageButton);
  c.field("priviousPageButton", &LevelsPageController::priviousPageButton);
  c.field("pageText", &LevelsPageController::pageText);
  c.field("levelsOnEachPage", &LevelsPageController::levelsOnEachPage);
  c.op("PopulatePages", &LevelsPageController::PopulatePages);
  c.op("PopulateLevels", &LevelsPageController::PopulateLevels);
  c.op("SelectPage", &LevelsPageController::SelectPage);
  c.op("NextPage", &LevelsPageController::NextPage);
  c.op("PreviousPage", &LevelsPageController::PreviousPage);
  c.op("UpdateUI", &LevelsPageController::UpdateUI);
  c.op("SelectLevel", &LevelsPageController::SelectLevel);
}
PF_REGISTER(LevelsPageController)
