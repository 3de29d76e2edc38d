/*
 * Builds the look of bikes and picture quads for the content generators. The bike generator checks
 * its arguments into a look, fetches meshes and materials for that look from shared stores, then
 * hangs them on named parts of the target object. Components already present are reused, so a
 * second run replaces the look rather than stacking another on top. The quad generator works the
 * same way with a mesh cached by size. Both caches last for the whole run of the program.
 */
#include "content/bike_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "content/generator.h"
#include "content/model/bike_model.h"
#include "content/model/model_kit.h"
#include "content/value_json.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace content {

using platform::Color;
using platform::GameObject;
using platform::SharedMesh;

namespace {

void makeMaterials() {
  auto& library = platform::MaterialLibrary::of(platform::engine());
  // Properties are set only when a material is first created, so one already in the library under
  // this name keeps its own settings.
  if (!library.find(kBikePartsMaterial)) library.getOrCreate(kBikePartsMaterial);
  if (!library.find(kBrakeLampMaterial)) {
    auto m = library.getOrCreate(kBrakeLampMaterial);
    m->color = {0.5f, 0.05f, 0.04f, 1};
    m->setColor("_EmissionColor", {1, 0.12f, 0.08f, 1});
    m->setFloat("_EmissionIntensity", 1.5f);
  }
}

// A lit material of one colour, shared by every bike part of that colour: "bike-paint-e8c31a".
std::string colourMaterial(const char* prefix, Color c) {
  // Clamps before scaling so that each channel fits two hex digits: 0.5 becomes 127.5, rounds to
  // 128 and prints as 80.
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  char name[48];
  std::snprintf(name, sizeof name, "%s-%02x%02x%02x", prefix, byte(c.r), byte(c.g), byte(c.b));
  auto& library = platform::MaterialLibrary::of(platform::engine());
  // The name carries the rounded colour, so two colours that round to the same bytes share one
  // material, with the colour of whichever came first. Alpha is not part of the name and is set to
  // 1.
  if (!library.find(name)) library.getOrCreate(name)->color = {c.r, c.g, c.b, 1};
  return name;
}

// Reads one optional or required colour. An absent optional argument yields the fallback, while a
// conversion error is reported against the argument's own name, so the message points at the bad
// entry.
Color colourArg(const GeneratorCall& call, const char* name, Color fallback, bool required) {
  if (!call.args.contains(name)) {
    if (required) call.fail("", std::string("\"") + name + "\" is the bike's colour");
    return fallback;
  }
  try {
    return jsonToValue(call.args[name], platform::FieldShape{platform::FieldKind::Color},
                       [](const std::string&) { return nullptr; })
        .as<Color>();
  } catch (const ConvertError& e) {
    call.fail(name, std::string("\"") + name + "\": " + e.message);
  }
  return fallback;
}

// The meshes are held as pointers to const because several bikes draw the same ones; changing one
// in place would change them all.
struct SharedBikeMeshes {
  SharedMesh paint, body, handlebar, wheel, brakeLight;
  std::array<SharedMesh, 7> rider;
};

// Bikes of the same look share their meshes; the look decides every vertex colour.
const SharedBikeMeshes& meshesFor(const BikeLook& look) {
  // References into a std::map stay valid when more looks are added, so callers may hold the
  // returned one while other bikes are built.
  static std::map<std::string, SharedBikeMeshes> cache;
  // The key spells out everything that tells looks apart here: style and the red, green and blue
  // of four colours. A new look option that affects the meshes must be added to it, or bikes that
  // differ in it would share the first one's meshes.
  std::string key = look.style == BikeStyle::sport ? "sport" : "naked";
  for (const Color& c : {look.body, look.accent, look.rim, look.suit})
    key += ":" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  BikeMeshes made = bikeMeshes(look);
  // Moves each mesh out of the local result, so no vertex data is copied into the cache.
  auto share = [](platform::Mesh& m) {
    return std::make_shared<const platform::Mesh>(std::move(m));
  };
  SharedBikeMeshes s{share(made.paint), share(made.body),       share(made.handlebar),
                     share(made.wheel), share(made.brakeLight), {}};
  for (size_t i = 0; i < made.rider.size(); ++i) s.rider[i] = share(made.rider[i]);
  return cache.emplace(key, std::move(s)).first->second;
}

// Gives an object one mesh and one material, adding the filter and renderer only where they are
// absent. The material list is replaced as a whole.
void dress(GameObject& o, SharedMesh mesh, const std::string& material) {
  auto* filter = o.getComponent<platform::MeshFilter>();
  if (!filter) filter = &o.addComponent<platform::MeshFilter>();
  filter->mesh = std::move(mesh);
  auto* renderer = o.getComponent<platform::MeshRenderer>();
  if (!renderer) renderer = &o.addComponent<platform::MeshRenderer>();
  renderer->setMaterialNames({material});
}

void bikeModel(const GeneratorCall& call) {
  // Catches misspelt arguments, which would otherwise leave a default colour in place unnoticed.
  // The key "$comment" is let through for notes in the content.
  for (const auto& [key, value] : call.args.items())
    if (key != "type" && key != "body" && key != "style" && key != "accent" && key != "rim" &&
        key != "suit" && key != "$comment")
      call.fail(key,
                "unknown key \"" + key + "\" (bike_model takes body, style, accent, rim, suit)");
  BikeLook look;
  look.body = colourArg(call, "body", look.body, true);
  look.accent = colourArg(call, "accent", look.accent, false);
  look.rim = colourArg(call, "rim", look.rim, false);
  look.suit = colourArg(call, "suit", look.suit, false);
  if (call.args.contains("style")) {
    const auto& s = call.args["style"];
    if (s == "sport")
      look.style = BikeStyle::sport;
    else if (s == "naked")
      look.style = BikeStyle::naked;
    else
      call.fail("style", "\"style\" is \"sport\" or \"naked\"");
  }
  GameObject& bike = call.target;
  // Paths are relative to the bike. A part that can't be found is reported as a content error,
  // since the prefab has to match the names used below.
  auto part = [&](const std::string& path) -> GameObject& {
    platform::Transform* t = bike.transform().find(path);
    if (!t) call.fail("", "bike_model needs the bike prefab's part \"" + path + "\"");
    return t->gameObject();
  };
  makeMaterials();
  const SharedBikeMeshes& m = meshesFor(look);
  // Paint and rims get a material per colour, which lets other code repaint them by swapping the
  // material; the remaining parts use fixed shared materials.
  const std::string paint = colourMaterial("bike-paint", look.body);
  const std::string rim = colourMaterial("bike-rim", look.rim);
  dress(part("MainBody"), m.paint, paint);
  dress(part("MainBody/Frame"), m.body, kBikePartsMaterial);
  dress(part("MainBody/Handlebar"), m.handlebar, kBikePartsMaterial);
  dress(part("AxleFront/wheelFront"), m.wheel, rim);
  dress(part("AxleBack/wheelBack"), m.wheel, rim);
  dress(part("MainBody/BrakeLight"), m.brakeLight, kBrakeLampMaterial);
  // A showroom bike has no rider; a bike with one has all its bones.
  if (bike.transform().find("MainBody/Rider"))
    for (size_t i = 0; i < kRiderBones.size(); ++i)
      dress(part(std::string("MainBody/Rider/") + kRiderBones[i]), m.rider[i], kBikePartsMaterial);
  // Reused when present, so running again on a copied bike does not add a second shadow.
  auto* shadow = bike.getComponent<platform::BlobShadow>();
  if (!shadow) shadow = &bike.addComponent<platform::BlobShadow>();
  shadow->size = {0.7f, 0, 2.0f};
  shadow->opacity = 0.5f;
}

void badgeQuad(const GeneratorCall& call) {
  float size = 0.9f;
  if (call.args.contains("size")) {
    if (!call.args["size"].is_number() || call.args["size"].get<float>() <= 0)
      call.fail("size", "\"size\" is a width in metres, above 0");
    size = call.args["size"].get<float>();
  }
  static std::map<float, SharedMesh> cache;
  // Indexing creates an empty entry for a new size, and the reference lets the code below fill it
  // in place.
  SharedMesh& mesh = cache[size];
  if (!mesh) {
    platform::Mesh q;
    const float h = size / 2;
    // Seen from behind the bike (looking along +z) the picture reads left to right.
    for (int side = 0; side < 2; ++side) {
      const float nz = side == 0 ? -1.0f : 1.0f;
      // Each side has its own four vertices because the normals differ. The second side starts at
      // 4, so its triangles are 4, 5, 6 and 4, 6, 7.
      const uint32_t base = static_cast<uint32_t>(q.vertices.size());
      const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
      const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
      for (int i = 0; i < 4; ++i) {
        q.vertices.push_back({xs[i], ys[i], 0});
        q.normals.push_back({0, 0, nz});
        // The back side flips u, so the picture is not mirrored from there either: the corner at
        // -h has u 0 on the first side and 1 on the second.
        q.uvs.push_back(side == 0 ? us[i] : 1 - us[i]);
        q.uvs.push_back(vs[i]);
      }
      // (-z face): corners go counter-clockwise seen from -z.
      if (side == 0)
        q.indices.insert(q.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      else
        q.indices.insert(q.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh = std::make_shared<const platform::Mesh>(std::move(q));
  }
  GameObject& o = call.target;
  auto* filter = o.getComponent<platform::MeshFilter>();
  if (!filter) filter = &o.addComponent<platform::MeshFilter>();
  filter->mesh = mesh;
}

}  // namespace

void registerBikeGenerators() {
  auto& r = GeneratorRegistry::instance();
  r.add("bike_model", bikeModel);
  r.add("badge_quad", badgeQuad);
}

}  // namespace content
