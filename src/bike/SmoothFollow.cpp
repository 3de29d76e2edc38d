/*
 * Keeps a camera behind an anchor object. Startup looks up the player's bike and the anchor by
 * tag. The frame step turns bike speed into field of view and distance, and the late step uses
 * that distance to place and aim the camera. Without a bike the distance keeps its last value;
 * without an anchor the camera stays put.
 */
#include "bike/SmoothFollow.h"

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "shared/SceneNames.h"

using platform::Quat;
using platform::Vec3;
using platform::mathf::clamp;
using platform::mathf::lerpAngle;

void SmoothFollow::reflect(platform::TypeBuilder<SmoothFollow>& t) {
  using S = SmoothFollow;
  t.field("targets", &S::targets)
      .field("isStore", &S::isStore)
      .field("target", &S::target)
      .field("distance", &S::distance)
      .field("height", &S::height)
      .field("rotationDamping", &S::rotationDamping)
      .field("heightDamping", &S::heightDamping)
      .field("bikeScript", &S::bikeScript);
}

void SmoothFollow::onStarted() {
  platform::World& w = gameObject().world();
  platform::GameObject* player = w.findWithTag(tags::Player);
  bikeScript = player ? player->getComponent<BikeControl>() : nullptr;
  platform::GameObject* anchor = w.findWithTag(tags::camobject);
  target = anchor ? anchor->handle() : ObjectRef();
}

void SmoothFollow::onFrame() {
  // Without the player's bike there is no speed to follow.
  BikeControl* bike = bikeScript.get();
  if (!bike) return;
  if (auto* cam = gameObject().getComponent<platform::Camera>())
    cam->fieldOfView = clamp(bike->speed / 15, 60, 75);
  // Speed 75 gives a distance of 5; the clamp holds it between 4.16 and 5.12.
  distance = clamp(bike->speed / 15, 4.16f, 5.12f);
}

void SmoothFollow::onLateFrame() {
  platform::GameObject* anchor = target.get();
  if (!anchor) return;
  const float dt = platform::gameTime().deltaTime();
  platform::Transform& cam = transform();
  const platform::Transform& to = anchor->transform();
  Vec3 camAngles = cam.eulerAngles();
  Vec3 toAngles = to.eulerAngles();

  // Damping times dt is the share of the gap closed this frame, so a damping of 0 leaves heading,
  // roll and height unchanged.
  float heading = lerpAngle(camAngles.y, toAngles.y, rotationDamping * dt);
  float roll = lerpAngle(camAngles.z, toAngles.z, rotationDamping * dt);
  float h = platform::mathf::lerp(cam.position().y, to.position().y + height, heightDamping * dt);

  Vec3 back = to.position() - Quat::euler(0, heading, 0) * Vec3(0, 0, 1) * distance;
  Vec3 pos = isStore ? platform::lerp(cam.position(), back, 0.4f) : back;
  // Height was eased separately above, so it replaces whatever y the line above produced.
  pos.y = h;
  cam.setPosition(pos);
  cam.lookAt(to.position());
  // lookAt sets a new rotation, so the eased roll is put back afterwards.
  Vec3 look = cam.eulerAngles();
  cam.setEulerAngles({look.x, look.y, roll});
}
