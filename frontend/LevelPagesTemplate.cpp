// "LevelPages": the level grid's pages, built from the level list of the play scene so that every
// level there gets its button (and no button is left without a level). The node names the play
// scene file and the grid's shape:
//
//   {"template": "LevelPages", "name": "Pages", "levels": "scenes/gameplay.json",
//    "levelsOnEachPage": 10, "columns": 5, "levelSelection": "/Canvas/Level Selection",
//    "nextPageButton": "...", "priviousPageButton": "..."}
//
// The levels are the children of the play scene's top object "Levels", one child per level.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/scene_loader.h"
#include "platform/store/prefs.h"

using nlohmann::json;

namespace {

json rect(float x, float y, float w, float h) {
  return {{"type", "RectTransform"},
          {"anchorMin", {0.5, 0.5}},
          {"anchorMax", {0.5, 0.5}},
          {"anchoredPosition", {x, y}},
          {"sizeDelta", {w, h}}};
}

json fill() {
  return {{"type", "RectTransform"},
          {"anchorMin", {0, 0}},
          {"anchorMax", {1, 1}},
          {"anchoredPosition", {0, 0}},
          {"sizeDelta", {0, 0}}};
}

// The number of levels the play scene holds, or -1 with an error.
int levelCount(const std::string& file, std::string& err) {
  std::string text;
  if (!pf::readWholeFile(file, text)) {
    err = "cannot read " + file;
    return -1;
  }
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("objects") || !doc["objects"].is_array()) {
    err = file + " is not a scene file";
    return -1;
  }
  for (const json& o : doc["objects"])
    if (o.is_object() && o.value("name", "") == "Levels") {
      if (!o.contains("children")) return 0;
      if (!o["children"].is_array()) break;
      return int(o["children"].size());
    }
  err = file + " has no \"Levels\" object with a list of children";
  return -1;
}

json levelButton(int no, int slot, int columns, const std::string& panel) {
  const float step = 190;  // buttons of 150 with a gap of 40
  int col = slot % columns, row = slot / columns;
  float x = (col - (columns - 1) / 2.0f) * step;
  float y = 95 - row * step;  // two rows sit around the middle of the panel
  return {
      {"name", "Level " + std::to_string(no)},
      {"components", json::array({rect(x, y, 150, 150),
                                  {{"type", "Image"}, {"color", "#2d7dd2"}, {"sprite", "Button"}},
                                  {{"type", "Button"}},
                                  {{"type", "Level"},
                                   {"levelSelection", panel},
                                   {"levelNoText", "./Number"},
                                   {"LockImage", "./Lock"}}})},
      {"children",
       {{{"name", "Number"},
         {"components", json::array({fill(),
                                     {{"type", "Text"},
                                      {"text", ""},
                                      {"fontSize", 58},
                                      {"color", "#ffffff"},
                                      {"bold", true},
                                      {"align", 1}}})}},
        {{"name", "Lock"},
         {"components",
          json::array({rect(48, -48, 54, 54),
                       {{"type", "Image"}, {"color", "#f5a623"}, {"sprite", "Lock"}}})}}}}};
}

json levelPages(const json& n, const std::string& contentDir, std::string& err) {
  int perPage = n.value("levelsOnEachPage", 10);
  int columns = n.value("columns", 5);
  std::string panel = n.value("levelSelection", "");
  if (perPage < 1 || columns < 1) {
    err = "\"levelsOnEachPage\" and \"columns\" must be at least 1";
    return json();
  }
  if (panel.empty()) {
    err = "\"levelSelection\" must name the level selection panel";
    return json();
  }
  int count = levelCount(contentDir + "/" + n.value("levels", "scenes/gameplay.json"), err);
  if (count < 0) return json();

  json controller = {
      {"type", "LevelsPageController"}, {"levelSelection", panel}, {"levelsOnEachPage", perPage}};
  for (const char* key : {"nextPageButton", "priviousPageButton"})
    if (n.contains(key)) controller[key] = n[key];
  json pages = json::array();
  for (int first = 1; first <= count; first += perPage) {
    json buttons = json::array();
    for (int no = first; no < first + perPage && no <= count; ++no)
      buttons.push_back(levelButton(no, no - first, columns, panel));
    pages.push_back({{"name", "Page " + std::to_string(pages.size() + 1)},
                     {"components", json::array({fill()})},
                     {"children", buttons}});
  }
  return {{"name", n.value("name", "Pages")},
          {"components", json::array({fill(), controller})},
          {"children", pages}};
}

const bool registered = [] {
  pf::SceneTemplates::add("LevelPages", levelPages);
  return true;
}();

}  // namespace
