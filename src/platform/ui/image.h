#pragma once
// A picture on screen: a named sprite, a tint and a fill amount for gauges.

#include <string>

#include "platform/core/component.h"

namespace platform {

class Image : public Component {
  KESTROVA_COMPONENT(Image)
 public:
  std::string sprite;
  Color color = Color::white();
  float fillAmount = 1.0f;

  static void reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount);
  }
};

}  // namespace platform
