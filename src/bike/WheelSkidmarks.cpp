/*
 * Turns a wheel's sideways slip into a chain of skid marks. Startup finds the wheel collider on
 * the same object and the scene's mark store; without either, the physics step does nothing. Each
 * mark's returned index is kept and handed back with the next one, which joins them into a strip.
 */
#include "bike/WheelSkidmarks.h"

#include <cmath>

#include "bike/Skidmarks.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

void WheelSkidmarks::reflect(platform::TypeBuilder<WheelSkidmarks>& t) {
  t.field("skidCaller", &WheelSkidmarks::skidCaller)
      .field("startSlipValue", &WheelSkidmarks::startSlipValue)
      .field("skidmarks", &WheelSkidmarks::skidmarks)
      .field("lastSkidmark", &WheelSkidmarks::lastSkidmark)
      .field("wheel_col", &WheelSkidmarks::wheel_col);
}

void WheelSkidmarks::onStarted() {
  wheel_col = gameObject().getComponent<platform::WheelCollider>();
  skidmarks = gameObject().world().findObjectOfType<Skidmarks>();
  if (!skidmarks) platform::log::info("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::onPhysicsStep() {
  Skidmarks* marks = skidmarks.get();
  platform::WheelCollider* wheel = wheel_col.get();
  if (!marks || !wheel) return;
  platform::WheelHit hit;
  wheel->getGroundHit(hit);  // the hit is used even when the wheel reports none
  const float s = std::fabs(hit.sidewaysSlip);
  if (s > startSlipValue) {
    platform::Vec3 velocity;
    if (platform::GameObject* bike = skidCaller.get())
      if (auto* body = bike->getComponent<platform::Rigidbody>()) velocity = body->velocity();
    // One step ahead of the wheel, at twice the distance covered in a step.
    const float dt = platform::gameTime().deltaTime();
    // At speed 20 with a step of 0.02 the point lies 0.8 ahead of the contact; a slip of 0.4 gives
    // intensity 0.2.
    lastSkidmark =
        marks->AddSkidMark(hit.point + velocity * 2.0f * dt, hit.normal, s * 0.5f, lastSkidmark);
  } else {
    // The next slide then starts a new trail instead of being joined to this one.
    lastSkidmark = -1;
  }
}
