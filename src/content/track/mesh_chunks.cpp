/*
 * Splits a mesh into smaller ones in two ways that share Piece. chunksAlong() closes a piece when
 * the next triangle would stretch its box too far; chunksByTile() first sorts triangles into
 * tiles, then builds one piece per tile. Piece renumbers vertices as it copies them, so a vertex
 * used by several pieces is duplicated in each.
 */
#include "content/track/mesh_chunks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace content {

using platform::Mesh;
using platform::Vec3;

namespace {

// Builds pieces from the source's triangles, one at a time, copying the vertices each uses.
class Piece {
 public:
  // Owners start at 0 and pieces at 1, so no vertex counts as copied at first. The source is held
  // by reference and must outlive the Piece.
  explicit Piece(const Mesh& source)
      : src_(source), slot_(source.vertices.size()), owner_(source.vertices.size(), 0) {}

  void add(size_t triangle) {
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t i = src_.indices[3 * triangle + k];
      // First use in this piece: copy the vertex and remember its new index. Later triangles reuse
      // that slot.
      if (owner_[i] != piece_) {
        owner_[i] = piece_;
        slot_[i] = static_cast<uint32_t>(out_.vertices.size());
        out_.vertices.push_back(src_.vertices[i]);
        if (!src_.normals.empty()) out_.normals.push_back(src_.normals[i]);
        if (!src_.colors.empty()) out_.colors.push_back(src_.colors[i]);
        if (!src_.uvs.empty())
          out_.uvs.insert(out_.uvs.end(), {src_.uvs[2 * i], src_.uvs[2 * i + 1]});
      }
      out_.indices.push_back(slot_[i]);
    }
  }
  bool empty() const { return out_.indices.empty(); }
  Mesh take() {
    Mesh m = std::move(out_);
    out_ = Mesh();
    // A new piece number makes all the old slots stale at once, without clearing the arrays.
    ++piece_;
    return m;
  }

 private:
  const Mesh& src_;
  Mesh out_;
  std::vector<uint32_t> slot_;   // where a source vertex sits in the current piece
  std::vector<uint32_t> owner_;  // the piece that last copied it
  uint32_t piece_ = 1;
};

}  // namespace

std::vector<Mesh> chunksAlong(const Mesh& mesh, float maxSpan) {
  std::vector<Mesh> out;
  Piece piece(mesh);
  constexpr float kBig = std::numeric_limits<float>::max();
  float minX = kBig, maxX = -kBig, minZ = kBig, maxZ = -kBig;
  for (size_t t = 0; t < mesh.triangleCount(); ++t) {
    float lx = kBig, hx = -kBig, lz = kBig, hz = -kBig;
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 p = mesh.vertices[mesh.indices[3 * t + k]];
      lx = std::min(lx, p.x);
      hx = std::max(hx, p.x);
      lz = std::min(lz, p.z);
      hz = std::max(hz, p.z);
    }
    const bool tooBig = std::max(hx, maxX) - std::min(lx, minX) > maxSpan ||
                        std::max(hz, maxZ) - std::min(lz, minZ) > maxSpan;
    // A triangle wider than maxSpan on its own still goes into an empty piece, so nothing is
    // dropped and no empty mesh is emitted.
    if (tooBig && !piece.empty()) {
      out.push_back(piece.take());
      minX = minZ = kBig;
      maxX = maxZ = -kBig;
    }
    minX = std::min(minX, lx);
    maxX = std::max(maxX, hx);
    minZ = std::min(minZ, lz);
    maxZ = std::max(maxZ, hz);
    piece.add(t);
  }
  if (!piece.empty()) out.push_back(piece.take());
  return out;
}

std::vector<Mesh> chunksByTile(const Mesh& mesh, float x0, float z0, float tile) {
  std::map<std::pair<int, int>, std::vector<uint32_t>> bins;
  for (size_t t = 0; t < mesh.triangleCount(); ++t) {
    Vec3 c{};
    for (size_t k = 0; k < 3; ++k) c += mesh.vertices[mesh.indices[3 * t + k]];
    c = c / 3.0f;
    // floor keeps tiles left of or below the origin apart: -0.5 falls in tile -1, not 0.
    bins[{static_cast<int>(std::floor((c.x - x0) / tile)),
          static_cast<int>(std::floor((c.z - z0) / tile))}]
        .push_back(static_cast<uint32_t>(t));
  }
  std::vector<Mesh> out;
  Piece piece(mesh);
  for (const auto& [key, triangles] : bins) {
    for (uint32_t t : triangles) piece.add(t);
    out.push_back(piece.take());
  }
  return out;
}

}  // namespace content
