#pragma once
// A small object on a bike that shifts sideways with the player's steering and moves towards a
// reference point while racing, braking or idle.

#include "platform/core/component.h"
#include "platform/core/math.h"

class BikeControl;

class CameraTargetMovement : public platform::Component {
  KESTROVA_COMPONENT(CameraTargetMovement)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<CameraTargetMovement>& t);

  // The placement: racing when race and not brake, braking when brake and not race, else idle.
  bool race = false;
  bool brake = false;
  // Reference points; the racing one is used in local coordinates.
  ObjectRef refPositionOnRace;
  ObjectRef defaultPositionOnIdle;
  ObjectRef refCamPositionOnBrake;
  // Fraction of the remaining way moved each frame.
  float lerpSpeed = 0.15f;
  // The current sideways steering offset.
  platform::Vec3 diff;
  // Set on the first frame: the controller on the object tagged "Player".
  platform::Handle<BikeControl> bikeScript;

  // Below this bike speed the sideways offset keeps its last value.
  static constexpr float kMinSteerSpeed = 5.0f;
  // Button mode eases the offset by this many times the frame time.
  static constexpr float kButtonEase = 8.0f;

  void onStarted() override;
  void onFrame() override;
};
