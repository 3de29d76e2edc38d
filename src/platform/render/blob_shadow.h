#pragma once
// A soft dark ellipse on the ground under its object, turned with the object's heading (bikes,
// riders). The ground is the first non-trigger collider straight below, the object's own body
// left out; nothing within kReach below means no shadow. The renderer draws it; headless runs
// keep only the state.

#include <optional>

#include "platform/core/component.h"

namespace platform {

class BlobShadow : public Component {
  KESTROVA_COMPONENT(BlobShadow)
 public:
  static constexpr float kReach = 10.0f;  // m below the object

  // x: width across the object, z: length along its heading, in metres (y unused).
  Vec3 size{1.0f, 0.0f, 1.0f};
  float opacity = 0.5f;  // 0..1, fading out with the height above the ground

  static void reflect(TypeBuilder<BlobShadow>& t);

  struct Spot {
    Vec3 center;   // on the ground
    Vec3 normal;   // of the ground
    Vec3 forward;  // the heading, along the ground
    float height;  // of the object above the ground
  };
  // Where the shadow falls now; none without physics or ground. Queries only, changes nothing.
  std::optional<Spot> findSpot() const;
};

}  // namespace platform
