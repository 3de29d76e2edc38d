#include "content/scene_parts.h"

#include <cmath>
#include <map>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace content {

using platform::GameObject;
using platform::Vec3;

std::string materialFor(const char* part, TrackStyle style) {
  static const std::map<std::string, platform::Color> colours = {
      {"road-coast", {0.32f, 0.32f, 0.34f, 1}},
      {"road-forest", {0.27f, 0.27f, 0.28f, 1}},
      {"barrier-coast", {0.85f, 0.85f, 0.82f, 1}},
      {"barrier-forest", {0.75f, 0.2f, 0.15f, 1}},
      {"ground-coast", {0.76f, 0.70f, 0.50f, 1}},
      {"ground-forest", {0.22f, 0.42f, 0.18f, 1}},
      {"ramp-coast", {0.9f, 0.6f, 0.1f, 1}},
      {"ramp-forest", {0.9f, 0.6f, 0.1f, 1}},
      {"finish-coast", {1, 1, 1, 1}},
      {"finish-forest", {1, 1, 1, 1}},
      {"checkpoint-coast", {0.1f, 0.8f, 1, 1}},
      {"checkpoint-forest", {0.1f, 0.8f, 1, 1}},
      {"boost-coast", {1, 0.35f, 0.05f, 1}},
      {"boost-forest", {1, 0.35f, 0.05f, 1}},
      {"coin-coast", {1, 0.85f, 0.1f, 1}},
      {"coin-forest", {1, 0.85f, 0.1f, 1}},
      {"cash-coast", {0.2f, 0.8f, 0.3f, 1}},
      {"cash-forest", {0.2f, 0.8f, 0.3f, 1}},
      {"fuel-coast", {0.85f, 0.1f, 0.1f, 1}},
      {"fuel-forest", {0.85f, 0.1f, 0.1f, 1}},
      {"gate-coast", {0.95f, 0.95f, 0.95f, 1}},
      {"gate-forest", {0.95f, 0.95f, 0.95f, 1}},
      {"bikes-coast", {0.6f, 0.2f, 0.9f, 1}},
      {"bikes-forest", {0.6f, 0.2f, 0.9f, 1}}};
  std::string name = std::string(part) + (style == TrackStyle::coast ? "-coast" : "-forest");
  auto& library = platform::MaterialLibrary::of(platform::engine());
  if (!library.find(name)) {
    auto m = library.getOrCreate(name);
    auto it = colours.find(name);
    if (it != colours.end()) m->color = it->second;
  }
  return name;
}

GameObject& meshObject(platform::World& world, GameObject& parent, const std::string& name,
                       const platform::Mesh& mesh, const std::string& material, const char* tag,
                       bool solid) {
  GameObject& o = world.createObject(name, &parent);
  if (tag) o.setTag(tag);
  auto shared = std::make_shared<platform::Mesh>(mesh);
  o.addComponent<platform::MeshFilter>().mesh = shared;
  o.addComponent<platform::MeshRenderer>().setMaterialNames({material});
  if (solid) o.addComponent<platform::MeshCollider>().setMesh(mesh.vertices, mesh.indices);
  return o;
}

void place(GameObject& o, Vec3 position, platform::Quat rotation) {
  o.transform().setPositionAndRotation(position, rotation);
}

platform::Mesh boxMesh(Vec3 size) {
  platform::Mesh m;
  Vec3 h = size * 0.5f;
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& f : n) {
    Vec3 u = std::fabs(f.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = platform::cross(f, u);
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      Vec3 p = f + u * static_cast<float>(a) + v * static_cast<float>(b);
      m.vertices.push_back({p.x * h.x, p.y * h.y, p.z * h.z});
      m.normals.push_back(f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  }
  return m;
}

}  // namespace content
