/*
 * Bakes world triangles into a walkable surface with Recast and answers nearest-point and path
 * queries on it with Detour. build flattens the meshes into one triangle soup, hashes it with the
 * settings, and looks for that key in memory, then on disk, before baking tile by tile. Whichever
 * way a surface is found, activate makes it current, binds the single query object to it and
 * raises the version. Queries check current_ before touching the query object, and size their
 * search box from the settings of the latest build, so build must have succeeded before they can.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_disk_cache.h"
#include "platform/nav/nav_mesh_tiles.h"
#include "platform/render/mesh.h"

namespace platform {

namespace {

constexpr unsigned short kWalkFlag = 1;
// Limits both the polygons of a path and the corners drawn from it, and sizes the buffers in
// findPath.
constexpr int kMaxPathPolys = 8192;
constexpr size_t kCacheEntries = 4;
// The Recast pipeline's fixed choices; they are part of every cache key.
constexpr float kMaxEdgeMetres = 12.0f;
// In cells, not metres: how far a simplified outline may stray from the traced one.
constexpr float kMaxSimplificationError = 1.3f;
// Areas in cells: isolated patches under 64 cells are dropped, and regions under 400 are merged
// into a neighbour where possible.
constexpr int kMinRegionCells = 8 * 8;
constexpr int kMergeRegionCells = 20 * 20;
constexpr int kDetailSampleCells = 6;

// Triangles are three indices each, counted in vertices, so a vertex's floats start at index * 3.
struct Soup {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;
};

// Joins the meshes in world space. A null mesh is skipped without shifting the pairing with poses;
// a missing or null pose leaves the vertices as they are.
Soup worldSoup(const std::vector<const Mesh*>& meshes, const std::vector<const Transform*>& poses) {
  Soup s;
  for (size_t m = 0; m < meshes.size(); ++m) {
    const Mesh* mesh = meshes[m];
    if (!mesh) continue;
    const Transform* pose = m < poses.size() ? poses[m] : nullptr;
    // Shifts the mesh's own indices into the joined list: after a first mesh of 100 vertices,
    // index 5 of the second becomes 105.
    const int base = static_cast<int>(s.verts.size() / 3);
    for (Vec3 v : mesh->vertices) {
      if (pose) v = pose->transformPoint(v);
      s.verts.insert(s.verts.end(), {v.x, v.y, v.z});
    }
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
      const size_t n = mesh->vertices.size();
      // A triangle pointing outside its mesh is dropped here, since later steps index the vertices
      // without checking. An incomplete triple at the end is left out by the loop's bound.
      if (a >= n || b >= n || c >= n) continue;
      s.tris.insert(s.tris.end(), {base + static_cast<int>(a), base + static_cast<int>(b),
                                   base + static_cast<int>(c)});
    }
  }
  return s;
}

// FNV-1a over the exact bytes: identical input must give an identical key.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // Hashes the object's raw bytes, so it suits plain numbers; a struct with padding could hash
  // differently for equal values.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

// The key covers everything that shapes the result: geometry, settings, the fixed choices above
// and Detour's data version. A new constant that affects the bake must be added here, or stored
// surfaces made with the old one would still match. Each array's length goes in before its
// contents, so the boundary between arrays counts too.
std::string hashSoup(const Soup& s, const NavBuildSettings& st) {
  Hasher h;
  h.value(s.verts.size());
  h.bytes(s.verts.data(), s.verts.size() * sizeof(float));
  h.value(s.tris.size());
  h.bytes(s.tris.data(), s.tris.size() * sizeof(int));
  for (float f : {st.agentRadius, st.agentHeight, st.maxClimb, st.maxSlopeDegrees, st.cellSize,
                  st.cellHeight})
    h.value(f);
  h.value(st.tileCells);
  for (float f : {kMaxEdgeMetres, kMaxSimplificationError}) h.value(f);
  // Adding 0 promotes the unsigned short to int; a braced list needs all its elements of one type.
  for (int i : {kMinRegionCells, kMergeRegionCells, kDetailSampleCells, kWalkFlag + 0,
                DT_NAVMESH_VERSION, DT_VERTS_PER_POLYGON})
    h.value(i);
  // Sixteen hex digits and the terminator. Zero padding keeps the key the same length for every
  // hash.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h.h));
  return out;
}

// Recast objects come from its own allocator and must go back through the matching free function.
// These deleters let unique_ptr do that on every early return of buildTile.
struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyDel {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The number of bits needed to index v items: 1 gives 0, 5 gives 3, 8 gives 3.
int ilog2ceil(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

}  // namespace

// Owns the Detour mesh. It is held by shared_ptr because the cache and current_ can refer to the
// same surface, and it is freed when the last of them lets go.
struct NavMesh::Built {
  dtNavMesh* mesh = nullptr;
  int polygons = 0;
  int tiles = 0;
  ~Built() { dtFreeNavMesh(mesh); }
};

// A small list ordered by use. find moves a hit to the front, so put evicts the surface that has
// gone unused longest. put does not look for an existing key; build calls it only after find has
// missed.
struct NavMesh::Cache {
  std::list<std::pair<std::string, std::shared_ptr<Built>>> entries;  // most recent first
  std::shared_ptr<Built> find(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == key) {
        // splice relinks the node without copying it, so `it` remains valid for the return.
        entries.splice(entries.begin(), entries, it);
        return it->second;
      }
    return nullptr;
  }
  void put(const std::string& key, std::shared_ptr<Built> b) {
    entries.emplace_front(key, std::move(b));
    if (entries.size() > kCacheEntries) entries.pop_back();
  }
};

namespace {

// One tile of the Recast pipeline, bordered so polygons meet their neighbours' exactly: its
// Detour data in `tile` (left empty when nothing is walkable there) and its polygon count.
bool buildTile(rcContext& ctx, const Soup& soup, const std::vector<int>& triIds,
               const NavBuildSettings& st, const float* tileMin, const float* tileMax, int tx,
               int tz, std::vector<unsigned char>& tile, int& polys) {
  // Both outputs are reset first, so returning true early means an empty tile, while false means
  // the bake failed.
  tile.clear();
  polys = 0;
  rcConfig cfg{};
  cfg.cs = st.cellSize;
  cfg.ch = st.cellHeight;
  cfg.walkableSlopeAngle = st.maxSlopeDegrees;
  // Rounding goes against the agent: headroom and radius up, climb down. With 0.2 cells, a radius
  // of 0.5 becomes 3 cells (0.6) and a climb of 0.5 becomes 2 (0.4), so the surface never promises
  // more than the agent can do.
  cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(st.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(kMaxEdgeMetres / cfg.cs);
  cfg.maxSimplificationError = kMaxSimplificationError;
  cfg.minRegionArea = kMinRegionCells;
  cfg.mergeRegionArea = kMergeRegionCells;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = st.tileCells;
  // Erosion at the tile's edge must see the ground beyond it. A radius of 3 cells gives a border
  // of 6, so a 64-cell tile is worked on as 76 by 76. build's binning margin uses the same formula
  // and must change with this one.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * kDetailSampleCells;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  // Only x and z grow; the height range already spans the whole soup.
  cfg.bmin[0] -= cfg.borderSize * cfg.cs;
  cfg.bmin[2] -= cfg.borderSize * cfg.cs;
  cfg.bmax[0] += cfg.borderSize * cfg.cs;
  cfg.bmax[2] += cfg.borderSize * cfg.cs;

  std::unique_ptr<rcHeightfield, HeightfieldDel> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return false;
  std::vector<int> tris;
  tris.reserve(triIds.size() * 3);
  // The triangles are picked out for this tile, but their indices still refer to the whole soup's
  // vertices, so the full vertex list is passed along.
  for (int t : triIds) tris.insert(tris.end(), &soup.tris[t * 3], &soup.tris[t * 3] + 3);
  const int nt = static_cast<int>(triIds.size());
  const int nv = static_cast<int>(soup.verts.size() / 3);
  // Area 0 is Recast's unwalkable area; the next call marks the triangles that are flat enough.
  // Steep ones are still rasterized, as obstacles.
  std::vector<unsigned char> areas(nt, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nv, tris.data(), nt,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb))
    return false;
  // Low obstacles within climbing reach become walkable first, then spans without headroom are
  // removed. Ledges are not filtered; the erosion below keeps the radius away from them.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return false;
  // The compact field replaces the voxel one, so its memory is released before the remaining steps
  // allocate theirs.
  solid.reset();
  // Shrinks the area by the agent's radius, so later queries can treat the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
  // The region step reads this distance field, so it has to come first.
  if (!rcBuildDistanceField(&ctx, *chf)) return false;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return false;
  std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return false;
  if (cset->nconts == 0) return true;  // nothing walkable here after erosion
  std::unique_ptr<rcPolyMesh, PolyDel> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
  std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return false;
  if (pmesh->npolys == 0) return true;
  if (pmesh->nverts >= 0xffff) return false;  // Detour stores vertex indices in 16 bits
  // walkFilter accepts only polygons with kWalkFlag, so one left at 0 cannot be found or crossed.
  for (int i = 0; i < pmesh->npolys; ++i)
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these in world units, unlike the cell counts in cfg.
  params.walkableHeight = st.agentHeight;
  params.walkableRadius = st.agentRadius;
  params.walkableClimb = st.maxClimb;
  params.tileX = tx;
  // Detour calls the second grid axis y; here it runs along world z.
  params.tileY = tz;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return false;
  // The bytes are copied into the vector so that Detour's buffer can be freed at once, and so that
  // build can also store them on disk.
  tile.assign(data, data + size);
  dtFree(data);
  polys = pmesh->npolys;
  return true;
}

}  // namespace

NavMesh& NavMesh::of(Engine& engine) {
  if (auto* n = engine.module<NavMesh>()) return *n;
  return engine.addModule(std::make_unique<NavMesh>());
}

NavMesh::NavMesh()
    : cache_(std::make_unique<Cache>()), query_(dtAllocNavMeshQuery(), &dtFreeNavMeshQuery) {}

// Defined here because Cache is complete only in this file, and destroying the unique_ptr to it
// needs the full type.
NavMesh::~NavMesh() = default;

void NavMesh::addAgent(NavMeshAgent& agent) {
  // Removing first keeps an agent from being listed twice.
  removeAgent(agent);
  agents_.emplace_back(&agent);
}

void NavMesh::removeAgent(const NavMeshAgent& agent) {
  // Also sweeps out handles whose agent no longer exists.
  std::erase_if(agents_, [&](const Handle<NavMeshAgent>& h) {
    const NavMeshAgent* a = h.get();
    return !a || a == &agent;
  });
}

std::string NavMesh::geometryHash(const std::vector<const Mesh*>& walkable,
                                  const std::vector<const Transform*>& poses,
                                  const NavBuildSettings& settings) {
  // The same two steps build uses, so the result equals the key build would look up for this
  // input.
  return hashSoup(worldSoup(walkable, poses), settings);
}

bool NavMesh::ready() const {
  return current_ != nullptr;
}
int NavMesh::polygonCount() const {
  return current_ ? current_->polygons : 0;
}
int NavMesh::tileCount() const {
  return current_ ? current_->tiles : 0;
}
void NavMesh::clearCache() {
  // The current surface survives, since current_ holds its own share of it.
  cache_->entries.clear();
}

// Raises the version even for nullptr, so a build that misses the memory cache and then succeeds
// raises it twice. If the query object cannot be set up, the surface is dropped and ready() turns
// false.
void NavMesh::activate(std::shared_ptr<Built> built) {
  current_ = std::move(built);
  ++version_;
  if (current_ && dtStatusFailed(query_->init(current_->mesh, 2048))) current_.reset();
}

// Returns whether a surface is ready afterwards. Each exit records the elapsed time, failed ones
// included.
bool NavMesh::build(const std::vector<const Mesh*>& walkable,
                    const std::vector<const Transform*>& poses, const NavBuildSettings& st) {
  const auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  const Soup soup = worldSoup(walkable, poses);
  const std::string hash = hashSoup(soup, st);
  settings_ = st;
  currentHash_ = hash;
  if (auto hit = cache_->find(hash)) {
    activate(std::move(hit));
    lastSource_ = Source::Memory;
    lastBuildMs_ = elapsed();
    return ready();
  }
  // The old surface goes before the slow work, so a failure further down leaves no surface rather
  // than one that does not match settings_ and currentHash_.
  activate(nullptr);
  if (auto loaded = loadFromDisk(hash)) {
    cache_->put(hash, loaded);
    activate(std::move(loaded));
    lastSource_ = Source::Disk;
    lastBuildMs_ = elapsed();
    return ready();
  }
  lastSource_ = Source::Built;
  // Cell sizes of zero or less would break the divisions below. lastSource_ already reads Built,
  // even if the bake then fails.
  if (soup.tris.empty() || st.cellSize <= 0 || st.cellHeight <= 0 || st.tileCells < 16) {
    lastBuildMs_ = elapsed();
    return false;
  }

  float bmin[3], bmax[3];
  rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), bmin, bmax);
  const float tileWorld = st.tileCells * st.cellSize;
  // At 64 cells of 0.2 a tile is 12.8 wide, so a world 100 wide needs ceil(7.8) = 8 tiles. The
  // minimum of 1 covers a soup with no extent along an axis.
  const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
  const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
  // 32-bit polygon refs share 22 bits between tile and polygon indices.
  const int tileBits = ilog2ceil(static_cast<unsigned>(tilesX * tilesZ));
  // An 8 by 5 grid has 40 tiles: 6 bits for the tile, leaving 16 for up to 65536 polygons in each.
  // The other 10 bits of a reference are Detour's salt. The check below requires 8 polygon bits,
  // so at most 14 go to tiles.
  const int polyBits = 22 - tileBits;
  if (polyBits < 8) {
    lastBuildMs_ = elapsed();
    return false;
  }

  // Bin triangles by the tiles their footprint touches (with the border margin).
  const float margin = (std::ceil(st.agentRadius / st.cellSize) + 3) * st.cellSize;
  std::vector<std::vector<int>> bins(static_cast<size_t>(tilesX * tilesZ));
  const int ntris = static_cast<int>(soup.tris.size() / 3);
  for (int t = 0; t < ntris; ++t) {
    // Slot 0 is x and slot 1 is z; height plays no part in choosing tiles.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &soup.verts[soup.tris[t * 3 + k] * 3];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    // With 12.8 tiles and a margin of 1.2, a triangle from x = 12 to 13 past the minimum covers
    // 10.8 to 14.2, so it goes into tiles 0 and 1. Without the margin a tile would lack ground in
    // its border, and its edge would not meet its neighbour's. The clamps keep the outer tiles
    // inside the grid.
    const int x0 = std::max(0, static_cast<int>((lo[0] - margin - bmin[0]) / tileWorld));
    const int x1 = std::min(tilesX - 1, static_cast<int>((hi[0] + margin - bmin[0]) / tileWorld));
    const int z0 = std::max(0, static_cast<int>((lo[1] - margin - bmin[2]) / tileWorld));
    const int z1 = std::min(tilesZ - 1, static_cast<int>((hi[1] + margin - bmin[2]) / tileWorld));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) bins[z * tilesX + x].push_back(t);
  }

  // Gathers what the disk cache needs while the surface is built: the grid parameters given to
  // Detour and each tile's bytes.
  NavTiles stored;
  rcVcopy(stored.params.orig, bmin);
  stored.params.tileWidth = tileWorld;
  stored.params.tileHeight = tileWorld;
  stored.params.maxTiles = 1 << tileBits;
  stored.params.maxPolys = 1 << polyBits;
  auto built = std::make_shared<Built>();
  built->mesh = dtAllocNavMesh();
  if (!built->mesh || dtStatusFailed(built->mesh->init(&stored.params))) {
    lastBuildMs_ = elapsed();
    return false;
  }
  // Passing false turns off Recast's logging and timers.
  rcContext ctx(false);
  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX; ++x) {
      const auto& ids = bins[z * tilesX + x];
      if (ids.empty()) continue;
      // Each tile takes the full height range, so floors above one another share a tile.
      const float tmin[3] = {bmin[0] + x * tileWorld, bmin[1], bmin[2] + z * tileWorld};
      const float tmax[3] = {bmin[0] + (x + 1) * tileWorld, bmax[1], bmin[2] + (z + 1) * tileWorld};
      std::vector<unsigned char> tile;
      int polys = 0;
      // One failed tile fails the whole build; the partly filled mesh is freed with `built` and
      // nothing is cached.
      if (!buildTile(ctx, soup, ids, st, tmin, tmax, x, z, tile, polys) ||
          (!tile.empty() && !addTile(*built->mesh, tile))) {
        lastBuildMs_ = elapsed();
        return false;
      }
      if (tile.empty()) continue;
      built->polygons += polys;
      ++built->tiles;
      stored.tiles.push_back(std::move(tile));
    }
  // Geometry with nothing walkable counts as a failure and is not cached.
  if (built->polygons == 0) {
    lastBuildMs_ = elapsed();
    return false;
  }
  cache_->put(hash, built);
  activate(std::move(built));
  // Stored only if activation worked. A failed write costs a warning and a new bake in a later
  // run; the surface in memory is used either way.
  if (current_ && cacheFolder()) {
    stored.polygons = static_cast<uint32_t>(current_->polygons);
    stored.tileCount = static_cast<uint32_t>(current_->tiles);
    const NavMeshDiskCache disk(**cacheFolder_);
    if (const std::string problem = disk.store(hash, toBytes(stored)); !problem.empty())
      log::warn("navigation cache: the surface is not kept for next time: {}", problem);
  }
  lastBuildMs_ = elapsed();
  return ready();
}

// The outer optional records that a folder has been chosen, the inner one whether there is any.
// Passing nullopt therefore turns the disk cache off, and cacheFolder will not look for the user's
// folder.
void NavMesh::setCacheFolder(std::optional<std::filesystem::path> folder) {
  cacheFolder_ = std::move(folder);
}

const std::optional<std::filesystem::path>& NavMesh::cacheFolder() {
  // Looked up once and remembered, even when there is none, so the warning appears at most once.
  if (!cacheFolder_) {
    cacheFolder_ = NavMeshDiskCache::userFolder();
    if (!*cacheFolder_)
      log::warn(
          "navigation cache: neither XDG_CACHE_HOME nor HOME is an absolute folder; surfaces are "
          "built every run");
  }
  return *cacheFolder_;
}

// A trusted cache file made into a surface; a file that cannot be trusted is said once here and
// built again by the caller, which replaces it.
std::shared_ptr<NavMesh::Built> NavMesh::loadFromDisk(const std::string& hash) {
  // This call also fills cacheFolder_, which makes the double dereference below valid.
  if (!cacheFolder()) return nullptr;
  const NavMeshDiskCache disk(**cacheFolder_);
  const NavMeshDiskCache::Loaded loaded = disk.load(hash);
  std::string problem = loaded.problem;
  if (loaded.payload) {
    if (auto stored = fromBytes(*loaded.payload)) {
      auto built = std::make_shared<Built>();
      built->mesh = dtAllocNavMesh();
      bool ok = built->mesh && dtStatusSucceed(built->mesh->init(&stored->params));
      // Stops at the first tile that is refused; the partial mesh is then freed with `built`.
      for (size_t i = 0; ok && i < stored->tiles.size(); ++i)
        ok = addTile(*built->mesh, stored->tiles[i]);
      if (ok) {
        // The counts are taken from the file, not recounted from the tiles.
        built->polygons = static_cast<int>(stored->polygons);
        built->tiles = static_cast<int>(stored->tileCount);
        return built;
      }
    }
    problem = "damaged (its tiles do not make a surface)";
  }
  // A file that simply does not exist is the normal first run and is not reported.
  if (loaded.present)
    log::warn("navigation cache: {} is {}; building the surface again", disk.fileFor(hash).string(),
              problem);
  return nullptr;
}

namespace {

// Shared by the queries so that they agree on what is walkable.
dtQueryFilter walkFilter() {
  dtQueryFilter f;
  f.setIncludeFlags(kWalkFlag);
  f.setExcludeFlags(0);
  return f;
}

}  // namespace

bool NavMesh::nearestPoint(Vec3 p, Vec3& out) const {
  if (!current_) return false;
  const dtQueryFilter filter = walkFilter();
  // Half-sizes of the search box around p: a radius of 0.5 searches 2.5 to each side in x and z,
  // and twice the agent's height up and down.
  const float ext[3] = {settings_.agentRadius * 5, settings_.agentHeight * 2,
                        settings_.agentRadius * 5};
  const float c[3] = {p.x, p.y, p.z};
  dtPolyRef ref = 0;
  float pt[3];
  // Detour reports success even when the box holds no polygon, so the reference must be checked as
  // well. `out` is left alone on failure.
  if (dtStatusFailed(query_->findNearestPoly(c, ext, &filter, &ref, pt)) || !ref) return false;
  out = {pt[0], pt[1], pt[2]};
  return true;
}

bool NavMesh::onMesh(Vec3 p, float tolerance) const {
  Vec3 q;
  return onMesh(p, tolerance, q);
}

// Sideways distance must be within the tolerance, while height may differ by the agent's height
// more. With tolerance 0.1 and height 2, a surface 2.05 below still counts, but one 0.15 to the
// side does not. q is also written when the point is found but too far away.
bool NavMesh::onMesh(Vec3 p, float tolerance, Vec3& q) const {
  if (!nearestPoint(p, q)) return false;
  const float dx = q.x - p.x, dz = q.z - p.z;
  return dx * dx + dz * dz <= tolerance * tolerance &&
         std::fabs(q.y - p.y) <= settings_.agentHeight + tolerance;
}

bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!current_) return false;
  const dtQueryFilter filter = walkFilter();
  const float ext[3] = {settings_.agentRadius * 5, settings_.agentHeight * 2,
                        settings_.agentRadius * 5};
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float sp[3], ep[3];
  // Both ends are snapped to the surface first, so the path runs between the snapped points, which
  // may differ from `from` and `to`.
  if (dtStatusFailed(query_->findNearestPoly(a, ext, &filter, &startRef, sp)) || !startRef)
    return false;
  if (dtStatusFailed(query_->findNearestPoly(b, ext, &filter, &endRef, ep)) || !endRef)
    return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  const dtStatus st =
      query_->findPath(startRef, endRef, sp, ep, &filter, polys.data(), &npolys, kMaxPathPolys);
  // A partial path ends near the goal but not at it: another island, or out of budget.
  if (dtStatusFailed(st) || (st & DT_PARTIAL_RESULT) || npolys == 0 || polys[npolys - 1] != endRef)
    return false;
  std::vector<float> straight(static_cast<size_t>(kMaxPathPolys) * 3);
  int ncorners = 0;
  // Pulls the polygon corridor tight into corner points. The two nulls decline the per-corner
  // flags and polygon references.
  if (dtStatusFailed(query_->findStraightPath(sp, ep, polys.data(), npolys, straight.data(),
                                              nullptr, nullptr, &ncorners, kMaxPathPolys)))
    return false;
  corners.reserve(ncorners);
  for (int i = 0; i < ncorners; ++i)
    corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  // Detour merges equal points, so a path whose start and end coincide has one corner; that is
  // accepted when both ends lie on the same polygon.
  return corners.size() >= 2 || (corners.size() == 1 && startRef == endRef);
}

}  // namespace platform
