#pragma once
// GPU copies of meshes, keyed by the SharedMesh they came from. A mesh is uploaded the first
// time it is drawn and again only when a renderer's mesh pointer changes to one not seen yet
// (meshes are immutable behind their pointer). A copy is freed once its mesh is gone or nothing
// drew it for kKeepFrames frames.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/gl/vertex_array.h"
#include "platform/render/mesh.h"

namespace platform::gl {

struct GpuMesh {
  VertexArray buffers;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  static constexpr uint64_t kKeepFrames = 300;

  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh's copy, uploaded now if needed; null for an empty mesh.
  const GpuMesh* get(const SharedMesh& mesh, uint64_t frame);
  // Frees copies whose mesh is gone or unused since kKeepFrames before `frame`.
  void collect(uint64_t frame);

  size_t size() const { return entries_.size(); }
  // Uploads since the last call.
  int takeUploads() {
    int n = uploads_;
    uploads_ = 0;
    return n;
  }

 private:
  struct Entry {
    std::weak_ptr<const Mesh> source;
    GpuMesh gpu;
    uint64_t lastUsed = 0;
  };
  void upload(const Mesh& mesh, GpuMesh& gpu);

  std::unordered_map<const Mesh*, Entry> entries_;
  int uploads_ = 0;
};

}  // namespace platform::gl
