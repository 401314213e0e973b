// Level pieces for the mechanisms and the vehicles standing in a level. A level's "pieces" array
// names them by kind; positions are in the level's frame, "rotation" is [x, y, z] degrees:
//
//   {"kind": "elevator", "position": [0, 0, -5], "size": [4, 7], "rise": 4, "seconds": 5}
//       A platform (size = [width, length] along its local X and Z) that goes up by "rise" metres
//       once the player's car stands wholly on it, stopped (a painted stop box shows where), and
//       can be sent down by calling ElivatorDown.
//   {"kind": "lift", "position": [0, 0, -4.5], "size": [4, 7], "height": 4, "seconds": 5,
//    "start": "Up"}                                     ("Up", "Down" or "Mid")
//       A two-floor platform worked with its own on-screen "Lift Up" and "Lift Down" buttons. The
//       upper floor lies off its -Z end: when "height" is 2 m or more the top landing's other three
//       sides are guarded, so the deck is left up high only that way.
//   {"kind": "turntable", "position": [0, 0, 4.5], "rotation": [0, 0, 0], "radius": 3.5,
//    "angle": 180, "seconds": 4}
//       A disc the car drives onto along its local +Z; once the car stands wholly on it, stopped
//       (a painted stop box shows where), it turns the car by "angle" degrees.
//   {"kind": "barrier", "position": [0, 0, 0], "width": 5, "depth": 6}
//       An arm across a road running along local Z that opens while a vehicle body is within
//       "depth" metres of it, on either side.
//   {"kind": "forklift", "position": [6, 0, -12], "zone": {"position": [0, 0, -12]},
//    "returnZone": {"position": [6, 0, 16]}}
//   {"kind": "standingCar", "model": "sedan", "color": "#2f7de1", ...same keys as a forklift}
//       A vehicle standing in the level, the zone where the player's car must stand to switch into
//       it and the zone where it must stand to switch back ("size" [width, length], "rotation").
//       A standing car with "ownButton": true has a zone that shows a TAKE OVER button of its own
//       while the player's car stands in it.
//   {"kind": "pallet", "position": [6, 0, 0], "rotation": [0, 0, 0], "mass": 20}
//       A loaded pallet a forklift can carry; its forks go in along the pallet's local Z. It
//       carries nose and tail markers, so a parking bay senses it like a vehicle, and a marker
//       tagged "Pallet" in its middle for drop zones.
//
// The on-screen buttons (lift, switch, forklift controls) sit on a small canvas of their own.
// Optional everywhere: "name"; for the vehicle pieces "gameManager" (default "/GameManager").
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/play/LevelTemplate.h"
#include "platform/engine/piece_reader.h"
#include "platform/engine/scene_loader.h"

using level::vec;
using nlohmann::json;
using pf::PieceReader;
using pf::Range;

namespace {

json js(pf::Vec3 v) { return vec(v.x, v.y, v.z); }

// What every mechanism has: "kind" (read by the level listing it), a required position and an
// optional rotation.
struct Pose {
  json pos, rot;
};
Pose pose(PieceReader& r) {
  r.allow({"kind"});
  r.require({"position"});
  return {js(r.vec3("position", {})), js(r.vec3("rotation", {}))};
}

json zeroRot() { return vec(0, 0, 0); }

json rect(json anchor, json position, json size) {
  return {{"type", "RectTransform"},
          {"anchorMin", anchor},
          {"anchorMax", anchor},
          {"pivot", json::array({0.5, 0.5})},
          {"anchoredPosition", std::move(position)},
          {"sizeDelta", std::move(size)}};
}

// An on-screen button with a label; inactive until a mechanism offers it.
json screenButton(const std::string& name, const std::string& label, json anchor, json position,
                  json size, const std::string& color, bool active = false) {
  json text = {{"name", "Label"},
               {"components", json::array({{{"type", "RectTransform"},
                                            {"anchorMin", json::array({0, 0})},
                                            {"anchorMax", json::array({1, 1})},
                                            {"anchoredPosition", json::array({0, 0})},
                                            {"sizeDelta", json::array({0, 0})}},
                                           {{"type", "Text"},
                                            {"text", label},
                                            {"fontSize", 24},
                                            {"color", "#ffffff"},
                                            {"align", 1},
                                            {"bold", true},
                                            {"raycastTarget", false}}})}};
  return {{"name", name},
          {"active", active},
          {"components", json::array({rect(std::move(anchor), std::move(position), std::move(size)),
                                      {{"type", "Image"}, {"sprite", "Button"}, {"color", color}},
                                      {{"type", "Button"}}})},
          {"children", json::array({text})}};
}

// Over the driving controls; stepping aside while the pause panel, the results or an ad is open.
json screenCanvas(const std::string& name, json children) {
  return {{"name", name},
          {"components", json::array({{{"type", "Canvas"}, {"sortOrder", 4}}, {{"type", "BelowPanels"}}})},
          {"children", std::move(children)}};
}

// A flat deck: a solid box whose top is at the object's origin.
json deck(const std::string& name, float w, float l, const std::string& color) {
  return level::onGround(level::prop(name, vec(0, -0.15f, 0), zeroRot(), vec(w, 0.3f, l), color),
                         level::ground::Deck);
}

// A zone's outline on the ground: four painted stripes under one object.
json outline(float w, float l, const std::string& color) {
  const float t = 0.12f, y = 0.012f;
  json kids = json::array();
  kids.push_back(
      level::prop("Left", vec(-w / 2, y, 0), zeroRot(), vec(t, 0.01f, l), color, "box", false));
  kids.push_back(
      level::prop("Right", vec(w / 2, y, 0), zeroRot(), vec(t, 0.01f, l), color, "box", false));
  kids.push_back(
      level::prop("Front", vec(0, y, l / 2), zeroRot(), vec(w + t, 0.01f, t), color, "box", false));
  kids.push_back(
      level::prop("Back", vec(0, y, -l / 2), zeroRot(), vec(w + t, 0.01f, t), color, "box", false));
  for (json& k : kids) k = level::onGround(std::move(k), level::ground::BayPaint);
  return {{"name", "Border"}, {"children", kids}};
}

// A clip of the mechanism's player: one property of one part eased from one pose to another.
json clip(const std::string& name, const std::string& part, const char* property, json from,
          json to, float seconds, json onEnd = json::array()) {
  json track = {{"property", property},
                {"ease", "smooth"},  // what rides on it is not jolted
                {"keys", json::array({json::array({0, from[0], from[1], from[2]}),
                                      json::array({seconds, to[0], to[1], to[2]})})}};
  if (!part.empty()) track["target"] = part;
  json c = {{"name", name}, {"tracks", json::array({track})}};
  if (!onEnd.empty()) c["onEnd"] = std::move(onEnd);
  return c;
}

json clipPlayer(json clips) { return {{"type", "ClipPlayer"}, {"clips", std::move(clips)}}; }

// ---- Elevator
// ----------------------------------------------------------------------------------------

json expandElevator(PieceReader& r, const std::string&) {
  auto [pos, rot] = pose(r);
  std::string name = r.string("name", "Elevator");
  pf::Vec2 size = r.vec2("size", {4, 7}, Range::size());
  float w = size.x, l = size.y;
  float rise = r.number("rise", 4, Range::between(0.5, 30));
  float seconds = r.number("seconds", 5, Range::between(0.5, 60));
  if (!r.ok()) return json();
  // The trigger covers the deck: the ride starts once the car stands wholly on it, stopped, inside
  // the painted stop box (white, with an arrow on the way in).
  json trigger = level::trigger(
      "Trigger", vec(0, 1, 0), zeroRot(), vec(w, 2, l),
      json::array(
          {{{"type", "Elivator"}, {"animation", "../"}, {"deckSize", json::array({w, l})}}}));
  json stopBox = outline(w - 0.5f, l - 0.5f, "#ffffff");
  stopBox["name"] = "Stop Box";
  json arrow = level::prop("Arrow", vec(0, 0.015f, -l / 2 + 1.3f), zeroRot(),
                           vec(1.0f, 0.01f, 1.4f), "#ffffff", "Arrow", false);
  arrow = level::onGround(std::move(arrow), level::ground::RoadPaint);
  json platform = {
      {"name", "Platform"},
      {"components",
       json::array({clipPlayer(json::array(
           {clip("Elivator Up", "", "position", vec(0, 0, 0), vec(0, rise, 0), seconds),
            clip("Elivator Down", "", "position", vec(0, rise, 0), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({deck("Deck", w, l, "#d9b23a"), stopBox, arrow, trigger})}};
  json kids = json::array({platform});
  // Shaft posts at the corners, outside the deck.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      kids.push_back(level::prop("Post",
                                 vec(sx * (w / 2 + 0.2f), (rise + 2) / 2, sz * (l / 2 - 0.2f)),
                                 zeroRot(), vec(0.3f, rise + 2, 0.3f), "#5d646b"));
  return {{"name", name}, {"position", pos}, {"rotation", rot}, {"children", kids}};
}

// ---- Lift
// --------------------------------------------------------------------------------------------

json expandLift(PieceReader& r, const std::string&) {
  auto [pos, rot] = pose(r);
  std::string name = r.string("name", "Lift");
  pf::Vec2 size = r.vec2("size", {4, 7}, Range::size());
  float w = size.x, l = size.y;
  float height = r.number("height", 4, Range::between(0.5, 30));
  float seconds = r.number("seconds", 5, Range::between(0.5, 60));
  std::string start = r.oneOf("start", "Down", {"Up", "Down", "Mid"});
  if (!r.ok()) return json();
  int startNo = start == "Up" ? 0 : start == "Down" ? 1 : 2;
  float y = startNo == 0 ? height : startNo == 2 ? height / 2 : 0;
  json trigger = level::trigger("Trigger", vec(0, 1, 0), zeroRot(), vec(w - 0.4f, 2, l - 0.4f),
                                json::array({{{"type", "VerticalLift"},
                                              {"liftPosition", startNo},
                                              {"liftUpButton", "../../Lift Controls/Lift Up"},
                                              {"liftDownButton", "../../Lift Controls/Lift Down"},
                                              {"liftAnimation", "../"},
                                              {"upAnimationClip", "Lift Up"},
                                              {"downAnimationClip", "Lift Down"}}}));
  json platform = {
      {"name", "Platform"},
      {"position", vec(0, y, 0)},
      {"components",
       json::array({clipPlayer(json::array(
           {clip("Lift Up", "", "position", vec(0, 0, 0), vec(0, height, 0), seconds),
            clip("Lift Down", "", "position", vec(0, height, 0), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({deck("Deck", w, l, "#3a8fd9"), trigger})}};
  json kids = json::array({platform});
  for (float sx : {-1.0f, 1.0f})
    kids.push_back(level::prop("Rail", vec(sx * (w / 2 + 0.2f), (height + 2) / 2, 0), zeroRot(),
                               vec(0.3f, height + 2, 0.3f), "#5d646b"));
  // The top landing is guarded: a deck up high can be left only onto the upper floor, at its -Z
  // end. A gate across the +Z end and guard rails along both sides hang from half a metre under
  // the upper floor, so at the bottom any vehicle drives out beneath them, and at the top (or most
  // of the way there) a car driven off the deck stops against them instead of dropping down.
  if (height >= 2) {
    float bottom = height - 0.5f, top = height + 1.1f, mid = (bottom + top) / 2;
    kids.push_back(level::prop("Top Gate", vec(0, mid, l / 2 + 0.2f), zeroRot(),
                               vec(w + 0.7f, top - bottom, 0.2f), "#f5c400"));
    for (float sx : {-1.0f, 1.0f})
      kids.push_back(level::prop(sx < 0 ? "Guard Rail West" : "Guard Rail East",
                                 vec(sx * (w / 2 + 0.2f), mid, 0.1f), zeroRot(),
                                 vec(0.2f, top - bottom, l + 0.2f), "#f5c400"));
  }
  json right = json::array({1, 0.5});
  json liftControls = screenCanvas(
      "Lift Controls",
      json::array({screenButton("Lift Up", "LIFT UP", right, json::array({-140, 70}),
                                json::array({200, 84}), "#2f7de1"),
                   screenButton("Lift Down", "LIFT DOWN", right, json::array({-140, -30}),
                                json::array({200, 84}), "#2f7de1")}));
  // L (the lift key) presses whichever of the two shows.
  liftControls["components"].push_back({{"type", "ActionKey"},
                                        {"action", "lift"},
                                        {"controls", json::array({"./Lift Up", "./Lift Down"})}});
  kids.push_back(liftControls);
  return {{"name", name}, {"position", pos}, {"rotation", rot}, {"children", kids}};
}

// ---- Turntable
// ---------------------------------------------------------------------------------------

json expandTurntable(PieceReader& in, const std::string&) {
  auto [pos, rot] = pose(in);
  std::string name = in.string("name", "Turntable");
  float r = in.number("radius", 3.5f, Range::between(2.5, 10));
  float angle = in.number("angle", 180, Range::between(-360, 360));
  float seconds = in.number("seconds", 4, Range::between(0.5, 60));
  std::string gm = in.string("gameManager", "/GameManager");
  if (!in.ok()) return json();
  // The trigger covers the disc and turns with it: the turn starts once the car stands wholly on
  // the disc, stopped, in the painted stop box; parked in it, the car does not start it again.
  json trigger = level::trigger(
      "Trigger", vec(0, 1, 0), zeroRot(), vec(2 * r, 2, 2 * r),
      json::array({{{"type", "RotatingDiscCollider"}, {"rotatingDisc", "../"}, {"radius", r}}}));
  // A box a car fits in with room to spare, as long as the disc allows.
  float boxL = std::min(2 * r - 0.6f, 5.6f), boxW = std::min(2 * r - 0.6f, 2.6f);
  json stopBox = outline(boxW, boxL, "#ffffff");
  stopBox["name"] = "Stop Box";
  json face = level::prop("Deck", vec(0, -0.14f, 0), zeroRot(), vec(2 * r, 0.3f, 2 * r), "#8d9299",
                          "cylinder", false);
  face["components"].push_back({{"type", "CylinderCollider"}, {"radius", r}, {"height", 0.3f}});
  json arrow = level::prop("Arrow", vec(0, 0.02f, 0.8f), zeroRot(), vec(1.2f, 0.01f, 1.8f),
                           "#f5c400", "Arrow", false);
  arrow = level::onGround(std::move(arrow), level::ground::RoadPaint);
  json disc = {
      {"name", "Disc"},
      {"components",
       json::array(
           {{{"type", "RotatingDisc"}, {"gameManager", gm}, {"animation", "."}},
            // The turn gives the car back at its end.
            clipPlayer(json::array({clip(
                "Disc Rotation", "", "rotation", vec(0, 0, 0), vec(0, angle, 0), seconds,
                json::array({{{"target", "."}, {"class", "RotatingDisc"}, {"op", "Stop"}}}))}))})},
      {"children", json::array({face, arrow, stopBox, trigger})}};
  return {{"name", name}, {"position", pos}, {"rotation", rot}, {"children", json::array({disc})}};
}

// ---- Barrier
// -----------------------------------------------------------------------------------------

json expandBarrier(PieceReader& r, const std::string&) {
  auto [pos, rot] = pose(r);
  std::string name = r.string("name", "Barrier");
  float w = r.number("width", 5, Range::between(2, 12));
  float depth = r.number("depth", 6, Range::between(1, 20));
  float seconds = r.number("seconds", 1.2f, Range::between(0.2, 10));
  if (!r.ok()) return json();
  json arm = level::prop("Arm", vec(w / 2, 0, 0), zeroRot(), vec(w, 0.14f, 0.14f), "#e23b2e");
  for (int i = 0; i < 3; ++i)
    arm["children"].push_back(level::prop("Stripe", vec(-w / 2 + w * (i + 0.5f) / 3.5f, 0, 0),
                                          zeroRot(), vec(0.3f, 0.15f, 0.15f), "#ffffff", "box",
                                          false));
  json hinge = {
      {"name", "Hinge"}, {"position", vec(-w / 2, 1.0f, 0)}, {"children", json::array({arm})}};
  json post =
      level::prop("Post", vec(-w / 2 - 0.3f, 0.6f, 0), zeroRot(), vec(0.4f, 1.2f, 0.4f), "#f5c400");
  json node = {
      {"name", name},
      {"position", pos},
      {"rotation", rot},
      {"components",
       json::array({{{"type", "Barrier"}},
                    clipPlayer(json::array({clip("Barrier Open", "./Hinge", "rotation",
                                                 vec(0, 0, 0), vec(0, 0, 80), seconds),
                                            clip("Barrier Close", "./Hinge", "rotation",
                                                 vec(0, 0, 80), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({hinge, post})}};
  node["components"].push_back({{"type", "BoxCollider"},
                                {"isTrigger", true},
                                {"center", vec(0, 1.25f, 0)},
                                {"size", vec(w, 2.5f, 2 * depth)}});
  return node;
}

// ---- Standing vehicles
// -------------------------------------------------------------------------------

json zone(PieceReader& n, const char* key, const std::string& name, json behaviour) {
  if (!n.has(key)) return json();  // the piece's own require says so
  PieceReader z = n.object(key);
  z.require({"position"});
  pf::Vec3 pos = z.vec3("position", {});
  json rot = js(z.vec3("rotation", {}));
  pf::Vec2 size = z.vec2("size", {3.4f, 6.2f}, Range::size());
  z.finish();
  float w = size.x, l = size.y;
  json t = level::trigger(name, vec(pos.x, pos.y + 1, pos.z), rot, vec(w, 2, l),
                          json::array({std::move(behaviour)}));
  json border = outline(w, l, "#ffffff");
  border["position"] = vec(0, -1, 0);
  t["children"] = json::array({border});
  return t;
}

json standing(PieceReader& n, bool forklift) {
  auto [pos, rot] = pose(n);
  n.require({"zone", "returnZone"});
  std::string name = n.string("name", forklift ? "Forklift" : "Standing Car");
  // A zone of its own button: the player's car standing in it shows TAKE OVER, which switches
  // into the vehicle; the way back is the shared SWITCH of the return zone.
  bool ownButton = !forklift && n.flag("ownButton", false);
  auto trigger = [](const char* behaviour) {
    return json{{"type", behaviour}, {"moveableCar", "../Vehicle"}, {"parkingBorder", "./Border"}};
  };
  json playerZone =
      zone(n, "zone", "Player Zone",
           ownButton ? json{{"type", "SwitchVehicle"},
                            {"switchCarButton", "../Switch Controls/Take Over Button"}}
                     : trigger("PlayerCarTriger"));
  json returnZone = zone(n, "returnZone", "Return Zone", trigger("MoveableCarTriger"));
  std::string model =
      forklift ? "forklift"
               : n.oneOf("model", "sedan", {"smallCar", "sedan", "sportsCar", "pickup", "van"});
  std::string color = n.color("color", forklift ? "#f5b400" : "#7f8c8d");
  std::string gm = n.string("gameManager", "/GameManager");
  if (!n.ok()) return json();
  json vehicle = {{"name", "Vehicle"}, {"tag", "Moveable Car"},       {"position", pos},
                  {"rotation", rot},   {"components", json::array()}, {"children", json::array()}};
  auto& comps = vehicle["components"];
  comps.push_back({{"type", "VehicleController"}, {"kind", model}, {"controlEnabled", false}});
  comps.push_back({{"type", "VehicleModel"}, {"kind", model}, {"color", color}});
  comps.push_back({{"type", "MoveableCar"},
                   {"vehicleType", forklift ? 1 : 0},
                   {"gameManager", gm},
                   {"SwitchButton", "../Switch Controls/Switch Button"}});
  json controls =
      json::array({screenButton("Switch Button", "SWITCH", json::array({0.5, 0}),
                                json::array({0, 250}), json::array({220, 84}), "#e67e22")});
  if (ownButton) {
    json takeOver = screenButton("Take Over Button", "TAKE OVER", json::array({0.5, 0}),
                                 json::array({0, 250}), json::array({240, 84}), "#16a085");
    takeOver["components"][2]["onClick"] =
        json::array({{{"target", "../../Vehicle"}, {"op", "SwitchToMoveableCar"}}});
    controls.push_back(takeOver);
  }
  if (forklift) {
    comps.push_back({{"type", "Forklifter"},
                     {"forklifterControls", "../Switch Controls/Forklift Controls"},
                     {"lifterSlider", "../Switch Controls/Forklift Controls/Lever"},
                     {"lifter", "./Mast/Lifter"}});
    // The forks hang from the mast; their plates become solid three seconds after start.
    json steel = "#3a3d42";
    json lifter = {
        {"name", "Lifter"},
        {"position", vec(0, -0.6f, 0)},
        {"children", json::array({level::prop("Left Fork", vec(-0.28f, 0, 1.85f), zeroRot(),
                                              vec(0.12f, 0.05f, 1.2f), steel, "box", false),
                                  level::prop("Right Fork", vec(0.28f, 0, 1.85f), zeroRot(),
                                              vec(0.12f, 0.05f, 1.2f), steel, "box", false),
                                  level::prop("Carriage", vec(0, 0.35f, 1.24f), zeroRot(),
                                              vec(0.86f, 0.7f, 0.06f), steel, "box", false)})}};
    vehicle["children"].push_back(
        {{"name", "Mast"}, {"position", vec(0, 0.72f, 0)}, {"children", json::array({lifter})}});
    auto hold = [](const char* name, const char* label, float y, const char* op) {
      json b = screenButton(name, label, json::array({1, 0.5}), json::array({-140, y}),
                            json::array({200, 84}), "#2f7de1", true);
      b["components"].push_back(
          {{"type", "HoldRelay"},
           {"onPress", json::array({{{"target", "../../../Vehicle"}, {"op", op}, {"arg", true}}})},
           {"onRelease",
            json::array({{{"target", "../../../Vehicle"}, {"op", op}, {"arg", false}}})}});
      b["components"].push_back(
          {{"type", "ActionKey"},
           {"action", std::string(op) == "lifterMoveUp" ? "forksUp" : "forksDown"}});
      return b;
    };
    json lever = {
        {"name", "Lever"},
        {"components",
         json::array(
             {rect(json::array({1, 0.5}), json::array({-140, 35}), json::array({200, 36})),
              {{"type", "Image"}, {"sprite", "panel"}, {"color", "#1b1f27cc"}},
              {{"type", "Slider"}, {"minValue", -1}, {"maxValue", 1}, {"value", 0}}})}};
    controls.push_back(
        {{"name", "Forklift Controls"},
         {"active", false},
         // On the right above the gear lever, below the speed: clear of the driving controls.
         {"children", json::array({hold("Raise", "FORKS UP", 200, "lifterMoveUp"),
                                   hold("Lower", "FORKS DOWN", 100, "lifterMoveDown"), lever})}});
  }
  // E (the switch key) presses TAKE OVER while it shows, else SWITCH.
  json switchControls = screenCanvas("Switch Controls", controls);
  json keyed = json::array({"./Switch Button"});
  if (ownButton) keyed.insert(keyed.begin(), "./Take Over Button");
  switchControls["components"].push_back(
      {{"type", "ActionKey"}, {"action", "switch"}, {"controls", keyed}});
  return {{"name", name},
          {"children", json::array({vehicle, playerZone, returnZone, switchControls})}};
}

// ---- Pallet
// ------------------------------------------------------------------------------------------

json expandPallet(PieceReader& r, const std::string&) {
  auto [pos, rot] = pose(r);
  std::string name = r.string("name", "Pallet");
  float mass = r.number("mass", 20, Range::between(1, 2000));
  std::string load = r.color("color", "#c9a36b");
  if (!r.ok()) return json();
  const std::string wood = "#b98a52";
  auto marker = [](const char* name, const char* tag, float z) {
    json m = {
        {"name", name}, {"tag", tag}, {"position", vec(0, 0.3f, z)}, {"components", json::array()}};
    m["components"].push_back(
        {{"type", "BoxCollider"}, {"size", vec(1.0f, 0.3f, 0.2f)}, {"isTrigger", true}});
    return m;
  };
  json node = {
      {"name", name},
      {"position", pos},
      {"rotation", rot},
      {"components", json::array()},
      {"children",
       json::array({level::prop("Deck", vec(0, 0.225f, 0), zeroRot(), vec(1.4f, 0.05f, 1.2f), wood),
                    level::prop("Left Runner", vec(-0.65f, 0.1f, 0), zeroRot(),
                                vec(0.1f, 0.2f, 1.2f), wood),
                    level::prop("Right Runner", vec(0.65f, 0.1f, 0), zeroRot(),
                                vec(0.1f, 0.2f, 1.2f), wood),
                    level::prop("Load", vec(0, 0.55f, 0), zeroRot(), vec(1.0f, 0.6f, 0.9f), load),
                    marker("Nose", "Car Front Collider", 0.55f),
                    marker("Tail", "Car Rear Collider", -0.55f),
                    // What a drop zone (a task zone with tagName "Pallet") waits for.
                    marker("Load Marker", "Pallet", 0)})}};
  node["components"].push_back({{"type", "RigidBody"},
                                {"mass", mass},
                                {"friction", 0.8f},
                                {"centerOfMass", vec(0, 0.35f, 0)}});
  return node;
}

[[maybe_unused]] const bool mechanismPiecesRegistered = [] {
  pf::SceneTemplates::define("piece:elevator", expandElevator);
  pf::SceneTemplates::define("piece:lift", expandLift);
  pf::SceneTemplates::define("piece:turntable", expandTurntable);
  pf::SceneTemplates::define("piece:barrier", expandBarrier);
  pf::SceneTemplates::define("piece:forklift",
                             [](PieceReader& r, const std::string&) { return standing(r, true); });
  pf::SceneTemplates::define("piece:standingCar",
                             [](PieceReader& r, const std::string&) { return standing(r, false); });
  pf::SceneTemplates::define("piece:pallet", expandPallet);
  return true;
}();

}  // namespace
