// "LevelPages": the level grid's pages, built from the level list of the play scene so that every
// level there gets its button (and no button is left without a level). The node names the play
// scene file and the grid's shape:
//
//   {"template": "LevelPages", "name": "Pages", "levels": "scenes/gameplay.json",
//    "levelsOnEachPage": 10, "columns": 5, "levelSelection": "/Canvas/Level Selection",
//    "nextPageButton": "...", "priviousPageButton": "..."}
//
// The levels are the children of the play scene's top object "Levels", one child per level.
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/piece_reader.h"
#include "platform/engine/scene_loader.h"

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

// A level built around its own sky (see the level template's "skyForPlay") says so on its tile:
// "NIGHT", say, for a level that stays night whatever weather the player chose. "" for the others
// and for levels that cannot be read (the play scene reports those).
std::string skyLabel(const std::string& contentDir, const json& level) {
  json doc = level;
  if (level.is_object() && level.contains("include") && level["include"].is_string()) {
    std::string file = level["include"].get<std::string>(), err;
    if (!pf::readJsonFile(contentDir + "/" + file, file, doc, err)) return "";
  }
  if (!doc.is_object() || !doc.value("skyForPlay", false) || !doc.contains("sky") ||
      !doc["sky"].is_string())
    return "";
  std::string sky = doc["sky"].get<std::string>();
  for (char& c : sky) c = char(std::toupper(static_cast<unsigned char>(c)));
  return sky;
}

// The number of levels the play scene holds, or -1 with an error; each level's sky label.
int levelCount(const std::string& contentDir, const std::string& file, std::string& err,
               std::vector<std::string>& skies) {
  json doc;
  if (!pf::readJsonFile(contentDir + "/" + file, file, doc, err)) return -1;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    err = file + " is not a scene file";
    return -1;
  }
  for (const json& o : doc["objects"])
    if (o.is_object() && o.value("name", "") == "Levels") {
      if (!o.contains("children")) return 0;
      if (!o["children"].is_array()) break;
      for (const json& level : o["children"]) skies.push_back(skyLabel(contentDir, level));
      return int(o["children"].size());
    }
  err = file + " has no \"Levels\" object with a list of children";
  return -1;
}

json levelButton(int no, int slot, int columns, const std::string& panel,
                 const std::string& sky) {
  const float step = 190;  // buttons of 150 with a gap of 40
  int col = slot % columns, row = slot / columns;
  float x = (col - (columns - 1) / 2.0f) * step;
  float y = 95 - row * step;  // two rows sit around the middle of the panel
  json button = {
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
  if (!sky.empty())
    button["children"].push_back({{"name", "Sky"},
                                  {"components", json::array({rect(0, 54, 140, 30),
                                                              {{"type", "Text"},
                                                               {"text", sky},
                                                               {"fontSize", 20},
                                                               {"color", "#ffe9a8"},
                                                               {"bold", true},
                                                               {"align", 1}}})}});
  return button;
}

json levelPages(pf::PieceReader& r, const std::string& contentDir) {
  using pf::Range;
  r.require({"levelSelection"});
  std::string name = r.string("name", "Pages");
  int perPage = r.integer("levelsOnEachPage", 10, Range::between(1, 100));
  int columns = r.integer("columns", 5, Range::between(1, 20));
  std::string panel = r.string("levelSelection", "");
  if (r.has("levelSelection") && panel.empty())
    r.error("levelSelection", "must name the level selection panel");
  std::string levels = r.string("levels", "scenes/gameplay.json");
  std::string next = r.string("nextPageButton", "");
  std::string previous = r.string("priviousPageButton", "");
  if (!r.ok()) return json();
  std::string err;
  std::vector<std::string> skies;
  int count = levelCount(contentDir, levels, err, skies);
  if (count < 0) {
    r.error("levels", err);
    return json();
  }

  json controller = {
      {"type", "LevelsPageController"}, {"levelSelection", panel}, {"levelsOnEachPage", perPage}};
  if (!next.empty()) controller["nextPageButton"] = next;
  if (!previous.empty()) controller["priviousPageButton"] = previous;
  json pages = json::array();
  for (int first = 1; first <= count; first += perPage) {
    json buttons = json::array();
    for (int no = first; no < first + perPage && no <= count; ++no)
      buttons.push_back(levelButton(no, no - first, columns, panel, skies[size_t(no - 1)]));
    pages.push_back({{"name", "Page " + std::to_string(pages.size() + 1)},
                     {"components", json::array({fill()})},
                     {"children", buttons}});
  }
  return {{"name", name}, {"components", json::array({fill(), controller})}, {"children", pages}};
}

const bool levelPagesRegistered = [] {
  pf::SceneTemplates::define("LevelPages", levelPages);
  return true;
}();

}  // namespace
