#include "game_types.h"

#include "menu/PreferanceManager.h"
#include "platform/register_types.h"

namespace game {

void registerAllTypes() {
  platform::registerPlatformTypes();
  auto& r = platform::TypeRegistry::instance();
  r.add<PreferanceManager>();
}

}  // namespace game
