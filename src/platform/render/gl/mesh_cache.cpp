/*
 * Keeps a GPU copy of each mesh that is drawn, uploading on first use and handing back the same
 * copy afterwards. Entries are found by the mesh's address and hold only a weak reference, so the
 * cache never keeps a mesh alive. get stamps an entry with the frame number, and collect later
 * drops those whose mesh is gone or that have gone unused too long.
 */
#include "platform/render/gl/mesh_cache.h"

#include <algorithm>
#include <vector>

namespace platform::gl {

namespace {
// One interleaved vertex: attribute slots 0..3 of every world program.
struct PackedVertex {
  // The fields take 12, 12, 4 and 8 bytes, 36 per vertex. The attribute table in upload must match
  // their types and counts.
  float position[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};

uint8_t unorm(float v) {
  // Clamping comes first because converting an out-of-range float to a byte is undefined. The
  // added half rounds: 0.5 gives 128, and 1 gives 255.5, cut to 255.
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Same control block: the very mesh, not a new one at a reused address.
bool sameOwner(const std::weak_ptr<const Mesh>& a, const SharedMesh& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

// Returns null for a missing or empty mesh, so callers must check. Changing a cached mesh in place
// does not trigger a new upload; only a different owner does.
const GpuMesh* MeshCache::get(const SharedMesh& mesh, uint64_t frame) {
  if (!mesh || mesh->empty() || mesh->vertices.empty()) return nullptr;
  auto [it, inserted] = entries_.try_emplace(mesh.get());
  Entry& e = it->second;
  // A freed mesh's address can be given to a new one, so finding the address is not enough: the
  // owner must match too.
  if (inserted || e.source.expired() || !sameOwner(e.source, mesh)) {
    e.source = mesh;
    upload(*mesh, e.gpu);
  }
  e.lastUsed = frame;
  return &e.gpu;
}

void MeshCache::upload(const Mesh& mesh, GpuMesh& gpu) {
  ++uploads_;
  const size_t n = mesh.vertices.size();
  // Each optional list is used only if it covers every vertex exactly; otherwise all vertices get
  // the default: normal up, white, or uv 0.
  const bool hasNormals = mesh.normals.size() == n;
  const bool hasColors = mesh.colors.size() == n;
  const bool hasUvs = mesh.uvs.size() == n * 2;
  std::vector<PackedVertex> packed(n);
  for (size_t i = 0; i < n; ++i) {
    PackedVertex& v = packed[i];
    const Vec3 p = mesh.vertices[i];
    const Vec3 nn = hasNormals ? mesh.normals[i] : Vec3::up();
    const Color c = hasColors ? mesh.colors[i] : Color::white();
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
    v.color[0] = unorm(c.r), v.color[1] = unorm(c.g), v.color[2] = unorm(c.b);
    v.color[3] = unorm(c.a);
    v.uv[0] = hasUvs ? mesh.uvs[i * 2] : 0.0f;
    v.uv[1] = hasUvs ? mesh.uvs[i * 2 + 1] : 0.0f;
  }
  // Indices past the vertex list would read outside the buffer: drop those triangles.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  // Leftover indices that make no full triangle are ignored: of 7, only the first 6 are read.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
  }

  gpu.buffers = VertexArray(sizeof(PackedVertex),
                            {{0, 3, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, position)},
                             {1, 3, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, normal)},
                             {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(PackedVertex, color)},
                             {3, 2, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, uv)}});
  // glBufferData writes to whatever buffers are bound, so this must precede both uploads.
  gpu.buffers.bind();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
               packed.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the vertex array, so leaving it bound would let later code
  // change this mesh's indices.
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(indices.size());
}

void MeshCache::collect(uint64_t frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    // The subtraction is unsigned, so pass a frame no earlier than any given to get; an earlier
    // one would wrap to a huge age and drop the entry.
    if (e.source.expired() || frame - e.lastUsed > kKeepFrames) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::gl
