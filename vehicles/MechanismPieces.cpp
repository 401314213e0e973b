// Level pieces for the mechanisms and the vehicles standing in a level. A level's "pieces" array
// names them by kind; positions are in the level's frame, "rotation" is [x, y, z] degrees:
//
//   {"kind": "elevator", "position": [0, 0, -5], "size": [4, 7], "rise": 4, "seconds": 5}
//       A platform (size = [width, length] along its local X and Z) that goes up by "rise" metres
//       when the player's car reaches its far end, and can be sent down by calling ElivatorDown.
//   {"kind": "lift", "position": [0, 0, -4.5], "size": [4, 7], "height": 4, "seconds": 5,
//    "start": "Up"}                                     ("Up", "Down" or "Mid")
//       A two-floor platform worked with its own on-screen "Lift Up" and "Lift Down" buttons.
//   {"kind": "turntable", "position": [0, 0, 4.5], "rotation": [0, 0, 0], "radius": 3.5,
//    "angle": 180, "seconds": 4}
//       A disc the car drives onto along its local +Z; it turns the car by "angle" degrees.
//   {"kind": "barrier", "position": [0, 0, 0], "width": 5, "depth": 6}
//       An arm across a road running along local Z that opens while a vehicle body is within
//       "depth" metres of it, on either side.
//   {"kind": "forklift", "position": [6, 0, -12], "zone": {"position": [0, 0, -12]},
//    "returnZone": {"position": [6, 0, 16]}}
//   {"kind": "standingCar", "model": "sedan", "color": "#2f7de1", ...same keys as a forklift}
//       A vehicle standing in the level, the zone where the player's car must stand to switch into
//       it and the zone where it must stand to switch back ("size" [width, length], "rotation").
//   {"kind": "pallet", "position": [6, 0, 0], "rotation": [0, 0, 0], "mass": 20}
//       A loaded pallet a forklift can carry; its forks go in along the pallet's local Z. It
//       carries nose and tail markers, so a parking bay senses it like a vehicle, and a marker
//       tagged "Pallet" in its middle for drop zones.
//
// The on-screen buttons (lift, switch, forklift controls) sit on a small canvas of their own.
// Optional everywhere: "name"; for the vehicle pieces "gameManager" (default "/GameManager").
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"
#include "play/LevelTemplate.h"

using level::vec;
using nlohmann::json;

namespace {

// Makes a misspelled key an error instead of a silently used default. "template" and "kind" pass
// in every node checked here, so the key sets below leave them out. Stops at the first unknown
// key.
bool onlyKeys(const json& node, const std::set<std::string>& keys, const std::string& what,
              std::string& error) {
  for (auto& [k, v] : node.items())
    if (!keys.count(k) && k != "template" && k != "kind") {
      error = "unknown key '" + k + "' of " + what;
      return false;
    }
  return true;
}

bool isVec3(const json& j) {
  // The length is tested before the elements are indexed, because indexing a const json array past
  // its end is undefined. Whole numbers such as 4 pass is_number as well as 4.5.
  return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}

// A required [x, y, z]; an optional one with a default.
bool position(const json& node, const char* key, json& out, std::string& error,
              const json* fallback = nullptr) {
  if (!node.contains(key)) {
    // The fallback covers only an absent key. A key that is present but malformed is still an
    // error below, so a typing slip in "rotation" is reported and not replaced by zero.
    if (fallback) {
      out = *fallback;
      return true;
    }
    error = std::string("missing \"") + key + "\"";
    return false;
  }
  if (!isVec3(node[key])) {
    error = std::string("\"") + key + "\" must be [x, y, z]";
    return false;
  }
  out = node[key];
  return true;
}

// A number within a range (inclusive), or the default when absent.
bool number(const json& node, const char* key, float lo, float hi, float def, float& out,
            std::string& error) {
  // Set before any check, so an absent key leaves the default in place. The default itself is not
  // tested against lo and hi.
  out = def;
  if (!node.contains(key)) return true;
  // is_number comes first because get<float> throws on a string or an array; the short circuit
  // turns such a value into an ordinary error message.
  if (!node[key].is_number() || node[key].get<float>() < lo || node[key].get<float>() > hi) {
    error = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
            std::to_string(hi);
    return false;
  }
  out = node[key].get<float>();
  return true;
}

// Reads the optional "size" pair into w and l. Both sides must be above 0, but unlike number()
// there is no upper limit. When the key is absent, or the value is rejected, w and l hold the
// defaults.
bool size2(const json& node, float defW, float defL, float& w, float& l, std::string& error) {
  w = defW;
  l = defL;
  if (!node.contains("size")) return true;
  const json& s = node["size"];
  if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() ||
      s[0].get<float>() <= 0 || s[1].get<float>() <= 0) {
    error = "\"size\" must be [width, length], both above 0";
    return false;
  }
  w = s[0].get<float>();
  l = s[1].get<float>();
  return true;
}

json zeroRot() { return vec(0, 0, 0); }

// Pins an element to one point of its parent: the same anchor goes into anchorMin and anchorMax,
// and the pivot is the element's centre. The position is therefore the offset of that centre from
// the anchor.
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
  // The label's anchors run from 0 to 1 with no extra size, so it fills whatever size the button
  // is given. It is not a raycast target, which leaves presses on the words to the button.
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

// Wraps a mechanism's controls in a canvas of their own. The name matters: mechanisms reach their
// buttons by relative paths that go through it, so renaming a canvas means changing those paths
// too.
json screenCanvas(const std::string& name, json children) {
  return {{"name", name},
          {"components", json::array({{{"type", "Canvas"}, {"sortOrder", 4}}})},
          {"children", std::move(children)}};
}

// A flat deck: a solid box whose top is at the object's origin.
json deck(const std::string& name, float w, float l, const std::string& color) {
  // The box is 0.3 thick and centred 0.15 below the origin, which puts its top exactly at 0. A
  // platform at height 0 is thus level with the ground of its piece.
  return level::prop(name, vec(0, -0.15f, 0), zeroRot(), vec(w, 0.3f, l), color);
}

// A zone's outline on the ground: four painted stripes under one object.
json outline(float w, float l, const std::string& color) {
  // t is the stripe width and y the height of the stripe centres. With a thickness of 0.01 the
  // paint spans 0.007 to 0.017, just clear of the ground, so the two surfaces do not coincide.
  const float t = 0.12f, y = 0.012f;
  json kids = json::array();
  kids.push_back(
      level::prop("Left", vec(-w / 2, y, 0), zeroRot(), vec(t, 0.01f, l), color, "box", false));
  kids.push_back(
      level::prop("Right", vec(w / 2, y, 0), zeroRot(), vec(t, 0.01f, l), color, "box", false));
  // The end stripes are longer by t to close the corners. For w = 3.4 they are 3.52 long and reach
  // 1.76 from the middle, the outer edge of a side stripe centred at 1.7.
  kids.push_back(
      level::prop("Front", vec(0, y, l / 2), zeroRot(), vec(w + t, 0.01f, t), color, "box", false));
  kids.push_back(
      level::prop("Back", vec(0, y, -l / 2), zeroRot(), vec(w + t, 0.01f, t), color, "box", false));
  return {{"name", "Border"}, {"children", kids}};
}

// A clip of the mechanism's player: one property of one part eased from one pose to another.
json clip(const std::string& name, const std::string& part, const char* property, json from,
          json to, float seconds, json onEnd = json::array()) {
  // A key is [time, x, y, z], the first at 0 and the second at the clip's full length. An elevator
  // with rise 4 and seconds 5 gets [0, 0, 0, 0] and [5, 0, 4, 0].
  json track = {{"property", property},
                {"ease", "smooth"},  // what rides on it is not jolted
                {"keys", json::array({json::array({0, from[0], from[1], from[2]}),
                                      json::array({seconds, to[0], to[1], to[2]})})}};
  // Without a target the track moves the object that carries the player; "target" is written only
  // when a child such as "./Hinge" is to move instead.
  if (!part.empty()) track["target"] = part;
  // json::array is spelled out for lists throughout, because a plain brace list whose elements are
  // all pairs starting with a string would be built as an object.
  json c = {{"name", name}, {"tracks", json::array({track})}};
  if (!onEnd.empty()) c["onEnd"] = std::move(onEnd);
  return c;
}

json clipPlayer(json clips) { return {{"type", "ClipPlayer"}, {"clips", std::move(clips)}}; }

// ---- Elevator
// ----------------------------------------------------------------------------------------

const std::set<std::string> kElevatorKeys = {"name", "position", "rotation",
                                             "size", "rise",     "seconds"};

// Shows the pattern the expanders share: check the keys, read each value, then build the node. The
// checks are chained with ||, so the first failure leaves its message in error and the rest are
// skipped; a null json is then returned. The string parameter is not used by any of them.
json expandElevator(const json& n, const std::string&, std::string& error) {
  json pos, rot;
  float w, l, rise, seconds;
  json zero = zeroRot();
  if (!onlyKeys(n, kElevatorKeys, "an elevator", error) || !position(n, "position", pos, error) ||
      !position(n, "rotation", rot, error, &zero) || !size2(n, 4, 7, w, l, error) ||
      !number(n, "rise", 0.5f, 30, 4, rise, error) ||
      !number(n, "seconds", 0.5f, 60, 5, seconds, error))
    return {};
  // The trigger is the platform's far end: the car is all on board once its nose gets there.
  json trigger = level::trigger("Trigger", vec(0, 1, l / 2 - 0.7f), zeroRot(), vec(w - 0.4f, 2, 1),
                                json::array({{{"type", "Elivator"}, {"animation", "../"}}}));
  // The trigger is a child of the platform, so it rises with the car, and its "../" leads to this
  // node, which carries the clip player. With the default length of 7 the trigger's centre is at z
  // = 2.8 and it covers 2.3 to 3.3.
  json platform = {
      {"name", "Platform"},
      {"components",
       json::array({clipPlayer(json::array(
           {clip("Elivator Up", "", "position", vec(0, 0, 0), vec(0, rise, 0), seconds),
            clip("Elivator Down", "", "position", vec(0, rise, 0), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({deck("Deck", w, l, "#d9b23a"), trigger})}};
  // The posts are added beside the platform and not under it, so they stay still while it moves.
  // With rise 4 a post is 6 high and centred at 3, standing on the ground; its inner face is 0.05
  // clear of the deck.
  json kids = json::array({platform});
  // Shaft posts at the corners, outside the deck.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      kids.push_back(level::prop("Post",
                                 vec(sx * (w / 2 + 0.2f), (rise + 2) / 2, sz * (l / 2 - 0.2f)),
                                 zeroRot(), vec(0.3f, rise + 2, 0.3f), "#5d646b"));
  // The authored pose goes on this outer node. The clips write the platform's local position from
  // 0 to rise, so the piece can stand anywhere, at any rotation, without changing them.
  return {{"name", n.value("name", "Elevator")},
          {"position", pos},
          {"rotation", rot},
          {"children", kids}};
}

// ---- Lift
// --------------------------------------------------------------------------------------------

const std::set<std::string> kLiftKeys = {"name",   "position", "rotation", "size",
                                         "height", "seconds",  "start"};

json expandLift(const json& n, const std::string&, std::string& error) {
  json pos, rot;
  float w, l, height, seconds;
  json zero = zeroRot();
  if (!onlyKeys(n, kLiftKeys, "a lift", error) || !position(n, "position", pos, error) ||
      !position(n, "rotation", rot, error, &zero) || !size2(n, 4, 7, w, l, error) ||
      !number(n, "height", 0.5f, 30, 4, height, error) ||
      !number(n, "seconds", 0.5f, 60, 5, seconds, error))
    return {};
  std::string start = n.value("start", std::string("Down"));
  // The number serves twice: it is handed to VerticalLift as liftPosition and it selects the
  // starting height below. -1 only marks a word that is not known and never leaves this function.
  int startNo = start == "Up" ? 0 : start == "Down" ? 1 : start == "Mid" ? 2 : -1;
  if (startNo < 0) {
    error = "\"start\" must be \"Up\", \"Down\" or \"Mid\"";
    return {};
  }
  // With height 4 the platform starts at 4 for "Up", 2 for "Mid" and 0 for "Down".
  float y = startNo == 0 ? height : startNo == 2 ? height / 2 : 0;
  // Covers nearly the whole deck, 0.2 in from each edge: 3.6 by 6.6 on a 4 by 7 platform. The
  // button paths climb from the trigger to the platform, then to the lift's root, and go down into
  // the canvas, so they depend on the names given further below.
  json trigger = level::trigger("Trigger", vec(0, 1, 0), zeroRot(), vec(w - 0.4f, 2, l - 0.4f),
                                json::array({{{"type", "VerticalLift"},
                                              {"liftPosition", startNo},
                                              {"liftUpButton", "../../Lift Controls/Lift Up"},
                                              {"liftDownButton", "../../Lift Controls/Lift Down"},
                                              {"liftAnimation", "../"},
                                              {"upAnimationClip", "Lift Up"},
                                              {"downAnimationClip", "Lift Down"}}}));
  // The clip names must equal upAnimationClip and downAnimationClip above. The starting height is
  // written here as the platform's local position, the same property the clips move.
  json platform = {
      {"name", "Platform"},
      {"position", vec(0, y, 0)},
      {"components",
       json::array({clipPlayer(json::array(
           {clip("Lift Up", "", "position", vec(0, 0, 0), vec(0, height, 0), seconds),
            clip("Lift Down", "", "position", vec(0, height, 0), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({deck("Deck", w, l, "#3a8fd9"), trigger})}};
  json kids = json::array({platform});
  // One rail in the middle of each long side, leaving both ends open to drive through. Like the
  // elevator's posts, they belong to the root and do not move.
  for (float sx : {-1.0f, 1.0f})
    kids.push_back(level::prop("Rail", vec(sx * (w / 2 + 0.2f), (height + 2) / 2, 0), zeroRot(),
                               vec(0.3f, height + 2, 0.3f), "#5d646b"));
  // Anchor at the middle of the screen's right edge. The button centres are 100 apart and each
  // button is 84 high, which leaves a gap of 16 between them.
  json right = json::array({1, 0.5});
  kids.push_back(screenCanvas(
      "Lift Controls",
      json::array({screenButton("Lift Up", "LIFT UP", right, json::array({-140, 70}),
                                json::array({200, 84}), "#2f7de1"),
                   screenButton("Lift Down", "LIFT DOWN", right, json::array({-140, -30}),
                                json::array({200, 84}), "#2f7de1")})));
  return {
      {"name", n.value("name", "Lift")}, {"position", pos}, {"rotation", rot}, {"children", kids}};
}

// ---- Turntable
// ---------------------------------------------------------------------------------------

const std::set<std::string> kTurntableKeys = {"name",  "position", "rotation",   "radius",
                                              "angle", "seconds",  "gameManager"};

// A negative "angle" turns the disc the other way. The trigger's place and size are fixed and do
// not follow "radius", since they depend on the length of a car and not on the disc.
json expandTurntable(const json& n, const std::string&, std::string& error) {
  json pos, rot;
  float r, angle, seconds;
  json zero = zeroRot();
  if (!onlyKeys(n, kTurntableKeys, "a turntable", error) || !position(n, "position", pos, error) ||
      !position(n, "rotation", rot, error, &zero) ||
      !number(n, "radius", 2.5f, 10, 3.5f, r, error) ||
      !number(n, "angle", -360, 360, 180, angle, error) ||
      !number(n, "seconds", 0.5f, 60, 4, seconds, error))
    return {};
  // A thin trigger across the disc where a car's nose is when the car stands on the middle; it
  // turns with the disc, so the car, parked in it, does not enter it again while turning.
  json trigger =
      level::trigger("Trigger", vec(0, 1, 2.4f), zeroRot(), vec(1.6f, 2, 0.4f),
                     json::array({{{"type", "RotatingDiscCollider"}, {"rotatingDisc", "../"}}}));
  // The disc's top comes out at -0.14 + 0.15 = 0.01, slightly proud of the ground. The shape is
  // made with the solid flag off because its collider, a cylinder and not a box, is added
  // separately below.
  json face = level::prop("Deck", vec(0, -0.14f, 0), zeroRot(), vec(2 * r, 0.3f, 2 * r), "#8d9299",
                          "cylinder", false);
  // The collider is written only when its class is registered, so the level still expands in a
  // program built without it. Radius and height repeat those of the visible disc and must change
  // together with them.
  if (pf::Registry::find("CylinderCollider"))
    face["components"].push_back({{"type", "CylinderCollider"}, {"radius", r}, {"height", 0.3f}});
  // Lies just over the disc, from 0.015 to 0.025, and runs from z = -0.3 to 1.9, along the way a
  // car drives on.
  json arrow = level::prop("Arrow", vec(0, 0.02f, 0.8f), zeroRot(), vec(0.5f, 0.01f, 2.2f),
                           "#f5c400", "box", false);
  // Deck, arrow and trigger are all children, so they turn together. The class and its clip player
  // sit on this one object, hence "." for the animation and for the target of the closing Stop
  // call.
  json disc = {
      {"name", "Disc"},
      {"components",
       json::array(
           {{{"type", "RotatingDisc"},
             {"gameManager", n.value("gameManager", std::string("/GameManager"))},
             {"animation", "."}},
            // The turn gives the car back at its end.
            clipPlayer(json::array({clip(
                "Disc Rotation", "", "rotation", vec(0, 0, 0), vec(0, angle, 0), seconds,
                json::array({{{"target", "."}, {"class", "RotatingDisc"}, {"op", "Stop"}}}))}))})},
      {"children", json::array({face, arrow, trigger})}};
  // The authored rotation stays on this outer node because the clip sets the disc's own rotation,
  // from 0 to "angle". Put on the disc itself, it would be overwritten as soon as the clip played.
  return {{"name", n.value("name", "Turntable")},
          {"position", pos},
          {"rotation", rot},
          {"children", json::array({disc})}};
}

// ---- Barrier
// -----------------------------------------------------------------------------------------

const std::set<std::string> kBarrierKeys = {"name",  "position", "rotation",
                                            "width", "depth",    "seconds"};

// Also accepts "seconds", the time of one opening or closing, from 0.2 to 10 with a default of
// 1.2.
json expandBarrier(const json& n, const std::string&, std::string& error) {
  json pos, rot;
  float w, depth, seconds;
  json zero = zeroRot();
  if (!onlyKeys(n, kBarrierKeys, "a barrier", error) || !position(n, "position", pos, error) ||
      !position(n, "rotation", rot, error, &zero) || !number(n, "width", 2, 12, 5, w, error) ||
      !number(n, "depth", 1, 20, 6, depth, error) ||
      !number(n, "seconds", 0.2f, 10, 1.2f, seconds, error))
    return {};
  // Shifted by half its length so that its left end lies on the hinge; turning the hinge then
  // swings the arm about that end and not about its middle.
  json arm = level::prop("Arm", vec(w / 2, 0, 0), zeroRot(), vec(w, 0.14f, 0.14f), "#e23b2e");
  // The stripes are slightly thicker than the arm, 0.15 against 0.14, so the white shows on every
  // side. For a width of 5 they sit at about -1.79, -0.36 and 1.07 from the arm's middle.
  for (int i = 0; i < 3; ++i)
    arm["children"].push_back(level::prop("Stripe", vec(-w / 2 + w * (i + 0.5f) / 3.5f, 0, 0),
                                          zeroRot(), vec(0.3f, 0.15f, 0.15f), "#ffffff", "box",
                                          false));
  // Stands at the left edge of the road, 1 metre up. Turned by 80 degrees, a 5 metre arm has its
  // tip about 5.9 metres high and only 0.87 metres in from the hinge.
  json hinge = {
      {"name", "Hinge"}, {"position", vec(-w / 2, 1.0f, 0)}, {"children", json::array({arm})}};
  json post =
      level::prop("Post", vec(-w / 2 - 0.3f, 0.6f, 0), zeroRot(), vec(0.4f, 1.2f, 0.4f), "#f5c400");
  // The clips target "./Hinge", so only the arm moves while the post and the sensing box on this
  // root stay still. Closing is the opening with its two poses exchanged.
  json node = {
      {"name", n.value("name", "Barrier")},
      {"position", pos},
      {"rotation", rot},
      {"components",
       json::array({{{"type", "Barrier"}},
                    clipPlayer(json::array({clip("Barrier Open", "./Hinge", "rotation",
                                                 vec(0, 0, 0), vec(0, 0, 80), seconds),
                                            clip("Barrier Close", "./Hinge", "rotation",
                                                 vec(0, 0, 80), vec(0, 0, 0), seconds)}))})},
      {"children", json::array({hinge, post})}};
  // "depth" counts on each side of the arm, so the box is twice as long: 6 gives 12 metres, from
  // -6 to 6. It reaches from the ground up to 2.5 metres.
  if (pf::Registry::find("BoxCollider"))
    node["components"].push_back({{"type", "BoxCollider"},
                                  {"isTrigger", true},
                                  {"center", vec(0, 1.25f, 0)},
                                  {"size", vec(w, 2.5f, 2 * depth)}});
  return node;
}

// ---- Standing vehicles
// -------------------------------------------------------------------------------

const std::set<std::string> kStandingKeys = {"name",       "position", "rotation", "zone",
                                             "returnZone", "model",    "color",    "gameManager"};
const std::set<std::string> kZoneKeys = {"position", "rotation", "size"};

// Builds one of the two zones of a standing vehicle as a trigger with a painted border. "position"
// is required, while rotation and size have defaults. out is written only on success.
bool zone(const json& n, const char* key, const std::string& name, const std::string& behaviour,
          json& out, std::string& error) {
  if (!n.contains(key) || !n[key].is_object()) {
    error = std::string("\"") + key + "\" must be an object with a \"position\"";
    return false;
  }
  const json& z = n[key];
  json pos, rot;
  float w, l;
  json zero = zeroRot();
  if (!onlyKeys(z, kZoneKeys, std::string("\"") + key + "\"", error) ||
      !position(z, "position", pos, error, nullptr) ||
      !position(z, "rotation", rot, error, &zero) || !size2(z, 3.4f, 6.2f, w, l, error))
    return false;
  // The box is 2 high, so its centre is raised by 1 to let it stand on the authored height.
  // "../Vehicle" expects the vehicle to be a sibling with exactly that name, and "./Border" is the
  // name outline() gives.
  json t = level::trigger(
      name, vec(pos[0].get<float>(), pos[1].get<float>() + 1, pos[2].get<float>()), rot,
      vec(w, 2, l),
      json::array(
          {{{"type", behaviour}, {"moveableCar", "../Vehicle"}, {"parkingBorder", "./Border"}}}));
  json border = outline(w, l, "#ffffff");
  // Takes back the raise of 1 given to the trigger, so the stripes lie on the ground again.
  border["position"] = vec(0, -1, 0);
  t["children"] = json::array({border});
  out = t;
  return true;
}

// Shared by the forklift and the standing car. Builds a root holding the vehicle, its two zones
// and a canvas, which find one another by relative path; the forklift adds a mast, its forks and
// their controls.
json standing(const json& n, std::string& error, bool forklift) {
  json pos, rot;
  json zero = zeroRot();
  if (!onlyKeys(n, kStandingKeys, forklift ? "a forklift" : "a standing car", error) ||
      !position(n, "position", pos, error) || !position(n, "rotation", rot, error, &zero))
    return {};
  json playerZone, returnZone;
  // Both zones are required, even though the key check alone would let either be absent. They
  // differ only in name and in the class that handles them.
  if (!zone(n, "zone", "Player Zone", "PlayerCarTriger", playerZone, error) ||
      !zone(n, "returnZone", "Return Zone", "MoveableCarTriger", returnZone, error))
    return {};
  // A forklift has a fixed model: "model" passes the key check for it but is not read. A standing
  // car's choice is compared with the list below, so an unknown name fails here with a message.
  std::string model = forklift ? "forklift" : n.value("model", std::string("sedan"));
  static const std::set<std::string> kModels = {"smallCar", "sedan", "sportsCar", "pickup", "van"};
  if (!forklift && !kModels.count(model)) {
    error = "unknown standing car model '" + model + "'";
    return {};
  }
  std::string gm = n.value("gameManager", std::string("/GameManager"));
  json vehicle = {{"name", "Vehicle"}, {"tag", "Moveable Car"},       {"position", pos},
                  {"rotation", rot},   {"components", json::array()}, {"children", json::array()}};
  // A reference into vehicle, so what is pushed below lands in it. All of it has to be in place
  // before vehicle is copied into the node returned at the end.
  auto& comps = vehicle["components"];
  // Starts with its controls off, so that input meant for the player's car does not drive this one
  // as well.
  if (pf::Registry::find("VehicleController"))
    comps.push_back({{"type", "VehicleController"}, {"kind", model}, {"controlEnabled", false}});
  if (pf::Registry::find("VehicleModel"))
    comps.push_back({{"type", "VehicleModel"},
                     {"kind", model},
                     {"color", n.value("color", std::string(forklift ? "#f5b400" : "#7f8c8d"))}});
  // Added without a registry check, unlike the two components above. vehicleType is 1 for a
  // forklift and 0 for a car.
  comps.push_back({{"type", "MoveableCar"},
                   {"vehicleType", forklift ? 1 : 0},
                   {"gameManager", gm},
                   {"SwitchButton", "../Switch Controls/Switch Button"}});
  json controls =
      json::array({screenButton("Switch Button", "SWITCH", json::array({0.5, 0}),
                                json::array({0, 250}), json::array({220, 84}), "#e67e22")});
  // The paths start from the vehicle: "../" is the piece's root, from which they go down into the
  // canvas, while "./Mast/Lifter" is the vehicle's own child built below.
  if (forklift) {
    comps.push_back({{"type", "Forklifter"},
                     {"forklifterControls", "../Switch Controls/Forklift Controls"},
                     {"lifterSlider", "../Switch Controls/Forklift Controls/Lever"},
                     {"lifter", "./Mast/Lifter"}});
    // The forks hang from the mast; their plates become solid three seconds after start.
    json steel = "#3a3d42";
    // Sized to enter a pallet standing on the same ground. The fork centres are at 0.72 - 0.6 =
    // 0.12, so the forks span 0.095 to 0.145, below the pallet's deck at 0.2. Their outer sides
    // are 0.34 from the middle, inside the runners at 0.6. Changing either piece means checking
    // the other.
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
    // Makes a button that calls op on the vehicle with true on press and false on release, so the
    // movement lasts as long as the hold. The button itself is active, since the group around it
    // is what gets hidden. Its path climbs through the group and the canvas to the root, then goes
    // down to "Vehicle".
    auto hold = [](const char* name, const char* label, float y, const char* op) {
      json b = screenButton(name, label, json::array({1, 0.5}), json::array({-140, y}),
                            json::array({200, 84}), "#2f7de1", true);
      b["components"].push_back(
          {{"type", "HoldRelay"},
           {"onPress", json::array({{{"target", "../../../Vehicle"}, {"op", op}, {"arg", true}}})},
           {"onRelease",
            json::array({{{"target", "../../../Vehicle"}, {"op", op}, {"arg", false}}})}});
      return b;
    };
    // Placed 100 below the "FORKS DOWN" button, the same step as between the two buttons. It
    // starts at 0, the middle of its -1 to 1 range.
    json lever = {
        {"name", "Lever"},
        {"components",
         json::array(
             {rect(json::array({1, 0.5}), json::array({-140, -130}), json::array({200, 36})),
              {{"type", "Image"}, {"sprite", "panel"}, {"color", "#1b1f27cc"}},
              {{"type", "Slider"}, {"minValue", -1}, {"maxValue", 1}, {"value", 0}}})}};
    // The group starts inactive, which hides the buttons and the lever together. It joins the same
    // list as the switch button and so ends up in the same canvas, where the Forklifter paths
    // above look for it.
    controls.push_back(
        {{"name", "Forklift Controls"},
         {"active", false},
         {"children", json::array({hold("Raise", "FORKS UP", 70, "lifterMoveUp"),
                                   hold("Lower", "FORKS DOWN", -30, "lifterMoveDown"), lever})}});
  }
  // This root has no position or rotation of its own. The vehicle and both zones carry their
  // authored ones, so a zone is placed in the level's frame and not relative to the vehicle.
  return {{"name", n.value("name", std::string(forklift ? "Forklift" : "Standing Car"))},
          {"children", json::array({vehicle, playerZone, returnZone,
                                    screenCanvas("Switch Controls", controls)})}};
}

// ---- Pallet
// ------------------------------------------------------------------------------------------

const std::set<std::string> kPalletKeys = {"name", "position", "rotation", "mass", "color"};

// Builds a pallet from solid boxes with three tagged markers. Only the mass and the load's colour
// can be set; the dimensions are fixed, as the forks are cut to fit them.
json expandPallet(const json& n, const std::string&, std::string& error) {
  json pos, rot;
  float mass;
  json zero = zeroRot();
  if (!onlyKeys(n, kPalletKeys, "a pallet", error) || !position(n, "position", pos, error) ||
      !position(n, "rotation", rot, error, &zero) || !number(n, "mass", 1, 2000, 20, mass, error))
    return {};
  const std::string wood = "#b98a52";
  auto marker = [](const char* name, const char* tag, float z) {
    // The collider is a trigger, so a marker can be sensed without blocking anything. The object
    // and its tag are made even when the collider class is not registered.
    json m = {
        {"name", name}, {"tag", tag}, {"position", vec(0, 0.3f, z)}, {"components", json::array()}};
    if (pf::Registry::find("BoxCollider"))
      m["components"].push_back(
          {{"type", "BoxCollider"}, {"size", vec(1.0f, 0.3f, 0.2f)}, {"isTrigger", true}});
    return m;
  };
  // The parts stack without gaps: runners from 0 to 0.2, deck from 0.2 to 0.25, load from 0.25 to
  // 0.85. The runners' inner sides are 1.2 apart, which is the opening for the forks.
  json node = {
      {"name", n.value("name", "Pallet")},
      {"position", pos},
      {"rotation", rot},
      {"components", json::array()},
      {"children",
       json::array({level::prop("Deck", vec(0, 0.225f, 0), zeroRot(), vec(1.4f, 0.05f, 1.2f), wood),
                    level::prop("Left Runner", vec(-0.65f, 0.1f, 0), zeroRot(),
                                vec(0.1f, 0.2f, 1.2f), wood),
                    level::prop("Right Runner", vec(0.65f, 0.1f, 0), zeroRot(),
                                vec(0.1f, 0.2f, 1.2f), wood),
                    level::prop("Load", vec(0, 0.55f, 0), zeroRot(), vec(1.0f, 0.6f, 0.9f),
                                n.value("color", std::string("#c9a36b"))),
                    marker("Nose", "Car Front Collider", 0.55f),
                    marker("Tail", "Car Rear Collider", -0.55f),
                    // What a drop zone (a task zone with tagName "Pallet") waits for.
                    marker("Load Marker", "Pallet", 0)})}};
  // The centre of mass is set by hand at 0.35, lower than the load's middle at 0.55. The body goes
  // on the root, so deck, runners, load and markers move as one.
  if (pf::Registry::find("RigidBody"))
    node["components"].push_back({{"type", "RigidBody"},
                                  {"mass", mass},
                                  {"friction", 0.8f},
                                  {"centerOfMass", vec(0, 0.35f, 0)}});
  return node;
}

// The initializer exists for its side effect: it registers the expanders during static
// initialization, and nothing reads the value. Registry::find is called inside the expanders and
// not here, so classes registered after this point are still found when a piece is expanded.
[[maybe_unused]] const bool registered = [] {
  pf::SceneTemplates::add("piece:elevator", expandElevator);
  pf::SceneTemplates::add("piece:lift", expandLift);
  pf::SceneTemplates::add("piece:turntable", expandTurntable);
  pf::SceneTemplates::add("piece:barrier", expandBarrier);
  // standing() takes a flag and no string parameter, so small lambdas adapt it to the signature
  // the other expanders have.
  pf::SceneTemplates::add("piece:forklift", [](const json& n, const std::string&, std::string& e) {
    return standing(n, e, true);
  });
  pf::SceneTemplates::add(
      "piece:standingCar",
      [](const json& n, const std::string&, std::string& e) { return standing(n, e, false); });
  pf::SceneTemplates::add("piece:pallet", expandPallet);
  return true;
}();

}  // namespace
