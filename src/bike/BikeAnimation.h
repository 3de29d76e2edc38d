#pragma once
// The rider on a motorbike: feeds the rider's animation with the bike's speed, steering, ground
// contact and race pose, pins hands and feet to the bike, and throws the rider off as a ragdoll
// when a fast bike meets an obstacle, putting the rider back on an upright bike after a rest.

#include <vector>

#include "platform/anim/animator_ik_listener.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Animator;
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace platform

class BikeControl;

// Points on the bike that the rider's hands and feet are pinned to; any may be empty.
struct IKPointsClass {
  platform::Handle<platform::GameObject> rightHand, leftHand, rightFoot, leftFoot;
};

class BikeAnimation : public platform::Component, public platform::AnimatorIKListener {
  KESTROVA_COMPONENT(BikeAnimation)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<BikeAnimation>& t);

  platform::Handle<platform::Animator> animator;
  bool ikActive = false;
  float RestTime = 5;
  IKPointsClass IKPoints;
  ObjectRef myBike;
  ObjectRef player;
  ObjectRef eventPoint;
  platform::Handle<platform::AudioSource> crashSound;
  platform::Handle<platform::Rigidbody> bikeRigidbody;
  platform::Handle<BikeControl> BikeScript;
  platform::Vec3 myPosition;
  platform::Quat myRotation;
  float timer = 0;
  float steer = 0;
  float speed = 0;
  float groundedTime = 0;
  bool grounded = true;

  // Ragdoll on (`active` true: bodies simulated, colliders on) or off.
  void DisableRagdoll(bool active);
  void BikeCrash();
  void tacleplayerissue();

  void onCreated() override;
  void onFrame() override;
  void onAnimatorIK(int layer) override;

 private:
  void crashSequence();
  // Reset steps: back in the saddle, ragdoll off, animation on.
  void seatRider();
  // Whether something the probe meets throws the rider off.
  bool throwsOff(const platform::GameObject& hit, const platform::GameObject& top) const;
  platform::Transform* mainBody() const;
  void liftOntoWheels(const BikeControl& bike, platform::Rigidbody& body);

  // The rider's rig does not change after set-up; found once.
  std::vector<platform::Handle<platform::Rigidbody>> bones_;
  std::vector<platform::Handle<platform::Collider>> boneColliders_;
  bool ragdollLive_ = false;
  float tippedTime_ = 0;  // how long the bike has lain tipped over while ridden
};
