#include "platform/ui/canvas.h"

#include <cmath>

namespace platform {

void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("referenceResolution", &Canvas::referenceResolution)
      .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor(Vec3 screenSize) const {
  if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  float wide = screenSize.x / referenceResolution.x;
  float tall = screenSize.y / referenceResolution.y;
  // Blending in log space keeps a 2x-wide, 0.5x-tall screen at scale 1 when matching halfway.
  float t = mathf::clamp01(matchWidthOrHeight);
  return std::exp2(mathf::lerpUnclamped(std::log2(wide), std::log2(tall), t));
}

}  // namespace platform
