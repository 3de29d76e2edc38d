/*
 * Fills the registries of component types, generators and race choices, which loading content
 * looks names up in; world pictures are added when an engine exists.
 */
#include "content/register_content.h"

#include "content/bike_scene.h"
#include "content/scene_choices.h"
#include "content/track_scene.h"
#include "content/world_pictures.h"
#include "game_types.h"
#include "platform/core/engine.h"

namespace content {

void registerAll() {
  game::registerAllTypes();
  registerTrackGenerators();
  registerBikeGenerators();
  registerRaceChoices();
  if (platform::Engine* engine = platform::Engine::currentOrNull()) addWorldPictures(*engine);
}

}  // namespace content
