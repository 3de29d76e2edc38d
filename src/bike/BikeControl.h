#pragma once
// Drives one motorbike, the player's or a computer rider's: turns steering, throttle, hand brake
// and boost into wheel torques, steering and body attitude, runs the engine and gearbox, keeps
// the bike upright and moves the visual wheels, axles, handlebar and body.

#include <vector>

#include "bike/BikeSettings.h"
#include "platform/core/component.h"
#include "platform/core/component_cache.h"

namespace platform {
class AudioSource;
class Collider;
class MeshRenderer;
class ParticleEffect;
class Rigidbody;
struct WheelHit;
}  // namespace platform

class BikeAnimation;
class WheelSkidmarks;

class BikeControl : public platform::Component {
  KESTROVA_COMPONENT(BikeControl)
 public:
  static void reflect(platform::TypeBuilder<BikeControl>& t);

  ObjectRef contactSparkle;
  int maximumContactSparkle = 5;
  ObjectRef allContactParticles;
  ControlMode controlMode = ControlMode::simple;
  bool activeControl = false;
  bool israce = false;
  BikeWheels bikeWheels;
  std::vector<platform::Handle<platform::ParticleEffect>> contactSparkeList;
  BikeLights bikeLights;
  BikeSounds bikeSounds;
  BikeParticles bikeParticles;
  std::vector<ObjectRef> Particle = std::vector<ObjectRef>(4);
  BikeSetting bikeSetting;
  platform::Quat SteerRotation;
  bool grounded = true;
  float MotorRotation = 0;
  bool crash = false;
  float steer = 0;
  bool brake = false;
  float slip = 0;
  bool Backward = false;
  float steer2 = 0;
  float accel = 0;
  bool shifmotor = false;
  float curTorque = 100;
  float powerShift = 100;
  bool shift = false;
  float flipRotate = 0;
  float speed = 0;
  std::vector<float> efficiencyTable{0.6f,  0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f,
                                     1.0f,  0.95f, 0.8f, 0.7f,  0.6f, 0.5f,  0.45f, 0.4f,
                                     0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
  float efficiencyTableStep = 250;
  float shiftDelay = 0;
  float Pitch = 0;
  float PitchDelay = 0;
  float shiftTime = 0;
  int currentGear = 0;
  bool NeutralGear = true;
  float motorRPM = 0;
  float wantedRPM = 0;
  float w_rotate = 0;
  platform::Handle<platform::Rigidbody> myRigidbody;
  bool shifting = false;
  float Wheelie = 0;
  platform::Quat deltaRotation1;
  platform::Quat deltaRotation2;
  platform::Handle<BikeAnimation> bikeAnim;
  float accelFwd = 0;
  float accelBack = 0;
  float steerAmount = 0;
  std::vector<WheelComponent> wheels;
  bool isai = false;

  void customStifness();
  WheelComponent SetWheelComponent(ObjectRef wheel, ObjectRef axle, bool drive, float maxSteer,
                                   float pos_y);
  void ShiftUp();
  void ShiftDown();
  void ControlOnTurn();

  // Flashes the first spark of the pool that is not playing at a point; none free, nothing.
  void CollisionParticles(platform::Vec3 contactPoint);

  // The effects' parts of the physics step (BikeEffects.cpp): called only from it, at the places
  // it names; they read the controller's state and write only sounds, lights and particles.
  void brakeLightsStep();
  void boostEffects(bool boosting);
  void surfaceEffects(size_t i, const platform::WheelHit& hit);
  void surfaceEffectsOff(size_t i);
  void engineSound();

  void onCreated() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onCollisionEnter(const platform::Collision& collision) override;

 private:
  void readInputs();
  void automaticGears();
  // Brakes, grip, boost, spin and suspension of one wheel; adds the driven wheels' engine
  // feedback to rpmSum.
  void wheelPass(size_t i, float throttle, float dt, float& rpmSum, int& driven);
  // The engine-braking torque that reaches a wheel with the throttle shut.
  float engineBraking(const WheelComponent& w, const platform::WheelCollider& c) const;
  void boostPass(float dt);
  void suspension(size_t i);
  // Motor and brake torque from the engine, and the steer angle.
  void driveWheels(float throttle, float torque);
  void configureWheel(platform::WheelCollider& c, bool setUp);
  bool hasAIController() const;
  void playSound(const platform::Handle<platform::AudioSource>& source);

  std::vector<platform::Handle<platform::Collider>> visualColliders_;  // found once
  // The effects' component lookups, asked every step: per wheel, and per brake light's lens.
  struct WheelEffectLookups {
    platform::ComponentCache<WheelSkidmarks> skid;
    platform::ComponentCache<platform::ParticleEffect> particle;
    platform::ComponentCache<platform::AudioSource> sound;
  };
  std::vector<WheelEffectLookups> wheelEffectLookups_;
  std::vector<platform::ComponentCache<platform::MeshRenderer>> lensLookups_;
  WheelEffectLookups& wheelEffectLookups(size_t i);
};
