/*
 * Makes the pieces from which generated track objects are put together. materialFor turns a part
 * and a style into a material name and sees that the engine's MaterialLibrary holds that material.
 * meshObject and drawnObject take such a name and hang a mesh on a new child object, which place
 * can then pose, and boxMesh supplies plain box geometry. Materials travel between these functions
 * as names only, and the library is the one state they share.
 */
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

namespace {

// The fields after the colour may be left out in the table: the defaults mean no picture and no
// glow. The emission colour counts only when glow is above 0.
struct Look {
  platform::Color color;
  const char* texture = "";  // a picture of world_pictures
  float glow = 0;            // emission intensity
  platform::Color emission = {1, 1, 1, 1};
};

}  // namespace

// The name is the part plus a style suffix, so "road" with TrackStyle::coast gives "road-coast"; a
// style other than coast gets "-forest". A name that has no entry in the table still gets a
// material, with the library's own defaults.
std::string materialFor(const char* part, TrackStyle style) {
  // Most parts carry their colours in their vertex colours; the material adds a picture or a
  // glow, or tints a prop.
  static const std::map<std::string, Look> looks = {
      {"road-coast", {{1, 1, 1, 1}, "road-surface"}},
      {"road-forest", {{0.9f, 0.9f, 0.92f, 1}, "road-surface"}},
      {"barrier-coast", {{1, 1, 1, 1}, "barrier-coast"}},
      {"barrier-forest", {{1, 1, 1, 1}, "barrier-forest"}},
      {"ground-coast", {{1, 1, 1, 1}, ""}},
      {"ground-forest", {{1, 1, 1, 1}, ""}},
      {"scenery-coast", {{1, 1, 1, 1}}},
      {"scenery-forest", {{1, 1, 1, 1}}},
      {"backdrop-coast", {{1, 1, 1, 1}, "sea-waves"}},
      {"backdrop-forest", {{1, 1, 1, 1}}},
      {"startlamp-coast", {{0.6f, 0.05f, 0.04f, 1}, "", 1.5f, {1, 0.1f, 0.06f, 1}}},
      {"startlamp-forest", {{0.6f, 0.05f, 0.04f, 1}, "", 1.5f, {1, 0.1f, 0.06f, 1}}},
      {"ramp-coast", {{0.9f, 0.6f, 0.1f, 1}}},
      {"ramp-forest", {{0.9f, 0.6f, 0.1f, 1}}},
      {"finish-coast", {{1, 1, 1, 1}, "finish-banner"}},
      {"finish-forest", {{1, 1, 1, 1}, "finish-banner"}},
      {"checkpoint-coast", {{1, 1, 1, 1}}},
      {"checkpoint-forest", {{1, 1, 1, 1}}},
      {"boost-coast", {{1, 1, 1, 1}, "", 0.6f, {1, 0.4f, 0.05f, 1}}},
      {"boost-forest", {{1, 1, 1, 1}, "", 0.6f, {1, 0.4f, 0.05f, 1}}},
      {"coin-coast", {{1, 1, 1, 1}, "", 0.3f, {1, 0.8f, 0.1f, 1}}},
      {"coin-forest", {{1, 1, 1, 1}, "", 0.3f, {1, 0.8f, 0.1f, 1}}},
      {"cash-coast", {{1, 1, 1, 1}}},
      {"cash-forest", {{1, 1, 1, 1}}},
      {"fuel-coast", {{1, 1, 1, 1}}},
      {"fuel-forest", {{1, 1, 1, 1}}},
      {"gate-coast", {{0.95f, 0.95f, 0.95f, 1}}},
      {"gate-forest", {{0.95f, 0.95f, 0.95f, 1}}},
      {"bikes-coast", {{1, 1, 1, 1}, "", 0.3f, {0.6f, 0.2f, 0.9f, 1}}},
      {"bikes-forest", {{1, 1, 1, 1}, "", 0.3f, {0.6f, 0.2f, 0.9f, 1}}}};
  std::string name = std::string(part) + (style == TrackStyle::coast ? "-coast" : "-forest");
  auto& library = platform::MaterialLibrary::of(platform::engine());
  // A material already registered under this name is returned as it stands, so the table is
  // applied once per name and later changes to the material survive further calls.
  if (!library.find(name)) {
    auto m = library.getOrCreate(name);
    auto it = looks.find(name);
    if (it != looks.end()) {
      m->color = it->second.color;
      m->mainTexture = it->second.texture;
      if (it->second.glow > 0) {
        m->setColor("_EmissionColor", it->second.emission);
        m->setFloat("_EmissionIntensity", it->second.glow);
      }
    }
  }
  return name;
}

// A null tag leaves the new object's tag alone. A solid object collides with exactly the triangles
// it is given, whether or not it is drawn.
GameObject& meshObject(platform::World& world, GameObject& parent, const std::string& name,
                       const platform::Mesh& mesh, const std::string& material, const char* tag,
                       bool solid) {
  GameObject& o = world.createObject(name, &parent);
  if (tag) o.setTag(tag);
  // Each call copies the mesh, so the caller may change or drop its own afterwards. Use
  // drawnObject where several objects should share one mesh.
  auto shared = std::make_shared<platform::Mesh>(mesh);
  o.addComponent<platform::MeshFilter>().mesh = shared;
  if (!material.empty()) o.addComponent<platform::MeshRenderer>().setMaterialNames({material});
  if (solid) o.addComponent<platform::MeshCollider>().setMesh(mesh.vertices, mesh.indices);
  return o;
}

GameObject& drawnObject(platform::World& world, GameObject& parent, const std::string& name,
                        platform::SharedMesh mesh, const std::string& material) {
  GameObject& o = world.createObject(name, &parent);
  o.addComponent<platform::MeshFilter>().mesh = std::move(mesh);
  o.addComponent<platform::MeshRenderer>().setMaterialNames({material});
  return o;
}

void place(GameObject& o, Vec3 position, platform::Quat rotation) {
  o.transform().setPositionAndRotation(position, rotation);
}

// Corners are laid out on a cube reaching from -1 to 1 and then scaled by half the size: for size
// {2, 4, 6} the corner (1, 1, -1) becomes (1, 2, -3). Each face has four corners of its own, 24 in
// all, so that its normal stays flat.
platform::Mesh boxMesh(Vec3 size) {
  platform::Mesh m;
  Vec3 h = size * 0.5f;
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& f : n) {
    // The first edge direction must not be parallel to the normal, or the cross product below
    // would be zero; the top and bottom faces therefore use x instead of y.
    Vec3 u = std::fabs(f.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = platform::cross(f, u);
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    // The corners run round the face from u towards v. As u cross v gives the normal back, the
    // triangles wind the same way about the normal on all six faces.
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
