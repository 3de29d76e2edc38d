#pragma once
// A flat picture in the world (markers, decals): a named sprite, a tint and mirroring.

#include <string>

#include "platform/core/component.h"

namespace platform {

class SpriteRenderer : public Component {
  KESTROVA_COMPONENT(SpriteRenderer)
 public:
  std::string sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  // Higher orders draw over lower ones.
  int sortingOrder = 0;

  static void reflect(TypeBuilder<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
  }
};

}  // namespace platform
