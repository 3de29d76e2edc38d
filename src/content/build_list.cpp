/*
 * Turns the scene list file into entries the scene manager can load by name. Each entry pairs a
 * name with a function that loads its file into a given world, so scene files are not opened here.
 */
#include "content/build_list.h"

#include "content/content_error.h"
#include "content/json_document.h"
#include "content/scene_loader.h"

namespace content {

std::vector<platform::SceneEntry> loadBuildList(std::shared_ptr<SceneLoader> loader) {
  using Ptr = nlohmann::json::json_pointer;
  JsonDocument doc = JsonDocument::load(loader->root() / "scenes.json", "scenes.json");
  // A missing list becomes a null value, so the array check below covers it too.
  const auto& list = doc.root().contains("scenes") ? doc.root()["scenes"] : nlohmann::json();
  if (!list.is_array() || list.empty())
    doc.fail(Ptr(), "\"scenes\" must list the scenes in build order");
  std::vector<platform::SceneEntry> out;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    Ptr at = Ptr("/scenes") / i;
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string())
      doc.fail(at, "a scene is {\"name\": ..., \"file\": ...}");
    std::string file = e["file"].get<std::string>();
    // Captures by value: the function runs after this loop's variables are gone.
    out.push_back({e["name"].get<std::string>(),
                   [loader, file](platform::World& world) { loader->load(world, file); }});
  }
  return out;
}

}  // namespace content
