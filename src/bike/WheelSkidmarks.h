#pragma once
// A wheel's skid-mark emitter, added by the bike controller to each physics wheel of the
// player's bike and enabled only while that wheel is on the ground. Every physics step, while
// the wheel slides sideways by more than `startSlipValue`, it lays a mark point into the scene's
// Skidmarks, continuing its trail; at or below it the trail breaks.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace platform {
class WheelCollider;
}
class Skidmarks;

class WheelSkidmarks : public platform::Component {
  KESTROVA_COMPONENT(WheelSkidmarks)
 public:
  static void reflect(platform::TypeBuilder<WheelSkidmarks>& t);

  platform::Handle<platform::GameObject> skidCaller;
  float startSlipValue = 0.06f;
  platform::Handle<Skidmarks> skidmarks;
  int lastSkidmark = -1;
  platform::Handle<platform::WheelCollider> wheel_col;

  void onStarted() override;
  void onPhysicsStep() override;
};
