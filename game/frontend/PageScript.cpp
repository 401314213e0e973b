/*
 * Builds the page list at start, then moves selectedPage by one for each arrow call and updates
 * the pages and arrows to match. Both arrow methods stop at the ends, which keeps selectedPage a
 * valid index while there are pages.
 */
#include "game/frontend/PageScript.h"

#include "game/frontend/LevelSelection.h"
#include "platform/engine/registry_fields.h"
#include "game/ui/ArrowButtons.h"

void PageScript::onStart() {
  Pages.clear();
  if (PageParent)
    for (auto& c : PageParent->children()) Pages.push_back(c.get());
  SetFirst();
}

// An index outside the list hides every page.
void PageScript::showOnly(int index) {
  for (auto& p : Pages) setActive(p, false);
  if (index >= 0 && index < int(Pages.size())) setActive(Pages[size_t(index)], true);
}

void PageScript::SetFirst() {
  selectedPage = 0;
  // Returning here also keeps a maximum of -1 from reaching the arrow code.
  if (Pages.empty()) {  // nothing to flip through
    setActive(leftButton, false);
    setActive(rightButton, false);
    return;
  }
  showOnly(0);
  setLeftRightButtons(selectedPage, 0, int(Pages.size()) - 1);
}

void PageScript::setLeftRightButtons(int number, int min, int max) {
  setLeftRightArrows(leftButton, rightButton, number, min, max);
}

void PageScript::LeftArrowButton() {
  if (selectedPage <= 0) return;
  selectedPage -= 1;
  showOnly(selectedPage);
  setLeftRightButtons(selectedPage, 0, int(Pages.size()) - 1);
}

void PageScript::RightArrowButton() {
  // The cast to int matters for an empty list: the limit becomes -1 and the call returns, where an
  // unsigned size would wrap round.
  if (selectedPage >= int(Pages.size()) - 1) return;
  selectedPage += 1;
  showOnly(selectedPage);
  setLeftRightButtons(selectedPage, 0, int(Pages.size()) - 1);
}

void PageScript::describe(pf::ClassBuilder<PageScript>& c) {
  c.field("LevelSelectionScript", &PageScript::LevelSelectionScript);
  c.field("leftButton", &PageScript::leftButton);
  c.field("rightButton", &PageScript::rightButton);
  c.field("PageParent", &PageScript::PageParent);
  c.op("SetFirst", &PageScript::SetFirst);
  c.op("LeftArrowButton", &PageScript::LeftArrowButton);
  c.op("RightArrowButton", &PageScript::RightArrowButton);
}
PF_REGISTER(PageScript)
