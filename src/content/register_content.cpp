#include "content/register_content.h"

#include "content/bike_scene.h"
#include "content/track_scene.h"
#include "game_types.h"

namespace content {

void registerAll() {
  game::registerAllTypes();
  registerTrackGenerators();
  registerBikeGenerators();
}

}  // namespace content
