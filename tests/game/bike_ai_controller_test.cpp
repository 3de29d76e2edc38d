#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bike/BikeControl.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh.h"
#include "shared/BrakeZone.h"
#include "shared/WaypointContainer.h"
#include "standings/BikeAIController.h"

using namespace platform;

namespace {

constexpr float kWheelHeight = 0.4f;

// A rider at the origin facing +z with its front wheel ahead of it, its bike controller switched
// off (the tests play the bike), and a waypoint container.
class RiderDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    World& w = engine.world();
    track = &w.createObject("Track").addComponent<WaypointContainer>();
    track->waypoints = {{0, 0, 100}, {0, 0, 200}, {0, 0, 300}};
    rider = &w.createObject("Rider");
    rider->setActive(false);
    auto& wheel = w.createObject("AxleFront", rider);
    wheel.transform().setLocalPosition({0, kWheelHeight, 0.7f});
    bike = &rider->addComponent<BikeControl>();
    bike->setEnabled(false);
    ai = &rider->addComponent<BikeAIController>();
    ai->frontWheel = wheel.handle();
    rider->setActive(true);
    engine.frame();  // start step: finds the bike and the waypoints, makes the navigator
    bike->NeutralGear = false;
  }

  // A flat square of road under the rider, so the navigator has somewhere to plan.
  void buildRoad() {
    Mesh m;
    const float h = 400;
    m.vertices = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
    m.indices = {0, 2, 1, 1, 2, 3};
    NavBuildSettings s;
    s.agentRadius = 1;
    s.agentHeight = 1;
    s.cellSize = 1;
    s.tileCells = 64;
    ASSERT_TRUE(NavMesh::of(engine).build({&m}, s));
  }

  Engine engine;
  WaypointContainer* track = nullptr;
  GameObject* rider = nullptr;
  BikeControl* bike = nullptr;
  BikeAIController* ai = nullptr;
};

TEST_F(RiderDriver, StartMakesANavigatorChildWithTheRidersAgent) {
  GameObject* nav = ai->navigatorObject.get();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->name(), "Navigator");
  EXPECT_EQ(nav->transform().parent(), &rider->transform());
  NavMeshAgent* agent = ai->navigator.get();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->radius, 1);
  EXPECT_EQ(agent->speed, 1);
  EXPECT_EQ(agent->height, 1);
  EXPECT_EQ(agent->avoidancePriority, 99);
  EXPECT_EQ(ai->bikeController.get(), bike);
  EXPECT_EQ(ai->waypointsContainer.get(), track);
  // Every frame the navigator sits on the bike's axis at the front wheel.
  ai->setEnabled(true);
  engine.frame();
  EXPECT_NEAR(nav->transform().localPosition().x, 0, 1e-5);
  EXPECT_NEAR(nav->transform().localPosition().y, kWheelHeight, 1e-5);
  EXPECT_NEAR(nav->transform().localPosition().z, 0.7f, 1e-5);
}

TEST_F(RiderDriver, AWaypointCountsAsPassedOnlyStrictlyInsideThePassRadius) {
  struct Case {
    float distance;
    int from, expected;
  } cases[] = {
      {39.9f, 0, 1},
      {40.0f, 0, 0},
      {10.0f, 2, 0},  // after the last one, back to the first
      {45.0f, 2, 2},
  };
  for (const Case& c : cases) {
    ai->currentWaypoint = c.from;
    // The waypoint's height does not count: it is measured at the rider's own height.
    Vec3 w = track->waypoints[static_cast<size_t>(c.from)];
    rider->transform().setPosition({w.x, w.y - 30, w.z - c.distance});
    ai->Navigation();
    EXPECT_EQ(ai->currentWaypoint, c.expected) << "distance " << c.distance << " from " << c.from;
  }
}

TEST_F(RiderDriver, ThrottleFollowsSpeedTurnsObstaclesAndBrakeZones) {
  struct Case {
    float speed;
    bool neutral;
    float obstacle;
    float zoneTarget;  // 0: outside any zone
    float expected;
  } cases[] = {
      {9.9f, false, 0.8f, 0, 1},      // slow: full throttle whatever the steering
      {9.9f, true, 0, 0, 0},          // in neutral nothing
      {10, false, 0, 0, 1},           // straight ahead
      {10, false, 0.4f, 0, 0.8f},     // half the obstacle steering comes off
      {60, false, 1.6f, 0, 0.2f},     // obstacle pull below the half floor
      {60, false, -2.5f, 0, -0.25f},  // and below zero: a braking frame
      {60, true, 0, 0, 0},            // neutral at speed
      {0, false, 0, 50, 1},           // brake zone: full at standstill
      {25, false, 0, 50, 0.5f},       //   half at half the target
      {50, false, 0, 50, 0},          //   none at the target
      {70, false, 0, 50, 0},          //   or above it
      {150, false, 0, 50, 0},         //   even far above: a shut throttle, never the brake
      {80, true, 0, 50, 0},           //   nor in neutral
      {25, true, 0, 50, 0},           //   and none in neutral
  };
  for (const Case& c : cases) {
    bike->speed = c.speed;
    bike->NeutralGear = c.neutral;
    ai->newInputSteer = c.obstacle;
    ai->ignoreWaypointNow = std::fabs(c.obstacle) > 0.5f;
    ai->inBrakeZone = c.zoneTarget > 0;
    ai->maximumSpeedInBrakeZone = c.zoneTarget;
    ai->Navigation();
    EXPECT_NEAR(ai->motorInput, c.expected, 1e-5)
        << "speed " << c.speed << " obstacle " << c.obstacle << " zone " << c.zoneTarget;
  }
  // A rider told to take bends faster (the "Hard" pace) scales the zone's speed.
  struct Bend {
    float factor, speed, expected;
  };
  for (Bend b : {Bend{1.4f, 35, 0.5f}, Bend{1.4f, 70, 0}, Bend{1, 35, 0.3f}}) {
    bike->speed = b.speed;
    bike->NeutralGear = false;
    ai->newInputSteer = 0;
    ai->ignoreWaypointNow = false;
    ai->inBrakeZone = true;
    ai->maximumSpeedInBrakeZone = 50;
    ai->bendSpeedFactor = b.factor;
    ai->Navigation();
    EXPECT_NEAR(ai->motorInput, b.expected, 1e-5) << "factor " << b.factor << " at " << b.speed;
  }
}

TEST_F(RiderDriver, SteeringBlendsThePathWithObstaclesAndMirrorsForAFallenRider) {
  buildRoad();
  // A waypoint ahead and to the right: the path leaves at 20 degrees, W = 1.5 sin 20.
  const float a = 20 * 3.14159265f / 180;
  track->waypoints = {{300 * std::sin(a), 0, 300 * std::cos(a)}};
  ai->currentWaypoint = 0;
  ai->Navigation();  // sets the destination; the agent plans on the next frame
  ai->navigator->update();
  const float W = 1.5f * std::sin(a);
  struct Case {
    bool crash;
    float accel, obstacle;
    bool ignore;
    float expected;
  } cases[] = {
      {false, 0, 0, false, W},
      {false, 0, -0.2f, false, W - 0.2f},
      {false, 0, -0.7f, true, -0.7f},        // strong obstacle pull: the path is left out
      {false, 0, 0.9f, false, 1},            // clamped
      {true, 0.5f, -0.2f, false, W - 0.2f},  // fallen but still driving: as usual
      {true, 0, -0.2f, false, -W + 0.2f},    // fallen, no throttle: both terms turn round
      {true, -1, 0.3f, false, -W - 0.3f},
  };
  for (const Case& c : cases) {
    bike->crash = c.crash;
    bike->accel = c.accel;
    ai->newInputSteer = c.obstacle;
    ai->ignoreWaypointNow = c.ignore;
    ai->Navigation();
    EXPECT_NEAR(ai->steerInput, c.expected, 0.02f)
        << "crash " << c.crash << " accel " << c.accel << " obstacle " << c.obstacle;
  }
}

TEST_F(RiderDriver, TheSpeedCapCutsThrottleFromNinetyPercent) {
  struct Case {
    bool limit;
    float cap, speed, accelBefore, motor, expected;
  } cases[] = {
      {true, 100, 0, 0, 1, 1},
      {true, 100, 90, 0, 1, 1},
      {true, 100, 95, 0, 1, 0.5f},
      {true, 100, 100, 0, 1, 0},
      {true, 100, 130, 0, 1, 0},
      {false, 100, 130, 0, 1, 1},
      {true, -0.5f, 50, 0, 1, 1},    // a cap below zero cuts nothing
      {true, 0, 0, 0, 1, 0},         // a cap of zero: standing still is already at it
      {true, 100, 50, -0.2f, 1, 0},  // after a braking frame, one frame of nothing
      {true, 100, 50, 0, -0.3f, -0.3f},
  };
  for (const Case& c : cases) {
    ai->limitSpeed = c.limit;
    ai->maximumSpeed = c.cap;
    ai->motorInput = c.motor;
    bike->speed = c.speed;
    bike->accel = c.accelBefore;
    ai->ApplyTorques();
    EXPECT_NEAR(bike->accel, c.expected, 1e-5) << "cap " << c.cap << " speed " << c.speed;
    EXPECT_EQ(bike->brake, c.expected < 0);
  }
}

TEST_F(RiderDriver, SteeringEasesTowardsItsInputUnlessTheFrameIsLong) {
  struct Case {
    bool smoothed;
    float frame, expected;
  } cases[] = {
      {true, 1.0f / 60, 0.25f},  // a quarter of the way at 60 frames a second
      {true, 1.0f / 15, 1},      // straight there from 1/15 s on
      {true, 0.2f, 1},
      {false, 1.0f / 60, 1},
  };
  for (const Case& c : cases) {
    engine.frame(c.frame);
    bike->steer = 0;
    ai->steerInput = 1;
    ai->smoothedSteer = c.smoothed;
    ai->motorInput = 0;
    ai->ApplyTorques();
    EXPECT_NEAR(bike->steer, c.expected, 1e-4) << "frame " << c.frame;
  }
}

TEST_F(RiderDriver, BrakeZonesAreEnteredAndLeftByTheirMarker) {
  World& w = engine.world();
  auto& zoneA = w.createObject("ZoneA");
  zoneA.addComponent<BrakeZone>().targetSpeed = 50;
  auto& colliderA = zoneA.addComponent<BoxCollider>();
  auto& zoneB = w.createObject("ZoneB");
  zoneB.addComponent<BrakeZone>().targetSpeed = 70;
  auto& colliderB = zoneB.addComponent<BoxCollider>();
  auto& plain = w.createObject("Gate").addComponent<BoxCollider>();

  ai->onTriggerEnter(plain);
  EXPECT_FALSE(ai->inBrakeZone);
  ai->onTriggerEnter(colliderA);
  EXPECT_TRUE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 50);
  ai->onTriggerEnter(colliderB);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 70);
  // Zones are not counted: leaving either one ends the slowing down.
  ai->onTriggerExit(colliderA);
  EXPECT_FALSE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 0);
  ai->onTriggerExit(plain);
  EXPECT_FALSE(ai->inBrakeZone);
}

TEST_F(RiderDriver, WithoutWaypointsItSaysSoAndKeepsItsLastInputs) {
  ai->motorInput = 0.3f;
  ai->steerInput = -0.2f;
  LogCapture log;
  track->waypoints.clear();
  ai->Navigation();
  track->gameObject().setActive(false);
  ai->waypointsContainer = nullptr;
  ai->Navigation();
  EXPECT_EQ(log.count("Waypoints Container Doesn't Have Any Waypoints!"), 1);
  EXPECT_EQ(log.count("Waypoints Container Couldn't Found!"), 1);
  EXPECT_EQ(ai->motorInput, 0.3f);
  EXPECT_EQ(ai->steerInput, -0.2f);
}

// ---- obstacle probes ----------------------------------------------------------------------

// A thin plate square across the probe at `degrees`, its near face `distance` from the rider.
GameObject& plateOnProbe(World& w, float degrees, float distance, const char* name = "Plate",
                         GameObject* parent = nullptr) {
  auto& o = w.createObject(name, parent);
  const float a = degrees * 3.14159265f / 180;
  const float centre = distance + 0.05f;
  o.transform().setPositionAndRotation({centre * std::sin(a), kWheelHeight, centre * std::cos(a)},
                                       Quat::euler(0, degrees, 0));
  o.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.1f});
  return o;
}

TEST_F(RiderDriver, EachProbeSteersAwayInProportionToHowCloseItsHitIs) {
  struct Case {
    float degrees, distance, expected;
    bool ignore;
  } cases[] = {
      {7, 5, -0.75f, true},  // tight right: strong enough to leave the path out
      {-7, 5, 0.75f, true},      {25, 10, -0.25f, false},    // wide probes weigh half
      {-25, 10, 0.25f, false},   {90, 2, -1.0f / 3, false},  // side probes are short
      {-90, 2, 1.0f / 3, false}, {7, 10, -0.5f, false},  // exactly 0.5 does not leave the path out
      {7, 20, 0, false},  // at the probe's very end: no pull, but still a hit
  };
  for (const Case& c : cases) {
    GameObject& plate = plateOnProbe(engine.world(), c.degrees, c.distance);
    engine.frame();
    ai->FixedRaycasts();
    EXPECT_TRUE(ai->raycasting) << c.degrees << " at " << c.distance;
    EXPECT_NEAR(ai->newInputSteer, c.expected, 0.01f) << c.degrees << " at " << c.distance;
    EXPECT_EQ(ai->ignoreWaypointNow, c.ignore) << c.degrees << " at " << c.distance;
    engine.world().destroy(plate);
    engine.frame();
  }
}

TEST_F(RiderDriver, ClearProbesAWallSquareAcrossAndWhatDoesNotCount) {
  ai->FixedRaycasts();
  EXPECT_FALSE(ai->raycasting);
  EXPECT_EQ(ai->newInputSteer, 0);
  EXPECT_FALSE(ai->ignoreWaypointNow);

  World& w = engine.world();
  // A wall straight across, 8 m ahead: each pair hits it at the same distance and cancels.
  auto& wall = w.createObject("Wall");
  wall.transform().setPosition({0, kWheelHeight, 8.5f});
  wall.addComponent<BoxCollider>().setSize({40, 2, 1});
  engine.frame();
  ai->FixedRaycasts();
  EXPECT_TRUE(ai->raycasting);
  EXPECT_NEAR(ai->newInputSteer, 0, 1e-4);
  EXPECT_FALSE(ai->ignoreWaypointNow);
  w.destroy(wall);

  // A trigger in front of a solid box: the probe passes through it and reports the box.
  auto& behind = plateOnProbe(w, 7, 10, "Behind");
  auto& trigger = plateOnProbe(w, 7, 4, "Trigger");
  trigger.getComponent<BoxCollider>()->setIsTrigger(true);
  engine.frame();
  ai->FixedRaycasts();
  EXPECT_TRUE(ai->raycasting);
  EXPECT_NEAR(ai->newInputSteer, -0.5f, 0.01f) << "the box 10 m out, not the trigger at 4 m";
  w.destroy(behind);
  engine.frame();
  ai->FixedRaycasts();
  EXPECT_FALSE(ai->raycasting) << "a trigger alone is no obstacle";
  w.destroy(trigger);
  // A part of the rider's own bike in front of a solid obstacle: clear.
  plateOnProbe(w, 7, 10, "Behind");
  plateOnProbe(w, 7, 4, "Fairing", rider);
  engine.frame();
  ai->FixedRaycasts();
  EXPECT_FALSE(ai->raycasting);
  EXPECT_EQ(ai->newInputSteer, 0);
}

TEST_F(RiderDriver, TheProbesRunWithThePhysicsStepsNotWithTheFrames) {
  World& w = engine.world();
  plateOnProbe(w, 7, 5);
  // Paused: frames go on, physics steps do not, and neither do the probes.
  engine.time().setTimeScale(0);
  engine.runFrames(3);
  EXPECT_FALSE(ai->raycasting);
  engine.time().setTimeScale(1);
  engine.runFrames(2);  // a step is 0.02 s, a frame 1/60 s
  EXPECT_TRUE(ai->raycasting);
  EXPECT_NEAR(ai->newInputSteer, -0.75f, 0.01f);
}

}  // namespace
