#pragma once
// The race camera's side of the player's bike: the operations the on-screen controls call,
// tilt steering, the chase placement behind the bike (or a fixed view, or watching the rider
// after a crash) and the dashboard.

#include <cstdint>
#include <vector>

#include "bike/BikeUIClass.h"
#include "bike/SteerCurve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Rigidbody;
class Slider;
}  // namespace platform

class BikeControl;

class BikeCamera : public platform::Component {
  KESTROVA_COMPONENT(BikeCamera)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<BikeCamera>& t);

  uint32_t brakezone = 0;
  int a = 0;
  static bool racepressed;
  static bool istilt;
  ObjectRef leftrightobj;
  ObjectRef target;
  ObjectRef BikerMan;
  float smooth = 0.3f;
  float distance = 5;
  float height = 1;
  float Angle = 20;
  platform::Handle<platform::Slider> sensitivity;
  std::vector<ObjectRef> cameraSwitchView;
  BikeUIClass BikeUI;
  uint32_t lineOfSightMask = 0;
  float yVelocity = 0;
  float xVelocity = 0;
  int Switch = 0;
  int gearst = 0;
  float thisAngle = -150;
  float restTime = 0;
  platform::Handle<platform::Rigidbody> myRigidbody;
  platform::Handle<BikeControl> bikeScript;
  int PLValue = 0;
  SteerCurve InputCurve;
  float xTilt = 5;

  // On-screen controls.
  void BikeAccelForward(float amount);
  void BikeAccelBack(float amount);
  void BikeSteer(float amount);
  void BikeHandBrake(bool HBrakeing);
  void BikeShift(bool Shifting);
  void bikerace(bool racepressed);
  void RestBike();
  void CameraSwitch();
  void PoliceLightSwitch();
  void Restart();

  void ShowBikeUI();
  // How far the camera may sit from `target` along `direction` before something on
  // lineOfSightMask blocks the view.
  float AdjustLineOfSight(platform::Vec3 target, platform::Vec3 direction);

  void onStarted() override;
  void onFrame() override;

 private:
  void place(BikeControl& bike, platform::Transform& bikeTransform, float dt);
  void follow(platform::Transform& bikeTransform, float dt);
  void showGear(const BikeControl& bike);
};
