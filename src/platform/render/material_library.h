#pragma once
// The engine's materials by name. Content code makes them at start-up; renderers and the sky
// name them in content files and resolve them here. Materials outlive scene loads.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace platform {

class MaterialLibrary : public EngineModule {
 public:
  // The engine's library, added to it if missing.
  static MaterialLibrary& of(Engine& engine);

  // Adds or replaces the material under its own name.
  SharedMaterial add(SharedMaterial material);
  // The named material, made empty if there is none yet.
  SharedMaterial getOrCreate(std::string_view name);
  // Null when there is none.
  SharedMaterial find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SharedMaterial, std::less<>> materials_;
};

// Through the running engine's library; null (and logged) when there is no such material or
// no engine.
SharedMaterial findMaterial(std::string_view name);

}  // namespace platform
