/*
 * Registers the light's four fields and its on/off operation for reflection under fixed string
 * names.
 */
#include "platform/render/light.h"

namespace platform {

void Light::reflect(TypeBuilder<Light>& t) {
  t.field("intensity", &Light::intensity)
      .field("color", &Light::color)
      .field("range", &Light::range)
      .field("directional", &Light::directional)
      .op("setOn", &Light::setOn);
}

}  // namespace platform
