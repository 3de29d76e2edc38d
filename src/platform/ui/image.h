#pragma once
// A picture on screen: a named sprite, a tint and a fill amount for gauges. Pictures with a
// border stretch as nine slices (corners kept, edges stretched along one axis). fillAmount
// keeps part of the picture: from the left (fillOrigin 0) or right (1) for Horizontal, from the
// bottom (0) or top (1) for Vertical, and clockwise from the top (0) or bottom (1) for
// Radial360. raycastTarget: the image stops pointers, so nothing below it (a HUD button under a
// panel) takes them.

#include <string>

#include "platform/core/component.h"

namespace platform {

class Image : public Component {
  KESTROVA_COMPONENT(Image)
 public:
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;
  Color color = Color::white();
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool raycastTarget = false;

  static void reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("raycastTarget", &Image::raycastTarget);
  }
};

}  // namespace platform
