#pragma once
// Builds the engine's NavMesh from the meshes under its object when the object is shown: a
// level's surface is made when the level is switched on, and a cached build comes back at once.

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {

class NavMeshSurface : public Component {
  KESTROVA_COMPONENT(NavMeshSurface)
 public:
  static void reflect(TypeBuilder<NavMeshSurface>& t);

  // Only meshes on objects with one of these tags are walkable; empty takes every mesh.
  std::vector<std::string> walkableTags;
  float agentRadius = 1.0f;
  float agentHeight = 1.0f;
  float maxClimb = 0.5f;
  float maxSlopeDegrees = 35.0f;
  float cellSize = 0.5f;

  // True when the surface is ready to plan on.
  void BuildNavMesh() { build(); }
  bool build();

  void onShown() override;
};

}  // namespace platform
