#include "standings/BikeAIController.h"

#include <array>
#include <cmath>

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "shared/BrakeZone.h"
#include "shared/WaypointContainer.h"

using platform::mathf::clamp;

namespace {
// speed / cap, clamped to 0..1; a cap of 0 counts as reached rather than dividing by it.
float shareOf(float speed, float cap) {
  if (cap == 0) return 1;
  return clamp(speed / cap, 0, 1);
}
}  // namespace

void BikeAIController::reflect(platform::TypeBuilder<BikeAIController>& t) {
  using A = BikeAIController;
  t.field("bikeController", &A::bikeController)
      .field("frontWheel", &A::frontWheel)
      .field("waypointsContainer", &A::waypointsContainer)
      .field("currentWaypoint", &A::currentWaypoint)
      .field("obstacleLayers", &A::obstacleLayers)
      .field("wideRayLength", &A::wideRayLength)
      .field("tightRayLength", &A::tightRayLength)
      .field("sideRayLength", &A::sideRayLength)
      .field("newInputSteer", &A::newInputSteer)
      .field("steerInput", &A::steerInput)
      .field("motorInput", &A::motorInput)
      .field("limitSpeed", &A::limitSpeed)
      .field("maximumSpeed", &A::maximumSpeed)
      .field("smoothedSteer", &A::smoothedSteer)
      .field("maximumSpeedInBrakeZone", &A::maximumSpeedInBrakeZone)
      .field("inBrakeZone", &A::inBrakeZone)
      .field("nextWaypointPassRadius", &A::nextWaypointPassRadius)
      .field("bendSpeedFactor", &A::bendSpeedFactor)
      .field("ignoreWaypointNow", &A::ignoreWaypointNow)
      .field("raycasting", &A::raycasting)
      .field("navigator", &A::navigator)
      .field("navigatorObject", &A::navigatorObject)
      .op("Navigation", &A::Navigation)
      .op("FixedRaycasts", &A::FixedRaycasts)
      .op("ApplyTorques", &A::ApplyTorques);
}

void BikeAIController::onStarted() {
  bikeController = gameObject().getComponent<BikeControl>();
  waypointsContainer = gameObject().world().findObjectOfType<WaypointContainer>();
  platform::GameObject& nav = gameObject().world().createObject("Navigator", &gameObject());
  nav.transform().setLocalPosition({0, 0, 0});
  auto& agent = nav.addComponent<platform::NavMeshAgent>();
  agent.radius = 1;
  agent.speed = 1;
  agent.height = 1;
  agent.avoidancePriority = 99;
  navigator = agent;
  navigatorObject = nav;
}

void BikeAIController::onFrame() {
  platform::GameObject* nav = navigatorObject.get();
  platform::GameObject* wheel = frontWheel.get();
  if (!nav || !wheel) return;
  const platform::Vec3 local = wheel->transform().localPosition();
  nav->transform().setLocalPosition({0, local.y, local.z});
}

void BikeAIController::onLateFrame() {
  // A rider in trouble is put back on the road, or backs off and drives itself for a moment.
  BikeControl* bike = bikeController.get();
  WaypointContainer* track = waypointsContainer.get();
  if (bike && track &&
      recovery.update(*bike, *track, currentWaypoint, platform::gameTime().deltaTime()))
    return;
  Navigation();
  ApplyTorques();
}

// The probes look at the physics world, so they run at its rate: a frame may hold several steps
// or none, and the driver reads what the latest step saw.
void BikeAIController::onPhysicsStep() {
  FixedRaycasts();
}

void BikeAIController::Navigation() {
  WaypointContainer* container = waypointsContainer.get();
  if (!container) {
    platform::log::error("Waypoints Container Couldn't Found!");
    return;
  }
  if (container->count() == 0) {
    platform::log::error("Waypoints Container Doesn't Have Any Waypoints!");
    return;
  }
  BikeControl* bike = bikeController.get();
  if (!bike) return;
  const int count = static_cast<int>(container->count());
  if (currentWaypoint < 0 || currentWaypoint >= count) currentWaypoint = 0;

  const platform::Transform& self = transform();
  platform::Vec3 target = container->waypoints[static_cast<size_t>(currentWaypoint)];
  platform::Vec3 level = target;
  level.y = self.position().y;
  const platform::Vec3 toWaypoint = self.inverseTransformPoint(level);

  platform::NavMeshAgent* agent = navigator.get();
  float waypointSteer = 0;
  if (agent) {
    const platform::Vec3 desired = self.inverseTransformDirection(agent->desiredVelocity());
    waypointSteer = clamp(1.5f * desired.x, -1, 1);
    agent->setDestination(target);
  }

  float s;
  if (!bike->crash || bike->accel > 0)
    s = newInputSteer + (ignoreWaypointNow ? 0 : waypointSteer);
  else
    s = -waypointSteer - newInputSteer;  // a fallen rider's bike points the other way
  steerInput = clamp(s, -1, 1);

  // In a brake zone the rider shuts the throttle and lets the engine slow it: the brake locks both
  // wheels, and a locked bike slides straight on in the bend. The zones are long enough for it.
  if (inBrakeZone) {
    const float zoneSpeed = maximumSpeedInBrakeZone * bendSpeedFactor;
    motorInput = bike->NeutralGear ? 0 : 1 - shareOf(bike->speed, zoneSpeed);
  } else if (bike->speed >= 10 && !bike->NeutralGear) {
    motorInput = clamp(1 - std::fabs(waypointSteer), 0.5f, 1) - 0.5f * std::fabs(newInputSteer);
  } else {
    motorInput = bike->NeutralGear ? 0 : 1;
  }

  if (toWaypoint.magnitude() < static_cast<float>(nextWaypointPassRadius))
    currentWaypoint = currentWaypoint + 1 >= count ? 0 : currentWaypoint + 1;
}

namespace {

struct Probe {
  float degrees;
  int BikeAIController::*length;
  float weight;  // the steering a hit at the origin gives
};

// Right-hand probes steer left (negative), left-hand ones right.
constexpr std::array<Probe, 6> kProbes{{
    {25, &BikeAIController::wideRayLength, -0.5f},
    {-25, &BikeAIController::wideRayLength, 0.5f},
    {7, &BikeAIController::tightRayLength, -1},
    {-7, &BikeAIController::tightRayLength, 1},
    {90, &BikeAIController::sideRayLength, -1},
    {-90, &BikeAIController::sideRayLength, 1},
}};

}  // namespace

void BikeAIController::FixedRaycasts() {
  platform::PhysicsWorld& physics = platform::PhysicsWorld::of(platform::engine());
  const platform::Transform& self = transform();
  const platform::Vec3 forward = self.forward();
  const platform::Vec3 up = self.up();
  const platform::Vec3 local = self.localPosition();
  const platform::GameObject* wheel = frontWheel.get();
  const float height = wheel ? wheel->transform().position().y : self.position().y;
  const platform::Vec3 origin{local.x, height, local.z};
  const uint32_t mask = static_cast<uint32_t>(obstacleLayers);

  bool any = false;
  float sum = 0;
  for (const Probe& p : kProbes) {
    const float length = static_cast<float>(this->*p.length);
    const platform::Vec3 dir = platform::Quat::angleAxis(p.degrees, up) * forward;
    platform::RaycastHit hit;
    // Triggers are passed through, so a wall or bike behind one is still seen.
    if (!physics.raycast(origin, dir, hit, length, mask, platform::TriggerPolicy::Ignore)) continue;
    if (!hit.collider) continue;
    // The rider's own bike is no obstacle.
    if (hit.object && (hit.object == &gameObject() || hit.object->transform().isChildOf(self)))
      continue;
    any = true;
    const float fraction = length > 0 ? clamp(hit.distance / length, 0, 1) : 1;
    sum += p.weight * (1 - fraction);
  }
  raycasting = any;
  newInputSteer = any ? sum : 0;
  ignoreWaypointNow = any && std::fabs(newInputSteer) > 0.5f;
}

void BikeAIController::ApplyTorques() {
  BikeControl* bike = bikeController.get();
  if (!bike) return;
  float throttle = 0;
  if (bike->accel >= 0) {
    throttle = motorInput;
    if (limitSpeed) throttle *= clamp(10 * (1 - shareOf(bike->speed, maximumSpeed)), 0, 1);
  }
  bike->accel = throttle;
  const float dt = platform::gameTime().deltaTime();
  if (smoothedSteer)
    bike->steer += (steerInput - bike->steer) * clamp(15 * dt, 0, 1);
  else
    bike->steer = steerInput;
  bike->brake = bike->accel < 0;
}

void BikeAIController::onTriggerEnter(platform::Collider& other) {
  if (auto* zone = other.gameObject().getComponent<BrakeZone>()) {
    inBrakeZone = true;
    maximumSpeedInBrakeZone = zone->targetSpeed;
  }
}

void BikeAIController::onTriggerExit(platform::Collider& other) {
  if (other.gameObject().getComponent<BrakeZone>()) {
    maximumSpeedInBrakeZone = 0;
    inBrakeZone = false;
  }
}
