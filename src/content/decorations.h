#pragma once
// Decorations beside the tracks, built from boxes: an airship with spinning propellers, a plane
// crossing the sky, a spinning sign, a gate that dissolves in and out, a progress-bar board, a
// rotary gun and a sign of drifting light dots. None has a collider, so none touches a race.

#include <string>

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content {

// Decoration kinds, as the track props name them.
bool isDecoration(const std::string& kind);
// Builds the decoration under `o`, which the caller has placed on the road's centre line facing
// along the lap; `side` is +1 for the right of the road, −1 for the left; `roadWidth` in metres.
void buildDecoration(platform::World& world, platform::GameObject& o, const std::string& kind,
                     float side, float roadWidth);

}  // namespace content
