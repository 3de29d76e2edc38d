/*
 * Registers the content, gives the engine its build list and input module, and stores the chosen
 * level before any scene is loaded.
 */
#include "app/sim/race_scene.h"

#include <memory>
#include <stdexcept>

#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "shared/SceneNames.h"

namespace sim {

int prepareRace(platform::Engine& engine, const std::filesystem::path& contentRoot, int level) {
  content::registerAll();
  auto loader = std::make_shared<content::SceneLoader>(contentRoot);
  engine.scenes().setBuildList(content::loadBuildList(loader));
  platform::Input::of(engine);
  // A static field, shared by every engine in the process, so each call overwrites the level of
  // the one before.
  UIHandlerV2::lvlnumber = level;
  const int scene = engine.scenes().indexOf(names::Gameplay);
  if (scene < 0) throw std::runtime_error("the build list has no gameplay scene");
  return scene;
}

}  // namespace sim
