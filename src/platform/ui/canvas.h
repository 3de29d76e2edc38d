#pragma once
// The root of a screen-space overlay: everything laid out under it covers the whole screen.
// Sizes below it are in reference pixels, scaled to the real screen by scaleFactor().

#include "platform/core/component.h"

namespace platform {

class Canvas : public Component {
  KESTROVA_COMPONENT(Canvas)
 public:
  // The screen size the layout was designed for (x = width, y = height, z unused).
  Vec3 referenceResolution{1280, 720, 0};
  // Off: one reference pixel is one screen pixel whatever the screen.
  bool scaleWithScreenSize = true;
  // 0 scales by the width ratio, 1 by the height ratio, in between blends them.
  float matchWidthOrHeight = 0;
  // Higher orders draw (and take pointers) above lower ones.
  int sortingOrder = 0;

  static void reflect(TypeBuilder<Canvas>& t);

  // Screen pixels per reference pixel on a screen of this size.
  float scaleFactor(Vec3 screenSize) const;
};

}  // namespace platform
