/*
 * Keeps named properties in four maps, one per kind, and holds each name in at most one of them:
 * the setters remove it from the other three before adding it. Getters look only in their own map,
 * so a name held as another kind reads as missing.
 */
#include "platform/render/material.h"

#include <algorithm>

namespace platform {

namespace {
// The maps compare with std::less<>, so a string_view is looked up without building a string.
template <class M, class V>
V lookup(const M& map, std::string_view key, V fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
template <class M>
void drop(M& map, std::string_view key) {
  if (auto it = map.find(key); it != map.end()) map.erase(it);
}
}  // namespace

// Setting "_Cutoff" as a float after it was a colour removes the colour, so getColor() returns its
// fallback from then on. Repeated sets take the short path and allocate no key.
void Material::setFloat(std::string_view p, float v) {
  // Already of this kind: no other kind holds the name.
  if (auto it = floats_.find(p); it != floats_.end()) {
    it->second = v;
    return;
  }
  drop(colors_, p);
  drop(vectors_, p);
  drop(textures_, p);
  floats_.insert_or_assign(std::string(p), v);
}

void Material::setColor(std::string_view p, Color v) {
  // Already of this kind: no other kind holds the name.
  if (auto it = colors_.find(p); it != colors_.end()) {
    it->second = v;
    return;
  }
  drop(floats_, p);
  drop(vectors_, p);
  drop(textures_, p);
  colors_.insert_or_assign(std::string(p), v);
}

void Material::setVector(std::string_view p, Vec3 v) {
  // Already of this kind: no other kind holds the name.
  if (auto it = vectors_.find(p); it != vectors_.end()) {
    it->second = v;
    return;
  }
  drop(floats_, p);
  drop(colors_, p);
  drop(textures_, p);
  vectors_.insert_or_assign(std::string(p), v);
}

void Material::setTexture(std::string_view p, std::string picture) {
  drop(floats_, p);
  drop(colors_, p);
  drop(vectors_, p);
  auto it = textures_.find(p);
  if (it == textures_.end()) it = textures_.emplace(std::string(p), Texture{}).first;
  // Only the picture changes; an offset set earlier stays, so the two texture setters can be
  // called in either order.
  it->second.picture = std::move(picture);
}

void Material::setTextureOffset(std::string_view p, float x, float y) {
  drop(floats_, p);
  drop(colors_, p);
  drop(vectors_, p);
  auto it = textures_.find(p);
  if (it == textures_.end()) it = textures_.emplace(std::string(p), Texture{}).first;
  it->second.offset = {x, y, 0};
}

// An empty result can mean no such property or one that has only an offset; hasProperty() tells
// them apart.
std::string Material::getTexture(std::string_view p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? std::string() : it->second.picture;
}

Vec3 Material::getTextureOffset(std::string_view p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vec3{} : it->second.offset;
}

float Material::getFloat(std::string_view p, float fallback) const {
  return lookup(floats_, p, fallback);
}
Color Material::getColor(std::string_view p, Color fallback) const {
  return lookup(colors_, p, fallback);
}
Vec3 Material::getVector(std::string_view p, Vec3 fallback) const {
  return lookup(vectors_, p, fallback);
}

// A texture property made by setting just its offset counts as present.
bool Material::hasProperty(std::string_view p) const {
  return floats_.contains(p) || colors_.contains(p) || vectors_.contains(p) ||
         textures_.contains(p);
}

std::vector<std::string> Material::propertyNames() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : floats_) out.push_back(k);
  for (const auto& [k, v] : colors_) out.push_back(k);
  for (const auto& [k, v] : vectors_) out.push_back(k);
  for (const auto& [k, v] : textures_) out.push_back(k);
  // Each map is sorted by itself, but the four joined are not. No name appears twice, since one
  // name lives in one map.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace platform
