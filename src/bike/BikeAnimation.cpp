#include "bike/BikeAnimation.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "bike/BikeControl.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "race/BoostPicker.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

using platform::AvatarIKGoal;
using platform::Quat;
using platform::Vec3;
using platform::mathf::moveTowards;

namespace {
constexpr float kCrashSpeed = 105;
constexpr float kProbeLength = 1;
// Aimed a little upwards while the rear wheel is in the air.
constexpr Vec3 kAirborneProbe{0, 0.25f, 1};
constexpr float kUprightPush = 10000;
// How far above and below the bike the ground is looked for when it is set upright.
constexpr float kGroundSearch = 2;
constexpr float kSteerSpeed = 50;
constexpr float kSettle = 10;  // per second, for steering and the grounded hold
constexpr float kGroundedHold = 2;
constexpr float kReverseSpeed = -1;
constexpr float kLeftFootSpeed = 30;
// A ridden bike whose up leans further than this from the vertical (cos 60 degrees) for this
// long has fallen over without meeting anything: it is a crash, so the reset rights it.
constexpr float kTippedCos = 0.5f;
constexpr float kTippedSeconds = 2;

// Tags of objects that never throw the rider off, besides "bz" (tested first).
constexpr std::array<const char*, 10> kHarmless{
    tags::Ai,   tags::CheckPoint, tags::Cash, tags::bikes, tags::boost,
    tags::fuel, tags::coin,       tags::mis,  tags::cp,    tags::sc};

void pin(platform::Animator& a, AvatarIKGoal goal, const platform::GameObject* point) {
  if (!point) return;
  a.setIKPosition(goal, point->transform().position());
  a.setIKRotation(goal, point->transform().rotation());
}
}  // namespace

void BikeAnimation::reflect(platform::TypeBuilder<BikeAnimation>& t) {
  using B = BikeAnimation;
  t.field("animator", &B::animator)
      .field("ikActive", &B::ikActive)
      .field("RestTime", &B::RestTime)
      .field("IKPoints.rightHand", &B::IKPoints, &IKPointsClass::rightHand)
      .field("IKPoints.leftHand", &B::IKPoints, &IKPointsClass::leftHand)
      .field("IKPoints.rightFoot", &B::IKPoints, &IKPointsClass::rightFoot)
      .field("IKPoints.leftFoot", &B::IKPoints, &IKPointsClass::leftFoot)
      .field("myBike", &B::myBike)
      .field("player", &B::player)
      .field("eventPoint", &B::eventPoint)
      .field("crashSound", &B::crashSound)
      .field("bikeRigidbody", &B::bikeRigidbody)
      .field("BikeScript", &B::BikeScript)
      .field("myPosition", &B::myPosition)
      .field("myRotation", &B::myRotation)
      .field("timer", &B::timer)
      .field("steer", &B::steer)
      .field("speed", &B::speed)
      .field("groundedTime", &B::groundedTime)
      .field("grounded", &B::grounded)
      .op("DisableRagdoll", &B::DisableRagdoll)
      .op("BikeCrash", &B::BikeCrash)
      .op("tacleplayerissue", &B::tacleplayerissue);
}

platform::Transform* BikeAnimation::mainBody() const {
  BikeControl* bike = BikeScript.get();
  platform::GameObject* body = bike ? bike->bikeSetting.MainBody.get() : nullptr;
  return body ? &body->transform() : nullptr;
}

// ---- set-up ---------------------------------------------------------------------------------

void BikeAnimation::onCreated() {
  platform::GameObject* bike = myBike.get();
  platform::GameObject* rider = player.get();
  BikeScript = bike ? bike->getComponent<BikeControl>() : nullptr;
  animator = rider ? rider->getComponent<platform::Animator>() : nullptr;
  if (rider) {
    myPosition = rider->transform().localPosition();
    myRotation = rider->transform().localRotation();
    for (platform::Rigidbody* rb : rider->getComponentsInChildren<platform::Rigidbody>())
      bones_.emplace_back(rb);
    for (platform::Collider* c : rider->getComponentsInChildren<platform::Collider>())
      boneColliders_.emplace_back(c);
  }
  DisableRagdoll(true);
  bikeRigidbody = bike ? bike->getComponent<platform::Rigidbody>() : nullptr;
  // A fallen rider lies where the bike may tumble: the two never push each other apart. Nor do
  // the rider's own bones, whose joints hold the figure together.
  auto& physics = platform::PhysicsWorld::of(platform::engine());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const platform::Rigidbody* rb = bones_[i].get();
    if (!rb) continue;
    if (const platform::Rigidbody* own = bikeRigidbody.get()) physics.ignoreCollision(*rb, *own);
    for (size_t k = i + 1; k < bones_.size(); ++k)
      if (const platform::Rigidbody* other = bones_[k].get()) physics.ignoreCollision(*rb, *other);
  }
}

// ---- ragdoll and crash ----------------------------------------------------------------------

void BikeAnimation::DisableRagdoll(bool active) {
  ragdollLive_ = active;
  for (const auto& bone : bones_)
    if (platform::Rigidbody* rb = bone.get()) rb->setIsKinematic(!active);
  for (const auto& c : boneColliders_)
    if (platform::Collider* collider = c.get()) collider->setEnabled(active);
}

void BikeAnimation::crashSequence() {
  if (platform::GameObject* rider = player.get(); rider && rider->transform().parent()) {
    if (platform::AudioSource* s = crashSound.get()) s->play();
    rider->transform().setParent(nullptr, true);
  }
  DisableRagdoll(true);
  if (platform::Animator* a = animator.get()) a->setEnabled(false);
  if (BikeControl* bike = BikeScript.get()) bike->crash = true;
  timer = RestTime;
}

void BikeAnimation::BikeCrash() {
  crashSequence();
}

void BikeAnimation::seatRider() {
  if (platform::Animator* a = animator.get()) a->setEnabled(true);
  // Every riding frame passes here: only a live ragdoll needs switching off.
  if (ragdollLive_) DisableRagdoll(false);
  platform::GameObject* rider = player.get();
  if (!rider) return;
  platform::Transform& t = rider->transform();
  if (platform::Transform* body = mainBody()) t.setParent(body, true);
  if (t.localPosition() != myPosition) t.setLocalPosition(myPosition);
  if (t.localRotation() != myRotation) t.setLocalRotation(myRotation);
}

void BikeAnimation::tacleplayerissue() {
  seatRider();
  platform::log::info("player in function tacleplayerissue ");
}

// Turned upright where it lay on its side or back, a bike has its axles at or under the road,
// where its wheels never find the ground again: it is raised until they stand on it. Its wheels
// stand still too: switched off while it lay, they still turn at the speed it crashed with, and
// would kick it forwards and onto its tail the moment they touched the road.
void BikeAnimation::liftOntoWheels(const BikeControl& bike, platform::Rigidbody& body) {
  float reach = 0;  // from the bike's origin down to the bottom of its wheels
  for (const WheelComponent& w : bike.wheels) {
    reach = std::max(reach, -w.pos_y);
    if (platform::WheelCollider* c = w.collider.get()) c->setSpin(0);
  }
  reach += bike.bikeWheels.setting.Radius;
  const Vec3 at = body.position();
  platform::RaycastHit ground;
  if (!platform::PhysicsWorld::of(platform::engine())
           .raycastIgnoring(&body, at + Vec3::up() * kGroundSearch, Vec3{0, -1, 0}, ground,
                            2 * kGroundSearch, platform::kAllLayers,
                            platform::TriggerPolicy::Ignore))
    return;
  const float lowest = ground.point.y + reach;
  if (at.y < lowest) body.movePosition({at.x, lowest, at.z});
}

bool BikeAnimation::throwsOff(const platform::GameObject& hit,
                              const platform::GameObject& top) const {
  if (hit.compareTag(tags::bz)) return false;
  if (&top == &transform().root().gameObject()) return false;
  for (const char* tag : kHarmless)
    if (hit.compareTag(tag)) return false;
  return true;
}

// ---- each frame -----------------------------------------------------------------------------

void BikeAnimation::onFrame() {
  const float dt = platform::gameTime().deltaTime();
  BikeControl* bike = BikeScript.get();
  const bool isPlayer = compareTag(tags::myp);

  // 1. Down: count the rest time; the player's rider shows the respawn overlay and loses a boost.
  if (timer != 0) {
    timer = moveTowards(timer, 0, dt);
    GameManager* gm = GameManager::instance.get();
    platform::GameObject* overlay = gm ? gm->Respawneffect.get() : nullptr;
    if (overlay && !overlay->activeSelf() && isPlayer) overlay->setActive(true);
    if (BoostPicker::isboost && isPlayer)
      if (BoostPicker* boost = BoostPicker::instance.get()) boost->deactivateit();
  }

  // 2. The probe ahead of the bike. Only a fast bike can crash: slower ones skip the ray.
  if (platform::GameObject* probe = eventPoint.get(); probe && bike && bike->speed > kCrashSpeed) {
    const platform::Transform& p = probe->transform();
    const Vec3 direction = bike->grounded ? p.forward() : p.transformDirection(kAirborneProbe);
    platform::RaycastHit hit;
    if (platform::PhysicsWorld::of(platform::engine())
            .raycast(p.position(), direction, hit, kProbeLength)) {
      // What was hit is the body the collider moves with, else the collider's own object.
      const platform::GameObject& struck =
          hit.rigidbody ? hit.rigidbody->gameObject() : *hit.object;
      if (throwsOff(struck, *hit.topObject)) crashSequence();
    }
  }

  // A bike left on its side, its back or its tail would otherwise lie there for the whole race.
  const platform::GameObject* frame = myBike.get();
  if (timer == 0 && bike && frame && dot(frame->transform().up(), Vec3::up()) < kTippedCos) {
    tippedTime_ += dt;
    if (tippedTime_ >= kTippedSeconds) crashSequence();
  } else {
    tippedTime_ = 0;
  }

  // 3. Riding, or the rest time is over: back in the saddle, the bike lifted and set upright.
  if (timer == 0) {
    seatRider();
    if (bike && bike->crash) {
      if (platform::Rigidbody* body = bikeRigidbody.get()) {
        body->addForce(Vec3::up() * kUprightPush);
        body->moveRotation(Quat::euler(0, transform().eulerAngles().y, 0));
        liftOntoWheels(*bike, *body);
      }
      bike->crash = false;
    }
  }

  // 4. A fallen rider is not animated.
  platform::Animator* anim = animator.get();
  if (anim && !anim->enabled()) return;
  if (!bike) return;

  // 5.-7. What the animation shows.
  if (bike->speed > kSteerSpeed && grounded)
    steer = bike->steer;
  else
    steer = moveTowards(steer, 0, kSettle * dt);
  if (bike->grounded) {
    groundedTime = kGroundedHold;
    grounded = true;
  } else {
    groundedTime = moveTowards(groundedTime, 0, kSettle * dt);
    if (groundedTime == 0) grounded = false;
  }
  speed = bike->currentGear < 1 && bike->Backward ? -bike->speed : bike->speed;

  // 8.
  if (!anim) return;
  static const int speedId = platform::Animator::parameterId("speed");
  static const int rightId = platform::Animator::parameterId("right");
  static const int groundedId = platform::Animator::parameterId("grounded");
  static const int raceId = platform::Animator::parameterId("race");
  anim->setFloat(speedId, speed);
  anim->setFloat(rightId, steer);
  anim->setBool(groundedId, grounded);
  anim->setBool(raceId, bike->israce);
}

void BikeAnimation::onAnimatorIK(int) {
  platform::Animator* a = animator.get();
  if (!a || !a->enabled()) return;
  if (!ikActive) {
    a->setIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a->setIKRotationWeight(AvatarIKGoal::RightHand, 0);
    return;
  }
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot,
                         AvatarIKGoal::LeftFoot}) {
    a->setIKPositionWeight(g, 1);
    a->setIKRotationWeight(g, 1);
  }
  pin(*a, AvatarIKGoal::LeftHand, IKPoints.leftHand.get());
  // Riding backwards the right hand and the feet keep the animation's own pose.
  if (speed <= kReverseSpeed) return;
  pin(*a, AvatarIKGoal::RightHand, IKPoints.rightHand.get());
  pin(*a, AvatarIKGoal::RightFoot, IKPoints.rightFoot.get());
  BikeControl* bike = BikeScript.get();
  if (bike && bike->speed > kLeftFootSpeed)
    pin(*a, AvatarIKGoal::LeftFoot, IKPoints.leftFoot.get());
}
