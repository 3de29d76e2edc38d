#pragma once
// Small builders shared by the content generators: materials by part and style, mesh objects,
// poses and boxes.

#include <string>

#include "content/track/track_plan.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace content {

// The material of a track part ("road", "barrier", "boost", ...) in a style, made on first use.
std::string materialFor(const char* part, TrackStyle style);

// An empty `material` draws nothing (the mesh is still the object's MeshFilter mesh).
platform::GameObject& meshObject(platform::World& world, platform::GameObject& parent,
                                 const std::string& name, const platform::Mesh& mesh,
                                 const std::string& material, const char* tag, bool solid);

// An object that only draws: a MeshFilter with `mesh` and a MeshRenderer, no collider, no tag.
platform::GameObject& drawnObject(platform::World& world, platform::GameObject& parent,
                                  const std::string& name, platform::SharedMesh mesh,
                                  const std::string& material);

void place(platform::GameObject& o, platform::Vec3 position, platform::Quat rotation);

// A box centred on the origin.
platform::Mesh boxMesh(platform::Vec3 size);

}  // namespace content
