/*
 * Keeps materials in a map under their own names and resolves names for callers. Every lookup ends
 * in find; getOrCreate adds a new material when find returns null, and findMaterial reaches the
 * library of the current engine. The map holds shared pointers, so a material already handed out
 * lives on after its entry is replaced.
 */
#include "platform/render/material_library.h"

#include "platform/core/log.h"

namespace platform {

MaterialLibrary& MaterialLibrary::of(Engine& engine) {
  if (auto* m = engine.module<MaterialLibrary>()) return *m;
  return engine.addModule(std::make_unique<MaterialLibrary>());
}

SharedMaterial MaterialLibrary::add(SharedMaterial material) {
  // A null material is ignored and handed back as null. The key is the name at this moment, so
  // renaming a material later does not move its entry.
  if (material) materials_.insert_or_assign(material->name, material);
  return material;
}

SharedMaterial MaterialLibrary::getOrCreate(std::string_view name) {
  if (SharedMaterial m = find(name)) return m;
  return add(std::make_shared<Material>(std::string(name)));
}

SharedMaterial MaterialLibrary::find(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, m] : materials_) out.push_back(name);
  return out;
}

SharedMaterial findMaterial(std::string_view name) {
  Engine* e = Engine::currentOrNull();
  SharedMaterial m = e ? MaterialLibrary::of(*e).find(name) : nullptr;
  if (!m) log::error("no material named \"{}\"", name);
  return m;
}

}  // namespace platform
