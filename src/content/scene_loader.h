#pragma once
// Builds scene objects from content files: objects with name, tag, layer, active flag and pose,
// their components and field values, references to other objects by path, prefab files and
// copies of objects, and control bindings. Everything a file describes exists, with its values,
// before any component hook runs.
//
// Paths: "/A/B" is absolute in the scene; "A/B" and "." are relative to the nearest prefab or
// copy instance they are written in (its top object), else to the scene.
//
// "choose": "<choice>" on an object builds only the child that the scene choice picks (see
// SceneChoices). Each other child stays data: an empty, inactive object of its name in its
// place, so lists and paths naming it keep their shape; a reference into it reads as none; a
// copy of it (it must then be a prefab instance or a copy) is built from its description.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/json_document.h"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace content {

class SceneLoader {
 public:
  explicit SceneLoader(std::filesystem::path contentRoot);
  ~SceneLoader();

  // `file` is relative to the content root, or absolute. Throws ContentError on bad content.
  std::vector<platform::GameObject*> load(platform::World& world, const std::string& file);

  const std::filesystem::path& root() const { return root_; }

 private:
  const JsonDocument& document(const std::string& file);

  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<JsonDocument>> documents_;
};

}  // namespace content
