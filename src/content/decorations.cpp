#include "content/decorations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "bike/Blimp.h"
#include "bike/CutoffModifier.h"
#include "bike/Dissolver.h"
#include "bike/EdgePlaneControl.h"
#include "bike/GatelingGun.h"
#include "bike/LightDotMover.h"
#include "bike/ProgressbarExample.h"
#include "bike/Rotation.h"
#include "content/scene_parts.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture_library.h"

namespace content {

using platform::GameObject;
using platform::Vec3;

namespace {

platform::SharedMaterial material(const char* name, platform::Color color, const char* shader) {
  auto& library = platform::MaterialLibrary::of(platform::engine());
  if (auto m = library.find(name)) return m;
  auto m = library.getOrCreate(name);
  m->color = color;
  m->shader = shader;
  return m;
}

platform::TextureLibrary& pictures() {
  return platform::TextureLibrary::of(platform::engine());
}

// A white picture whose alpha at (x, y) is `alpha(x, y)`, made when it is first drawn.
std::string alphaPicture(const char* name, int width, int height,
                         std::function<uint8_t(int, int)> alpha) {
  pictures().addMaker(name, [width, height, alpha = std::move(alpha)] {
    platform::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        p.pixels[static_cast<size_t>((y * width + x) * 4 + 3)] = alpha(x, y);
    return p;
  });
  return name;
}

// Soft noise in the alpha channel, for dissolves: blobs of about `cell` pixels, alpha within
// 1..254 so that a threshold just above 0 keeps every texel and 1 keeps none.
std::string noisePicture(const char* name, int width, int height, int cell) {
  const int gw = width / cell + 2, gh = height / cell + 2;
  std::vector<float> grid(static_cast<size_t>(gw * gh));
  uint32_t state = 0x9e3779b9u;
  for (float& g : grid) {
    state = state * 1664525u + 1013904223u;
    g = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  return alphaPicture(name, width, height, [grid = std::move(grid), gw, cell](int x, int y) {
    auto at = [&](int gx, int gy) { return grid[static_cast<size_t>(gy * gw + gx)]; };
    const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    // Smoothstep between the grid's values.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    const float tx = smooth(fx - ix), ty = smooth(fy - iy);
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    const float v = top + (bottom - top) * ty;
    return static_cast<uint8_t>(1 + std::clamp(v, 0.0f, 1.0f) * 253);
  });
}

constexpr int kPatternCell = 8;

// Round soft dots on a clear ground, `across` by `down` of them, for a light-dot sign.
std::string dotsPicture(const char* name, int across, int down) {
  return alphaPicture(name, across * kPatternCell, down * kPatternCell, [](int x, int y) {
    const float dx = static_cast<float>(x % kPatternCell) - 3.5f,
                dy = static_cast<float>(y % kPatternCell) - 3.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    return static_cast<uint8_t>(255 * std::clamp(3.2f - r, 0.0f, 1.0f));
  });
}

// A lattice of bars (alpha 255) and holes (alpha 0) for an alpha-tested fence.
std::string latticePicture(const char* name, int across, int down) {
  const int height = down * kPatternCell;
  return alphaPicture(name, across * kPatternCell, height, [height](int x, int y) {
    // Diagonal bars both ways, three pixels of eight: more bar than hole, so that the
    // averaged mipmaps of a distant fence stay above the cut-off rather than vanish.
    const bool bar = (x + y) % kPatternCell < 3 || (x - y + height) % kPatternCell < 3;
    return static_cast<uint8_t>(bar ? 255 : 0);
  });
}

// A box whose every face carries uvs 0..1, u running to the right and v down as the face is
// seen from outside (with y up; z up on the top and bottom faces): the fills, dissolves and
// alpha maps of the animated panels run across it.
platform::Mesh uvBox(Vec3 size) {
  platform::Mesh m = boxMesh(size);
  m.uvs.reserve(m.vertices.size() * 2);
  auto extent = [&](Vec3 axis) {
    return std::fabs(axis.x) * size.x + std::fabs(axis.y) * size.y + std::fabs(axis.z) * size.z;
  };
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3 n = m.normals[i], p = m.vertices[i];
    const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 right = platform::cross(up, -n);
    m.uvs.push_back(platform::dot(p, right) / extent(right) + 0.5f);
    m.uvs.push_back(0.5f - platform::dot(p, up) / extent(up));
  }
  return m;
}

GameObject& box(platform::World& w, GameObject& parent, const char* name, Vec3 size, Vec3 at,
                const platform::SharedMaterial& m, bool uvs = false) {
  GameObject& o =
      meshObject(w, parent, name, uvs ? uvBox(size) : boxMesh(size), m->name, nullptr, false);
  o.transform().setLocalPosition(at);
  return o;
}

void blimp(platform::World& w, GameObject& o, float side) {
  const auto hull = material("deco-blimp", {0.85f, 0.85f, 0.9f, 1}, "lit");
  const auto dark = material("deco-dark", {0.15f, 0.15f, 0.18f, 1}, "lit");
  const auto blur = material("deco-prop-blur", {0.2f, 0.2f, 0.2f, 0.35f}, "transparent");
  // High over the land beside the track, drifting slowly along it.
  GameObject& ship = w.createObject("Ship", &o);
  ship.transform().setLocalPosition({side * 70, 45, 0});
  box(w, ship, "Hull", {7, 7, 24}, {0, 0, 0}, hull);
  box(w, ship, "Gondola", {2, 1.5f, 5}, {0, -4.2f, 1}, dark);
  box(w, ship, "Fin", {0.4f, 5, 4}, {0, 3, -11}, dark);
  auto& b = ship.addComponent<Blimp>();
  int n = 0;
  for (float x : {-4.2f, 4.2f}) {
    GameObject& mount =
        box(w, ship, n ? "Engine2" : "Engine1", {0.8f, 0.8f, 1.6f}, {x, -2, -2}, dark);
    GameObject& still = box(w, mount, "Prop", {0.1f, 2.4f, 0.3f}, {0, 0, -1}, dark);
    GameObject& blurred = box(w, mount, "PropBlured", {0.05f, 2.4f, 2.4f}, {0, 0, -1}, blur);
    (n ? b.prop2 : b.prop1) = still;
    (n ? b.prop2Blured : b.prop1Blured) = blurred;
    ++n;
  }
  b.engenOn = true;
  auto& drift = o.addComponent<EdgePlaneControl>();
  drift.plane = ship;
  drift.speed = 3;
}

void plane(platform::World& w, GameObject& o, float side) {
  const auto body = material("deco-plane", {0.95f, 0.95f, 0.95f, 1}, "lit");
  const auto trim = material("deco-plane-trim", {0.8f, 0.15f, 0.1f, 1}, "lit");
  // Far off to the side, crossing the sky over the track.
  GameObject& p = w.createObject("Plane", &o);
  p.transform().setLocalPosition({side * 600, 120, 0});
  p.transform().setLocalRotation(platform::Quat::euler(0, side > 0 ? -90.0f : 90.0f, 0));
  box(w, p, "Fuselage", {1.6f, 1.6f, 12}, {0, 0, 0}, body);
  box(w, p, "Wings", {14, 0.25f, 2}, {0, 0, 1}, body);
  box(w, p, "Tail", {0.25f, 2.5f, 1.5f}, {0, 1.2f, -5.5f}, trim);
  box(w, p, "Stabiliser", {4.5f, 0.2f, 1.2f}, {0, 0.3f, -5.5f}, trim);
  auto& fly = o.addComponent<EdgePlaneControl>();
  fly.plane = p;
  fly.speed = 40;
}

void spinner(platform::World& w, GameObject& o, float side, float road) {
  const auto post = material("deco-post", {0.5f, 0.5f, 0.52f, 1}, "lit");
  const auto face = material("deco-sign", {1, 0.75f, 0.1f, 1}, "lit");
  GameObject& s = w.createObject("Spinner", &o);
  s.transform().setLocalPosition({side * (road / 2 + 4), 0, 0});
  box(w, s, "Post", {0.3f, 4, 0.3f}, {0, 2, 0}, post);
  // A sign facing the riders, turning like a wheel about its own z axis.
  GameObject& board = box(w, s, "Board", {2.4f, 0.6f, 0.1f}, {0, 4.2f, 0}, face);
  board.addComponent<Rotation>();
}

void gate(platform::World& w, GameObject& o, float road) {
  const auto post = material("deco-post", {0.5f, 0.5f, 0.52f, 1}, "lit");
  const auto banner = material("deco-gate", {0.2f, 0.9f, 1, 1}, "lit");
  banner->mainTexture = noisePicture("deco-dissolve-noise", 128, 16, 4);
  const float span = road + 3;
  box(w, o, "PostLeft", {0.4f, 5.5f, 0.4f}, {-span / 2, 2.75f, 0}, post);
  box(w, o, "PostRight", {0.4f, 5.5f, 0.4f}, {span / 2, 2.75f, 0}, post);
  GameObject& b = box(w, o, "Banner", {span, 1.2f, 0.15f}, {0, 5.2f, 0}, banner, true);
  b.addComponent<Dissolver>();
}

void board(platform::World& w, GameObject& o, float side, float road) {
  const auto post = material("deco-post", {0.5f, 0.5f, 0.52f, 1}, "lit");
  const auto bar = material("deco-progress", {0.2f, 1, 0.3f, 1}, "lit");
  GameObject& s = w.createObject("Board", &o);
  s.transform().setLocalPosition({side * (road / 2 + 5), 0, 0});
  box(w, s, "Post", {0.3f, 3, 0.3f}, {0, 1.5f, 0}, post);
  // The bar fills from the left over a dark board that shows the part still to fill and lets
  // the light dots above it stand out.
  box(w, s, "PanelBack", {4.2f, 1.6f, 0.1f}, {0, 3.65f, 0.06f},
      material("deco-panel-back", {0.08f, 0.09f, 0.1f, 1}, "lit"));
  GameObject& panel = box(w, s, "Panel", {4, 1, 0.15f}, {0, 3.4f, 0}, bar, true);
  panel.addComponent<ProgressbarExample>().progressPercent = 65;
  GameObject& dots = box(w, s, "Dots", {4, 0.4f, 0.16f}, {0, 4.2f, 0},
                         material("deco-dots", {1, 0.3f, 0.8f, 1}, "additive"), true);
  if (auto m = dots.getComponent<platform::MeshRenderer>()->material())
    m->setTexture("_AlphaMap", dotsPicture("deco-light-dots", 20, 2));
  dots.addComponent<LightDotMover>();
  GameObject& fence = box(w, s, "Lattice", {4, 0.8f, 0.05f}, {0, 2.5f, 0},
                          material("deco-lattice", {0.9f, 0.9f, 0.9f, 1}, "lit"), true);
  fence.getComponent<platform::MeshRenderer>()->material()->mainTexture =
      latticePicture("deco-lattice", 20, 4);
  fence.addComponent<CutoffModifier>().cutoff = 0.5f;
}

void gun(platform::World& w, GameObject& o, float side, float road) {
  const auto dark = material("deco-dark", {0.15f, 0.15f, 0.18f, 1}, "lit");
  const auto glow = material("deco-flash", {1, 0.8f, 0.3f, 1}, "additive");
  GameObject& g = w.createObject("Gun", &o);
  g.transform().setLocalPosition({side * (road / 2 + 6), 0, 0});
  box(w, g, "Base", {1.2f, 1.5f, 1.2f}, {0, 0.75f, 0}, dark);
  GameObject& turret = w.createObject("Turret", &g);
  turret.transform().setLocalPosition({0, 1.8f, 0});
  // Aimed up over the road.
  turret.transform().setLocalRotation(platform::Quat::euler(-25, side > 0 ? -60.0f : 60.0f, 0));
  GameObject& barrel = box(w, turret, "Barrel", {0.5f, 0.5f, 2.2f}, {0, 0, 1}, dark);
  GameObject& flash = box(w, turret, "Flash", {0.9f, 0.9f, 0.2f}, {0, 0, 2.3f}, glow);
  flash.setActive(false);
  auto& gunner = g.addComponent<GatelingGun>();
  gunner.barrel = barrel;
  gunner.flash = flash;
  gunner.spinSpeed = 720;
  gunner.fireSpeed = 0.08f;
  gunner.gunFiring = true;
}

}  // namespace

bool isDecoration(const std::string& kind) {
  return kind == "blimp" || kind == "plane" || kind == "spinner" || kind == "gate" ||
         kind == "board" || kind == "gun";
}

void buildDecoration(platform::World& w, GameObject& o, const std::string& kind, float side,
                     float road) {
  if (kind == "blimp")
    blimp(w, o, side);
  else if (kind == "plane")
    plane(w, o, side);
  else if (kind == "spinner")
    spinner(w, o, side, road);
  else if (kind == "gate")
    gate(w, o, road);
  else if (kind == "board")
    board(w, o, side, road);
  else if (kind == "gun")
    gun(w, o, side, road);
}

}  // namespace content
