#pragma once
// A computer rider's driver: heads for the next waypoint along the navigation agent's path, steers
// around what its six probes see (cast every physics step; triggers do not stop them), and hands
// throttle, steering and brake to its bike once a frame.

#include "platform/core/component.h"
#include "standings/RiderRecovery.h"

class BikeControl;
class WaypointContainer;
namespace platform {
class NavMeshAgent;
class Collider;
}  // namespace platform

class BikeAIController : public platform::Component {
  KESTROVA_COMPONENT(BikeAIController)
 public:
  static void reflect(platform::TypeBuilder<BikeAIController>& t);

  platform::Handle<BikeControl> bikeController;
  platform::Handle<platform::GameObject> frontWheel;
  platform::Handle<WaypointContainer> waypointsContainer;
  int currentWaypoint = 0;
  int obstacleLayers = -1;  // layer mask; -1 is every layer
  int wideRayLength = 20;
  int tightRayLength = 20;
  int sideRayLength = 3;
  float newInputSteer = 0;
  float steerInput = 0;
  float motorInput = 0;
  bool limitSpeed = false;
  float maximumSpeed = 100;
  bool smoothedSteer = true;
  float maximumSpeedInBrakeZone = 0;
  bool inBrakeZone = false;
  int nextWaypointPassRadius = 40;
  // How much faster than a brake zone's target speed the rider takes the bend (set by the
  // "Hard" pace; 1 keeps to the target).
  float bendSpeedFactor = 1;
  bool ignoreWaypointNow = false;
  bool raycasting = false;
  platform::Handle<platform::NavMeshAgent> navigator;
  platform::Handle<platform::GameObject> navigatorObject;

  void Navigation();
  void FixedRaycasts();
  void ApplyTorques();

  void onStarted() override;
  void onFrame() override;
  void onLateFrame() override;
  void onPhysicsStep() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  // Puts the rider back on the road when it is in trouble (crashed, stuck, off the road).
  RiderRecovery recovery;
};
