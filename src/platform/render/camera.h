#pragma once
// A perspective view from its object: it looks along the object's +z with +y up and +x to the
// right on screen. Projections use the engine's Screen size. Drawing comes with the front end.

#include "platform/core/component.h"

namespace platform {

class Camera : public Component {
  KESTROVA_COMPONENT(Camera)
 public:
  // Vertical, in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Cameras draw from low depth to high.
  float depth = 0;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  static void reflect(TypeBuilder<Camera>& t);

  // The first shown camera, in creation order, on an active object tagged "MainCamera". Cached:
  // the answer is kept until a camera is shown or hidden or the world's lookups change.
  static Camera* main();
  // The same answer, searched for anew.
  static Camera* findMain();

  // They tell the cache of main(); final, so that no subclass skips that.
  void onShown() final;
  void onHidden() final;

  // Width over height of the screen.
  float aspect() const;
  // x, y from 0 to 1 across the view from its bottom-left corner; z is the distance along the
  // view axis, negative behind the camera (where x and y come out mirrored).
  Vec3 worldToViewportPoint(Vec3 world) const;
  // As above in screen pixels.
  Vec3 worldToScreenPoint(Vec3 world) const;
  // The inverses: z is the distance along the view axis.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
};

}  // namespace platform
