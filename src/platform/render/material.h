#pragma once
// How a surface looks: a shader name, a main colour and texture, and named shader properties.
// Shared by value through std::shared_ptr: every renderer holding the same pointer sees a change.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Material {
 public:
  std::string name;
  std::string shader;
  Color color = Color::white();
  // A texture by name; empty for none.
  std::string mainTexture;

  Material() = default;
  explicit Material(std::string name_) : name(std::move(name_)) {}

  // A property name holds one kind at a time: setting it as another kind replaces it.
  void setFloat(std::string_view property, float v);
  void setColor(std::string_view property, Color v);
  void setVector(std::string_view property, Vec3 v);
  // A texture property: a picture by name (TextureLibrary) and its uv offset (x, y; z unused).
  // Setting the offset of a missing texture property makes one with no picture.
  void setTexture(std::string_view property, std::string picture);
  void setTextureOffset(std::string_view property, float x, float y);
  // The default when the property is missing or of another kind.
  float getFloat(std::string_view property, float fallback = 0) const;
  Color getColor(std::string_view property, Color fallback = Color::white()) const;
  Vec3 getVector(std::string_view property, Vec3 fallback = {}) const;
  std::string getTexture(std::string_view property) const;
  Vec3 getTextureOffset(std::string_view property) const;
  bool hasProperty(std::string_view property) const;
  std::vector<std::string> propertyNames() const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vec3, std::less<>> vectors_;
  struct Texture {
    std::string picture;
    Vec3 offset;
  };
  std::map<std::string, Texture, std::less<>> textures_;
};

using SharedMaterial = std::shared_ptr<Material>;

}  // namespace platform
