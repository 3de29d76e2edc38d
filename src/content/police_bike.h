#pragma once
// A police bike parked beside the track: a body, a red and a blue flashing lamp (each a Light
// with a glowing lens) and the siren, run by PoliceLights. It has no collider, so it never
// touches a race.

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content {

// Builds the bike's parts under `o` (placed by the caller, facing along the road).
void buildPoliceBike(platform::World& world, platform::GameObject& o);

}  // namespace content
