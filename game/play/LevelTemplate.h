// Levels are compact descriptions (content/levels/levelNN.json) that the "Level" template expands
// into the object tree the play scene expects. Pieces of a level are expanded by templates named
// "piece:<kind>"; the ones for walls, kerbs, lines, pillars and props live here, the ones for
// checkpoints, hazards and parking bays next to their behaviours.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/piece_reader.h"

namespace level {

// Shared builders for piece templates: an object node with a look and, if solid, a collider.

nlohmann::json vec(float x, float y, float z);
// A visible box (or other mesh) at a pose; solid adds a static collider of the same size.
nlohmann::json prop(const std::string& name, const nlohmann::json& position,
                    const nlohmann::json& rotation, const nlohmann::json& size,
                    const std::string& color, const std::string& mesh = "box", bool solid = true,
                    const std::string& texture = "");
// A trigger volume carrying the given components.
nlohmann::json trigger(const std::string& name, const nlohmann::json& position,
                       const nlohmann::json& rotation, const nlohmann::json& size,
                       nlohmann::json components);
// What lies flat on the ground draws in a fixed order over it, each layer over those below where
// they meet (so a deck, the road paint on it and a bay's lines never flicker through each other).
namespace ground {
inline constexpr int Deck = 1;       // a platform flush with the floor
inline constexpr int RoadPaint = 2;  // lines and arrows
inline constexpr int BayPaint = 3;   // bay and zone outlines and their fills
}  // namespace ground
// Adds the drawing order to a node that carries a mesh; returns the node.
nlohmann::json onGround(nlohmann::json node, int order);
// A piece's "task" object (taskName, taskDescription, switchAbleTask, nextTask, points, earning)
// as a Task component.
nlohmann::json readTask(pf::PieceReader& task);

}  // namespace level
