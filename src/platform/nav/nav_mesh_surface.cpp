/*
 * Gathers the meshes under an object that pass the tag filter, each with its transform, and hands
 * them with the agent settings to the engine's NavMesh. Showing the object starts a build, and
 * content can start another through the reflected BuildNavMesh, which drops the result that
 * build() returns. The settings are copied from the fields on each call, so a field changed later
 * counts only from the next build.
 */
#include "platform/nav/nav_mesh_surface.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/load_progress.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/render/mesh_filter.h"

namespace platform {

void NavMeshSurface::reflect(TypeBuilder<NavMeshSurface>& t) {
  using S = NavMeshSurface;
  t.field("walkableTags", &S::walkableTags)
      .field("agentRadius", &S::agentRadius)
      .field("agentHeight", &S::agentHeight)
      .field("maxClimb", &S::maxClimb)
      .field("maxSlopeDegrees", &S::maxSlopeDegrees)
      .field("cellSize", &S::cellSize)
      .op("BuildNavMesh", &S::BuildNavMesh);
}

void NavMeshSurface::onShown() {
  build();
}

bool NavMeshSurface::build() {
  std::vector<const Mesh*> meshes;
  std::vector<const Transform*> poses;
  for (MeshFilter* f : gameObject().getComponentsInChildren<MeshFilter>()) {
    if (!f->mesh) continue;
    const std::string& tag = f->gameObject().tag();
    // With walkableTags holding only "Road", a mesh tagged "Grass" is skipped; an empty list skips
    // the test, not the meshes.
    if (!walkableTags.empty() &&
        std::find(walkableTags.begin(), walkableTags.end(), tag) == walkableTags.end())
      continue;
    meshes.push_back(f->mesh.get());
    // poses[i] places meshes[i], so the two pushes stay together, after both skips.
    poses.push_back(&f->transform());
  }
  NavBuildSettings settings;
  settings.agentRadius = agentRadius;
  settings.agentHeight = agentHeight;
  settings.maxClimb = maxClimb;
  settings.maxSlopeDegrees = maxSlopeDegrees;
  settings.cellSize = cellSize;
  NavMesh& nav = NavMesh::of(engine());
  LoadProgress::report(0.9f, "Building the riders' racing lines");
  // Returning before nav.build means this call replaces no surface built earlier.
  if (meshes.empty()) {
    log::error("{}: no walkable mesh to build the navigation surface from", gameObject().path());
    return false;
  }
  const bool ok = nav.build(meshes, poses, settings);
  if (!ok)
    log::error("{}: the navigation surface could not be built", gameObject().path());
  else
    log::info("navigation surface of {}: {} polygons in {} tiles, {:.0f} ms{}", gameObject().path(),
              nav.polygonCount(), nav.tileCount(), nav.lastBuildMs(),
              nav.lastBuildSource() == NavMesh::Source::Memory ? " (cached)"
              : nav.lastBuildSource() == NavMesh::Source::Disk ? " (from the disk cache)"
                                                               : "");
  return ok;
}

}  // namespace platform
