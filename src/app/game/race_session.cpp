/*
 * Brings an engine from empty to a running race or to the start scene, by choosing scenes and
 * running the frames that load them.
 */
#include "app/game/race_session.h"

#include "app/sim/race_scene.h"
#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace game {

void loadRace(platform::Engine& engine, const std::filesystem::path& contentRoot, int level) {
  const int gameplay = sim::prepareRace(engine, contentRoot, level);
  engine.scenes().loadScene(0);
  // A requested scene loads during a frame, so this one puts the start scene in place before the
  // gameplay scene is asked for.
  engine.frame();
  engine.scenes().loadScene(gameplay);
  engine.frame();
}

void loadStart(platform::Engine& engine, const std::filesystem::path& contentRoot) {
  content::registerAll();
  auto loader = std::make_shared<content::SceneLoader>(contentRoot);
  engine.scenes().setBuildList(content::loadBuildList(loader));
  platform::Input::of(engine);
  engine.scenes().loadScene(0);
  engine.frame();
}

}  // namespace game
