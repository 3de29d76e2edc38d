/*
 * Holds a renderer's material slots and works out its world box. Two lists run in parallel: slots_
 * has the materials, and owned_ tells whether each one is already this renderer's private copy.
 * The shared setters clear the ownership flags, and own() makes a copy the first time one is asked
 * for. Names from content files go through findMaterial and end in the same setter.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"

namespace platform {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
  t.property("materialNames", &MeshRenderer::materialNames, &MeshRenderer::setMaterialNames)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
}

SharedMaterial MeshRenderer::sharedMaterial() const {
  return slots_.empty() ? nullptr : slots_.front();
}

void MeshRenderer::setSharedMaterial(SharedMaterial m) {
  if (slots_.empty()) {
    slots_.push_back(std::move(m));
    owned_.push_back(false);
    return;
  }
  // Only slot 0 changes; further slots keep their materials and flags.
  slots_[0] = std::move(m);
  owned_[0] = false;
}

void MeshRenderer::setSharedMaterials(std::vector<SharedMaterial> ms) {
  slots_ = std::move(ms);
  owned_.assign(slots_.size(), false);
}

SharedMaterial MeshRenderer::own(size_t slot) {
  if (slot >= slots_.size() || !slots_[slot]) return nullptr;
  if (!owned_[slot]) {
    // The copy replaces the shared material in the slot, so sharedMaterial() returns the copy from
    // here on.
    slots_[slot] = std::make_shared<Material>(*slots_[slot]);
    owned_[slot] = true;
  }
  return slots_[slot];
}

SharedMaterial MeshRenderer::material() {
  return own(0);
}

std::vector<SharedMaterial> MeshRenderer::materials() {
  for (size_t i = 0; i < slots_.size(); ++i) own(i);
  return slots_;
}

std::vector<std::string> MeshRenderer::materialNames() const {
  std::vector<std::string> out;
  for (const auto& m : slots_) out.push_back(m ? m->name : std::string());
  return out;
}

void MeshRenderer::setMaterialNames(std::vector<std::string> names) {
  std::vector<SharedMaterial> ms;
  // An empty name stands for an empty slot and skips the lookup, so nothing is logged and later
  // names keep their slot numbers.
  for (const auto& n : names) ms.push_back(n.empty() ? nullptr : findMaterial(n));
  setSharedMaterials(std::move(ms));
}

Bounds MeshRenderer::bounds() const {
  const auto* filter = gameObject().getComponent<MeshFilter>();
  if (!filter || !filter->mesh || filter->mesh->vertices.empty())
    return {transform().position(), {}};
  // The eight corners of the local box, placed in the world, boxed again.
  Bounds local = filter->localBounds();
  Vec3 lo = local.min(), hi = local.max();
  Vec3 wlo{}, whi{};
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks low or high on one axis: i = 5 (binary 101) gives hi.x, lo.y, hi.z.
    Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    Vec3 w = transform().transformPoint(corner);
    if (i == 0) {
      // The first corner seeds both ends; growing from the zero vectors would pull the world
      // origin into the box.
      wlo = whi = w;
      continue;
    }
    wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
    whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
  }
  return Bounds::fromMinMax(wlo, whi);
}

}  // namespace platform
