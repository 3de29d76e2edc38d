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

int Skidmarks::AddSkidMark(platform::Vec3 pos, platform::Vec3 normal, float intensity,
                           int lastIndex) {
  intensity = std::min(intensity, 1.0f);
  if (intensity < 0) return -1;
  // The ring may have been resized from content after creation.
  const int size = std::max(maxMarks, 1);
  if (static_cast<int>(skidmarks.size()) != size) skidmarks.resize(static_cast<size_t>(size));
  markSection& cur = skidmarks[static_cast<size_t>(numMarks % size)];
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& last = skidmarks[static_cast<size_t>(lastIndex % size)];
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
    }
  }
  ++numMarks;
  updated = true;
  return numMarks - 1;
}

void Skidmarks::onLateFrame() {
  if (updated) rebuild();
}

void Skidmarks::rebuild() {
  updated = false;
  const int size = static_cast<int>(skidmarks.size());
  const int used = std::min(numMarks, size);
  auto live = [&](const markSection& m) {
    return m.lastIndex != -1 && m.lastIndex > numMarks - size;
  };
  int count = 0;
  for (int j = 0; j < used; ++j)
    if (live(skidmarks[static_cast<size_t>(j)])) ++count;

  auto mesh = std::make_shared<platform::Mesh>();
  const size_t n = static_cast<size_t>(count);
  mesh->vertices.reserve(4 * n);
  mesh->normals.reserve(4 * n);
  mesh->colors.reserve(4 * n);
  mesh->uvs.reserve(8 * n);
  mesh->indices.reserve(6 * n);
  uint32_t s = 0;
  for (int j = 0; j < used; ++j) {
    const markSection& cur = skidmarks[static_cast<size_t>(j)];
    if (!live(cur)) continue;
    const markSection& last = skidmarks[static_cast<size_t>(cur.lastIndex % size)];
    mesh->vertices.insert(mesh->vertices.end(), {last.posl, last.posr, cur.posl, cur.posr});
    mesh->normals.insert(mesh->normals.end(), {last.normal, last.normal, cur.normal, cur.normal});
    const platform::Color a{0, 0, 0, last.intensity}, b{0, 0, 0, cur.intensity};
    mesh->colors.insert(mesh->colors.end(), {a, a, b, b});
    mesh->uvs.insert(mesh->uvs.end(), {0, 0, 1, 0, 0, 1, 1, 1});
    const uint32_t v = 4 * s++;
    mesh->indices.insert(mesh->indices.end(), {v, v + 2, v + 1, v + 2, v + 3, v + 1});
  }
  segments_ = count;
  // A new mesh pointer tells the renderer to upload it again.
  if (auto* filter = gameObject().getComponent<platform::MeshFilter>()) filter->mesh = mesh;
}
