// The pages of the level grid: this object's children are the pages, each page's children the
// level buttons in level order. At creation it hands every button to LevelSelection as its level
// list and wires the page arrows; afterwards it shows the page of whichever level is selected.
#pragma once

#include <vector>

#include "platform/engine/engine.h"

class LevelSelection;
namespace pf {
class Text;
}

class LevelsPageController : public pf::Behaviour {
 public:
  pf::Ref<LevelSelection> levelSelection;
  pf::Ref<pf::SceneObject> nextPageButton;
  pf::Ref<pf::SceneObject> priviousPageButton;
  int levelsOnEachPage = 10;  // every page but the last holds exactly this many buttons
  std::vector<pf::Ref<pf::SceneObject>> pages;
  int numberOfPages = 0;
  int selectedPageIndex = 0;
  pf::Ref<pf::Text> pageText;  // optional: "Page 2 / 4", following the page on show

  void onCreate() override;
  void PopulatePages();
  void PopulateLevels();
  void SelectPage(int pageIndex);
  void NextPage();
  void PreviousPage();
  void UpdateUI();
  void SetUIButtons(int number, int min, int max);
  void SelectLevel(int levelNo);
  static void describe(pf::ClassBuilder<LevelsPageController>& c);
};
