#pragma once
// The engine's walkable surface: a tiled Detour navmesh built from world-space road triangles,
// with path and nearest-point queries. Builds are cached in memory by a hash of their input and
// every build setting, so reloading a level does not rebuild it, and on disk under the same key
// (the user's cache folder by default), so the next run loads the surface instead of building
// it. A cache file that is damaged or not the one wanted is built again and replaced; a surface
// loaded from the cache is the very one a build gives.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

class dtNavMeshQuery;

namespace platform {

struct Mesh;
class Transform;
class NavMeshAgent;

struct NavBuildSettings {
  float agentRadius = 0.6f;
  float agentHeight = 1.8f;
  float maxClimb = 0.5f;
  float maxSlopeDegrees = 35.0f;
  float cellSize = 0.5f;
  float cellHeight = 0.2f;
  // Tile edge in cells; a long track is split so no tile overflows Detour's polygon budget.
  int tileCells = 128;
};

class NavMesh : public EngineModule {
 public:
  // The engine's navmesh, added to it if missing.
  static NavMesh& of(Engine& engine);

  NavMesh();
  ~NavMesh() override;

  // `poses` is empty (meshes already in world space) or one transform per mesh.
  bool build(const std::vector<const Mesh*>& walkable, const std::vector<const Transform*>& poses,
             const NavBuildSettings& settings = {});
  bool build(const std::vector<const Mesh*>& worldSpace, const NavBuildSettings& settings = {}) {
    return build(worldSpace, {}, settings);
  }
  static std::string geometryHash(const std::vector<const Mesh*>& walkable,
                                  const std::vector<const Transform*>& poses,
                                  const NavBuildSettings& settings);

  // Where built surfaces are kept between runs. Until set, the user's cache folder
  // (NavMeshDiskCache::userFolder(), said once when there is none); nullopt keeps them in memory.
  void setCacheFolder(std::optional<std::filesystem::path> folder);
  const std::optional<std::filesystem::path>& cacheFolder();

  enum class Source { Built, Memory, Disk };

  bool ready() const;
  // Time of the last build() call, whatever answered it.
  double lastBuildMs() const { return lastBuildMs_; }
  // Answered by the in-memory cache.
  bool lastBuildCached() const { return lastSource_ == Source::Memory; }
  Source lastBuildSource() const { return lastSource_; }
  const std::string& currentHash() const { return currentHash_; }
  int polygonCount() const;
  int tileCount() const;
  const NavBuildSettings& settings() const { return settings_; }
  // Bumped whenever the surface changes, so agents know to re-plan.
  uint64_t version() const { return version_; }
  // Forgets the builds kept in memory; the disk cache stays.
  void clearCache();

  // Corners from the start (snapped to the mesh) to the end; false when either end is off the
  // mesh or the end cannot be reached.
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
  // The closest surface point within a few metres of `p`.
  bool nearestPoint(Vec3 p, Vec3& out) const;
  // Within `tolerance` of the surface sideways; `p` may sit up to one agent height above or
  // below it (an object's pivot is rarely on the ground).
  bool onMesh(Vec3 p, float tolerance) const;
  // onMesh and, when on it, nearestPoint in one query.
  bool onMesh(Vec3 p, float tolerance, Vec3& nearest) const;

  // The agents on the surface now, for their local avoidance of each other.
  void addAgent(NavMeshAgent& agent);
  void removeAgent(const NavMeshAgent& agent);
  const std::vector<Handle<NavMeshAgent>>& agents() const { return agents_; }

 private:
  struct Built;
  struct Cache;
  void activate(std::shared_ptr<Built> built);
  std::shared_ptr<Built> loadFromDisk(const std::string& hash);

  std::optional<std::optional<std::filesystem::path>> cacheFolder_;  // outer: resolved yet
  std::shared_ptr<Built> current_;
  std::unique_ptr<Cache> cache_;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
  NavBuildSettings settings_;
  std::string currentHash_;
  double lastBuildMs_ = 0;
  Source lastSource_ = Source::Built;
  uint64_t version_ = 0;
  std::vector<Handle<NavMeshAgent>> agents_;
};

}  // namespace platform
