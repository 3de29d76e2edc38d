/*
 * Keeps the layer names and a matrix of colliding pairs, where bit b of row a answers for layers a
 * and b. Lookups with a bad index give an empty name, false or an empty mask.
 */
#include "platform/physics/physics_layers.h"

namespace platform {

namespace {
constexpr int kBuiltIn[] = {0, 1, 2, 4, 5};
bool valid(int layer) {
  return layer >= 0 && layer < PhysicsLayers::kCount;
}
bool builtIn(int layer) {
  for (int b : kBuiltIn)
    if (b == layer) return true;
  return false;
}
}  // namespace

PhysicsLayers::PhysicsLayers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  matrix_.fill(0xffffffffu);
}

int PhysicsLayers::layer(std::string_view name) const {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
  // such as slot 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& PhysicsLayers::name(int layer) const {
  static const std::string none;
  return valid(layer) ? names_[layer] : none;
}

bool PhysicsLayers::setName(int layer, std::string name) {
  // Duplicate names are not refused here; layer() then finds the lowest index.
  if (!valid(layer) || builtIn(layer)) return false;
  names_[layer] = std::move(name);
  return true;
}

uint32_t PhysicsLayers::mask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  // "Default" and "Water" are layers 0 and 4, giving 1 | 16 = 17.
  for (std::string_view n : names)
    if (int l = layer(n); l >= 0) m |= 1u << l;
  return m;
}

bool PhysicsLayers::collides(int a, int b) const {
  if (!valid(a) || !valid(b)) return false;
  return (matrix_[a] >> b) & 1u;
}

void PhysicsLayers::setCollides(int a, int b, bool collide) {
  if (!valid(a) || !valid(b)) return;
  // The matrix stays symmetric.
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

uint32_t PhysicsLayers::collisionMask(int layer) const {
  return valid(layer) ? matrix_[layer] : 0;
}

}  // namespace platform
