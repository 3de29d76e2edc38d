#include "bike/Skidmarks.h"

#include <algorithm>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"

void Skidmarks::reflect(platform::TypeBuilder<Skidmarks>& t) {
  t.field("maxMarks", &Skidmarks::maxMarks)
      .field("markWidth", &Skidmarks::markWidth)
      .field("groundOffset", &Skidmarks::groundOffset)
      .field("minDistance", &Skidmarks::minDistance)
      .field("indexShift", &Skidmarks::indexShift)
      .field("numMarks", &Skidmarks::numMarks)
      .field("updated", &Skidmarks::updated)
      .field("skidmake", &Skidmarks::skidmake);
}

void Skidmarks::onCreated() {
  skidmarks.assign(static_cast<size_t>(std::max(maxMarks, 1)), markSection{});
  auto* filter = gameObject().getComponent<platform::MeshFilter>();
  if (!filter) filter = &gameObject().addComponent<platform::MeshFilter>();
  if (!filter->mesh) filter->mesh = std::make_shared<const platform::Mesh>();
}

void Skidmarks::onStarted() {
  platform::Transform& t = transform();
  if (t.position() != platform::Vec3{}) t.setPosition({});
}

void Skidmarks::touch(int slot) {
  if (touched_.size() != skidmarks.size()) touched_.assign(skidmarks.size(), 0);
  touched_[static_cast<size_t>(slot)] = 1;
}

int Skidmarks::AddSkidMark(platform::Vec3 pos, platform::Vec3 normal, float intensity,
                           int lastIndex) {
  intensity = std::min(intensity, 1.0f);
  if (intensity < 0) return -1;
  // No mark has a negative index: anything below 0 starts a trail, as −1 does.
  lastIndex = std::max(lastIndex, -1);
  // The ring may have been resized from content after creation.
  const int size = std::max(maxMarks, 1);
  if (static_cast<int>(skidmarks.size()) != size) skidmarks.resize(static_cast<size_t>(size));
  // A count below zero (from content) would index before the ring: it starts empty instead.
  if (numMarks < 0) numMarks = 0;
  const int slot = numMarks % size;
  markSection& cur = skidmarks[static_cast<size_t>(slot)];
  touch(slot);
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    const int lastSlot = lastIndex % size;
    markSection& last = skidmarks[static_cast<size_t>(lastSlot)];
    const platform::Vec3 x = platform::cross(cur.pos - last.pos, normal).normalized();
    cur.posl = cur.pos + x * markWidth * 0.5f;
    cur.posr = cur.pos - x * markWidth * 0.5f;
    cur.tangentDir = x;
    cur.tangentW = 1;
    if (last.lastIndex == -1) {
      // The first strip starts as a zero-length quad at the current point.
      last.tangentDir = x;
      last.tangentW = 1;
      last.posl = cur.pos + x * markWidth * 0.5f;
      last.posr = cur.pos - x * markWidth * 0.5f;
      touch(lastSlot);
    }
  }
  ++numMarks;
  updated = true;
  return numMarks - 1;
}

void Skidmarks::onLateFrame() {
  if (updated) rebuild();
}

// Drawn while the mark it continues is still in the ring.
bool Skidmarks::live(int slot) const {
  const int size = static_cast<int>(skidmarks.size());
  const markSection& m = skidmarks[static_cast<size_t>(slot)];
  return slot < std::min(numMarks, size) && m.lastIndex != -1 && m.lastIndex > numMarks - size;
}

namespace {
constexpr float kSegmentUvs[] = {0, 0, 1, 0, 0, 1, 1, 1};

void appendIndices(std::vector<uint32_t>& indices, uint32_t segment) {
  const uint32_t v = 4 * segment;
  indices.insert(indices.end(), {v, v + 2, v + 1, v + 2, v + 3, v + 1});
}
}  // namespace

platform::Mesh Skidmarks::wholeMesh() const {
  const int size = static_cast<int>(skidmarks.size());
  platform::Mesh mesh;
  uint32_t s = 0;
  for (int j = 0; j < size; ++j) {
    if (!live(j)) continue;
    const markSection& cur = skidmarks[static_cast<size_t>(j)];
    const markSection& last = skidmarks[static_cast<size_t>(cur.lastIndex % size)];
    mesh.vertices.insert(mesh.vertices.end(), {last.posl, last.posr, cur.posl, cur.posr});
    mesh.normals.insert(mesh.normals.end(), {last.normal, last.normal, cur.normal, cur.normal});
    const platform::Color a{0, 0, 0, last.intensity}, b{0, 0, 0, cur.intensity};
    mesh.colors.insert(mesh.colors.end(), {a, a, b, b});
    mesh.uvs.insert(mesh.uvs.end(), std::begin(kSegmentUvs), std::end(kSegmentUvs));
    appendIndices(mesh.indices, s++);
  }
  return mesh;
}

// Segment `at` of the mesh from the marks of `slot` and the one it continues.
void Skidmarks::writeSegment(size_t at, int slot) {
  platform::Mesh& m = *mesh_;
  const int size = static_cast<int>(skidmarks.size());
  const markSection& cur = skidmarks[static_cast<size_t>(slot)];
  const markSection& last = skidmarks[static_cast<size_t>(cur.lastIndex % size)];
  const platform::Vec3 v[] = {last.posl, last.posr, cur.posl, cur.posr};
  const platform::Vec3 n[] = {last.normal, last.normal, cur.normal, cur.normal};
  const platform::Color a{0, 0, 0, last.intensity}, b{0, 0, 0, cur.intensity};
  const platform::Color c[] = {a, a, b, b};
  std::copy(std::begin(v), std::end(v), m.vertices.begin() + static_cast<std::ptrdiff_t>(4 * at));
  std::copy(std::begin(n), std::end(n), m.normals.begin() + static_cast<std::ptrdiff_t>(4 * at));
  std::copy(std::begin(c), std::end(c), m.colors.begin() + static_cast<std::ptrdiff_t>(4 * at));
}

// Every segment has the same texture coordinates and the same index pattern by position, so
// those lists only grow or shrink at their ends.
void Skidmarks::insertSegment(size_t at, int slot) {
  platform::Mesh& m = *mesh_;
  const auto pos = static_cast<std::ptrdiff_t>(4 * at);
  m.vertices.insert(m.vertices.begin() + pos, 4, platform::Vec3{});
  m.normals.insert(m.normals.begin() + pos, 4, platform::Vec3{});
  m.colors.insert(m.colors.begin() + pos, 4, platform::Color{});
  m.uvs.insert(m.uvs.end(), std::begin(kSegmentUvs), std::end(kSegmentUvs));
  appendIndices(m.indices, static_cast<uint32_t>(m.indices.size() / 6));
  writeSegment(at, slot);
}

void Skidmarks::eraseSegment(size_t at) {
  platform::Mesh& m = *mesh_;
  const auto pos = static_cast<std::ptrdiff_t>(4 * at);
  m.vertices.erase(m.vertices.begin() + pos, m.vertices.begin() + pos + 4);
  m.normals.erase(m.normals.begin() + pos, m.normals.begin() + pos + 4);
  m.colors.erase(m.colors.begin() + pos, m.colors.begin() + pos + 4);
  m.uvs.resize(m.uvs.size() - std::size(kSegmentUvs));
  m.indices.resize(m.indices.size() - 6);
}

void Skidmarks::rebuild() {
  updated = false;
  const size_t size = skidmarks.size();
  auto* filter = gameObject().getComponent<platform::MeshFilter>();
  // The mesh given out last is never changed: its storage moves on when nothing else holds it.
  auto next = std::make_shared<platform::Mesh>();
  if (mesh_) {
    const long others = mesh_.use_count() - 1 - (filter && filter->mesh == mesh_ ? 1 : 0);
    if (others == 0)
      *next = std::move(*mesh_);
    else
      *next = *mesh_;
  }
  mesh_ = std::move(next);
  if (inMesh_.size() != size) {
    // A new ring: every live segment goes in afresh.
    inMesh_.assign(size, 0);
    *mesh_ = platform::Mesh{};
  }
  if (touched_.size() != size) touched_.assign(size, 0);
  // One pass in slot order: `at` counts the segments before this slot's in the mesh.
  size_t at = 0;
  for (size_t j = 0; j < size; ++j) {
    const int slot = static_cast<int>(j);
    const bool now = live(slot);
    if (!now && !inMesh_[j]) continue;
    if (!now) {
      eraseSegment(at);
      inMesh_[j] = 0;
      continue;
    }
    if (!inMesh_[j]) {
      insertSegment(at, slot);
      inMesh_[j] = 1;
    } else if (touched_[j] || touched_[static_cast<size_t>(skidmarks[j].lastIndex) % size]) {
      // Its own mark or the one it continues was written.
      writeSegment(at, slot);
    }
    ++at;
  }
  std::fill(touched_.begin(), touched_.end(), 0);
  segments_ = static_cast<int>(at);
  // A new mesh pointer tells the renderer to upload it again.
  if (filter) filter->mesh = mesh_;
}
