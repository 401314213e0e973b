// "LevelPages": the level grid's pages, built from the level list of the play scene so that every
// level there gets its button (and no button is left without a level). The node names the play
// scene file and the grid's shape:
//
//   {"template": "LevelPages", "name": "Pages", "levels": "scenes/gameplay.json",
//    "levelsOnEachPage": 10, "columns": 5, "levelSelection": "/Canvas/Level Selection",
//    "nextPageButton": "...", "priviousPageButton": "..."}
//
// The levels are the children of the play scene's top object "Levels", one child per level. A
// level built around its own sky (the level template's "skyForPlay": it keeps its sky whatever
// weather the player chose) says which on its button, in a word and a sign ("NIGHT" and a moon).
// "pageText" names a label that shows "Page N / M".
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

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

// The levels the play scene holds (one entry each), or false with an error.
bool levelList(const std::string& contentDir, const std::string& file, json& levels,
               std::string& err) {
  json doc;
  if (!pf::readJsonFile(contentDir + "/" + file, file, doc, err)) return false;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    err = file + " is not a scene file";
    return false;
  }
  for (const json& o : doc["objects"])
    if (o.is_object() && o.value("name", "") == "Levels") {
      if (!o.contains("children")) {
        levels = json::array();
        return true;
      }
      if (!o["children"].is_array()) break;
      levels = o["children"];
      return true;
    }
  err = file + " has no \"Levels\" object with a list of children";
  return false;
}

// The sky a level keeps whatever the weather ("" for the others), read from its file when the
// level is included. A level file that cannot be read shows nothing here; the play scene
// reports it.
std::string levelSky(const std::string& contentDir, const json& level) {
  const json* node = &level;
  json included;
  if (level.is_object() && level.contains("include") && level["include"].is_string()) {
    std::string file = level["include"].get<std::string>(), err;
    if (!pf::readJsonFile(contentDir + "/" + file, file, included, err)) return "";
    node = &included;
  }
  if (!node->is_object() || !node->value("skyForPlay", false) || !node->contains("sky") ||
      !(*node)["sky"].is_string())
    return "";
  return (*node)["sky"].get<std::string>();
}

// A sign for each sky a level may bring, as a character of the UI font, and its colour.
std::pair<const char*, const char*> skySign(const std::string& sky) {
  if (sky == "night") return {"\u263E", "#ffe9a8"};  // crescent moon
  if (sky == "rain") return {"\u2602", "#9fd3ff"};   // umbrella
  if (sky == "snow") return {"\u2744", "#e8f4ff"};   // snowflake
  if (sky == "dusk") return {"\u263C", "#ffb36b"};   // low sun
  return {"", ""};
}

json label(const std::string& text, float size, const std::string& color, bool bold) {
  return {{"type", "Text"}, {"text", text}, {"fontSize", size},
          {"color", color}, {"bold", bold}, {"align", 1}};
}

// A button: the number above three stars and the best time; over it, while locked, a shade and
// the lock; in its top-left corner the sign of the level's own sky, if it has one.
json levelButton(int no, int slot, int columns, const std::string& panel, const std::string& sky) {
  const float step = 190;  // buttons of 150 with a gap of 40
  int col = slot % columns, row = slot / columns;
  float x = (col - (columns - 1) / 2.0f) * step;
  float y = 95 - row * step;  // two rows sit around the middle of the panel
  json stars = json::array(), starRefs = json::array();
  for (int i = 0; i < 3; ++i) {
    std::string name = "Star " + std::to_string(i + 1);
    stars.push_back({{"name", name},
                     {"components", json::array({rect(float(i - 1) * 36, 0, 32, 32),
                                                 {{"type", "Image"},
                                                  {"sprite", "StarOutline"},
                                                  {"color", "#ffffff8c"},
                                                  {"raycastTarget", false}}})}});
    starRefs.push_back("./Stars/" + name);
  }
  json kids = json::array();
  kids.push_back(
      {{"name", "Number"},
       {"components", json::array({rect(0, 18, 150, 70), label("", 50, "#ffffff", true)})}});
  kids.push_back({{"name", "Stars"},
                  {"components", json::array({rect(0, -30, 120, 36)})},
                  {"children", stars}});
  kids.push_back(
      {{"name", "Best Time"},
       {"components", json::array({rect(0, -58, 140, 24), label("", 19, "#e6f0ff", false)})}});
  auto [sign, signColor] = skySign(sky);
  if (*sign) {
    std::string word = sky;
    for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
    kids.push_back(
        {{"name", "Sky Sign"},
         {"components", json::array({rect(-46, 56, 30, 30), label(sign, 24, signColor, true)})}});
    kids.push_back(
        {{"name", "Sky"},
         {"components", json::array({rect(12, 56, 100, 26), label(word, 18, signColor, true)})}});
  }
  kids.push_back({{"name", "Shade"},
                  {"components", json::array({fill(),
                                              {{"type", "Image"},
                                               {"sprite", "Button"},
                                               {"color", "#0b1424a8"},
                                               {"raycastTarget", false}}})}});
  kids.push_back({{"name", "Lock"},
                  {"components",
                   json::array({rect(48, -48, 54, 54),
                                {{"type", "Image"}, {"color", "#f5a623"}, {"sprite", "Lock"}}})}});
  return {
      {"name", "Level " + std::to_string(no)},
      {"components", json::array({rect(x, y, 150, 150),
                                  {{"type", "Image"}, {"color", "#2d7dd2"}, {"sprite", "Button"}},
                                  {{"type", "Button"}},
                                  {{"type", "Level"},
                                   {"levelSelection", panel},
                                   {"levelNoText", "./Number"},
                                   {"LockImage", "./Lock"},
                                   {"starImages", starRefs},
                                   {"bestTimeText", "./Best Time"},
                                   {"lockedLook", "./Shade"}}})},
      {"children", kids}};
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
  std::string pageText = r.string("pageText", "");
  if (!r.ok()) return json();
  std::string err;
  json list;
  if (!levelList(contentDir, levels, list, err)) {
    r.error("levels", err);
    return json();
  }
  int count = int(list.size());

  json controller = {
      {"type", "LevelsPageController"}, {"levelSelection", panel}, {"levelsOnEachPage", perPage}};
  if (!next.empty()) controller["nextPageButton"] = next;
  if (!previous.empty()) controller["priviousPageButton"] = previous;
  if (!pageText.empty()) controller["pageText"] = pageText;
  json pages = json::array();
  for (int first = 1; first <= count; first += perPage) {
    json buttons = json::array();
    for (int no = first; no < first + perPage && no <= count; ++no)
      buttons.push_back(
          levelButton(no, no - first, columns, panel, levelSky(contentDir, list[size_t(no - 1)])));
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
