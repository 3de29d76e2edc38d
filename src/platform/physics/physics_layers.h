#pragma once
// The 32 named layers objects sit on, and which pairs of layers collide. Queries take masks with
// one bit per layer.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  PhysicsLayers();

  // -1 when no layer has that name.
  int layer(std::string_view name) const;
  const std::string& name(int layer) const;
  // Names a free slot (or renames one); false for a built-in layer or an index out of range.
  bool setName(int layer, std::string name);

  // Bits of the named layers; unknown names are skipped.
  uint32_t mask(std::initializer_list<std::string_view> names) const;
  template <class... N>
  uint32_t layerMask(N... names) const {
    return mask({std::string_view(names)...});
  }

  bool collides(int a, int b) const;
  void setCollides(int a, int b, bool collide);
  // The layers that `layer` collides with, one bit each.
  uint32_t collisionMask(int layer) const;

 private:
  std::array<std::string, kCount> names_;
  std::array<uint32_t, kCount> matrix_;
};

}  // namespace platform
