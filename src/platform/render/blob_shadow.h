#pragma once
// A soft dark patch on the ground under its object, a cheap stand-in for a cast shadow: `size`
// is its extent in the object's frame (x across, z along; y unused), `opacity` how dark its
// centre is. State only; the drawing backend draws it.

#include "platform/core/component.h"

namespace platform {

class BlobShadow : public Component {
  KESTROVA_COMPONENT(BlobShadow)
 public:
  static void reflect(TypeBuilder<BlobShadow>& t);

  Vec3 size = {0.7f, 0, 2.0f};
  float opacity = 0.5f;
};

}  // namespace platform
