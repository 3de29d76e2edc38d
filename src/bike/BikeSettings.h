#pragma once
// The editor-set parts of a bike: its wheels and axles, lights, sounds, particles and handling.

#include <string>
#include <vector>

#include "bike/HitGround.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
class AudioSource;
class Light;
class ParticleEffect;
class WheelCollider;
}  // namespace platform

enum class ControlMode { simple = 1, touch = 2 };

using ObjectRef = platform::Handle<platform::GameObject>;

struct ConnectWheel {
  ObjectRef wheelFront, wheelBack;  // visual wheels
  ObjectRef AxleFront, AxleBack;    // visual axles that the suspension moves
};

struct WheelSetting {
  float Radius = 0.3f;
  float Weight = 1000.0f;  // the physics wheel's mass
  float Distance = 0.2f;   // suspension travel
};

struct BikeWheels {
  ConnectWheel wheels;
  WheelSetting setting;
};

struct BikeLights {
  std::vector<platform::Handle<platform::Light>> brakeLights;
};

struct BikeSounds {
  platform::Handle<platform::AudioSource> IdleEngine, LowEngine, HighEngine, lowCrash, nitro,
      switchGear;
};

struct BikeParticles {
  ObjectRef brakeParticleTemplate;
  platform::Handle<platform::ParticleEffect> shiftParticle1, shiftParticle2;
};

struct BikeSetting {
  bool showNormalGizmos = false;
  std::vector<float> Speeds;
  ObjectRef bikerMan;
  std::vector<ObjectRef> cameraSwitchView;
  ObjectRef MainBody;
  ObjectRef bikeSteer;
  float maxWheelie = 40;
  float speedWheelie = 30;
  float slipBrake = 3;
  float springs = 35000;
  float dampers = 4000;
  float bikePower = 120;
  float shiftPower = 150;
  float brakePower = 8000;
  platform::Vec3 shiftCentre{0, -0.6f, 0};
  float maxSteerAngle = 30;
  float maxTurn = 1.5f;
  float shiftDownRPM = 1500;
  float shiftUpRPM = 4000;
  float idleRPM = 700;
  float stiffness = 1;
  bool automaticGear = true;
  std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
  float LimitBackwardSpeed = 60;
  float LimitForwardSpeed = 220;
  std::vector<HitGround> hitGround;  // the surface table
};

// One physics wheel with its visual wheel and axle, made at set-up.
struct WheelComponent {
  ObjectRef wheel;
  ObjectRef axle;
  platform::Handle<platform::WheelCollider> collider;
  platform::Vec3 startPos;
  float rotation = 0;
  float maxSteer = 0;
  bool drive = false;
  float pos_y = 0;
};
