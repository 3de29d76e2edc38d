#pragma once
// Keeps an object turned away from a target, for a rear view.

#include "platform/core/component.h"
#include "platform/core/math.h"

class RearLookAt : public platform::Component {
  KESTROVA_COMPONENT(RearLookAt)
 public:
  static void reflect(platform::TypeBuilder<RearLookAt>& t);

  platform::Handle<platform::GameObject> target;
  platform::Vec3 position;

  void onFrame() override;
};
