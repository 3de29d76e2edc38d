#pragma once
// Keeps a camera pointed at a target.

#include "platform/core/component.h"

class CameraAnimator : public platform::Component {
  KESTROVA_COMPONENT(CameraAnimator)
 public:
  static void reflect(platform::TypeBuilder<CameraAnimator>& t);

  platform::Handle<platform::GameObject> target;

  void onFrame() override;
};
