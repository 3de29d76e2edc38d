#include "platform/register_types.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace platform {

void registerPlatformTypes() {
  auto& r = TypeRegistry::instance();
  r.add<Button>();
  r.add<Text>();
  r.add<Image>();
  r.add<Toggle>();
}

}  // namespace platform
