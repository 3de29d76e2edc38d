/*
 * Checks the autopilot twice over: first the racing line it follows, built from hand-made
 * waypoints whose bends and speeds can be worked out on paper, then whole rides through the
 * Gameplay scene. In the fixture, fresh() makes the engine, load() starts a level and fills bike,
 * control and track, and attach() adds the pilot. ride() then runs the engine frame by frame and
 * measures the bike against the track's own geometry rather than trusting the pilot's figures. So
 * load() has to come before attach(), ride() and the helpers that read the bike or the track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/sim/autopilot.h"
#include "bike/BikeAnimation.h"
#include "bike/BikeControl.h"
#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "race/GameManager.h"

using namespace platform;

namespace {

constexpr float kPiF = 3.14159265f;

// ---- the line ------------------------------------------------------------------------------

// Waypoints every `spacing` m round a circle, turning right (+z towards +x) or left.
std::vector<Vec3> circle(float radius, float spacing, bool right) {
  std::vector<Vec3> w;
  // The count is cut to a whole number and the angle divided by it, so the ring closes evenly:
  // radius 50 and spacing 25 give 12.57, hence 12 points about 26.2 m apart.
  int n = static_cast<int>(2 * kPiF * radius / spacing);
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPiF * static_cast<float>(i) / static_cast<float>(n);
    // The ring starts at +x. Heading for -z from there keeps the centre on the rider's right,
    // heading for +z keeps it on the left.
    w.push_back({radius * std::cos(a), 0, (right ? -1.0f : 1.0f) * radius * std::sin(a)});
  }
  return w;
}

TEST(RacingLine, CircleReadsAsItsBendWithTheGripSpeed) {
  sim::RacingLine::Limits limits;
  for (bool right : {true, false}) {
    sim::RacingLine line;
    line.build(circle(50, 25, right), limits);
    // Twelve straight chords would add up to only about 310.6 m against a circumference of 314.2
    // m, so the 2 m tolerance demands a line that curves between its waypoints.
    EXPECT_NEAR(line.length(), 2 * kPiF * 50, 2) << "right " << right;
    for (float d : {0.0f, 40.0f, 150.0f, 300.0f}) {
      // Curvature is one over the radius, 1/50 = 0.02, positive for a right-hand bend.
      EXPECT_NEAR(line.curvatureAt(d), right ? 0.02f : -0.02f, 0.001f) << d;
      // Grip allows v²/r up to the lateral limit, so v = sqrt(grip · r); the yaw rate v/r allows v
      // = rate · r. The lower of the two holds.
      EXPECT_NEAR(line.speedAt(d),
                  std::min(std::sqrt(limits.lateralGrip * 50), limits.maxYawRate * 50), 0.5f)
          << d;
      EXPECT_NEAR(distance(line.pointAt(d), Vec3{}), 50, 0.3f) << d;
    }
  }
}

TEST(RacingLine, SlowsAtTheBrakingRateBeforeATightBend) {
  // A stadium: 400 m straights joined by half circles of 30 m, waypoints every 10 m.
  std::vector<Vec3> w;
  for (int z = 0; z < 400; z += 10) w.push_back({0, 0, static_cast<float>(z)});
  // Stops one step short of the half circle's end, because the next loop starts with that point,
  // (60, 0, 400). The second bend likewise leaves its end to the first waypoint, so no point is
  // doubled.
  for (int k = 0; k < 9; ++k) {
    float a = kPiF * static_cast<float>(k) / 9;
    w.push_back({30 - 30 * std::cos(a), 0, 400 + 30 * std::sin(a)});
  }
  for (int z = 400; z > 0; z -= 10) w.push_back({60, 0, static_cast<float>(z)});
  for (int k = 0; k < 9; ++k) {
    float a = kPiF * static_cast<float>(k) / 9;
    w.push_back({30 + 30 * std::cos(a), 0, -30 * std::sin(a)});
  }
  sim::RacingLine::Limits limits;
  sim::RacingLine line;
  line.build(w, limits);
  const float bend = std::min(std::sqrt(limits.lateralGrip * 30), limits.maxYawRate * 30);
  // The half circle is 30π m long, so 15π m past the end of the straight is its middle.
  EXPECT_NEAR(line.speedAt(400 + 15 * kPiF), bend, 0.05f * bend) << "mid-bend";
  // Halfway down the straight it is already slowing for the bend 200 m on.
  EXPECT_NEAR(line.speedAt(200), std::sqrt(bend * bend + 2 * limits.braking * 200), 2.0f);
  // Being under the cap shows that braking for the bend, not the top speed, sets the speed here.
  EXPECT_LT(line.speedAt(200), limits.topSpeed);
  EXPECT_LT(line.speedAt(350), line.speedAt(200));
  EXPECT_GT(line.speedAt(350), bend);
}

// ---- riding the race scene -----------------------------------------------------------------

// What a ride did, measured on the road itself.
struct RideLog {
  float progress = 0;  // m along the centre line, forward positive
  float worstOff = 0;  // m from the centre line, horizontally
  float topSpeed = 0;
  float seconds = 0;
  bool reversed = false;
  bool wentBack = false;  // the autopilot's own progress or waypoint ever went back
};

class AutopilotRace : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // A new engine: its clocks, and so the phase of the physics steps, start from zero.
  void fresh() {
    // Destroys the old engine first; the assignment below would otherwise build the new one while
    // the old still lives.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine().scenes().setBuildList(content::loadBuildList(loader));
    AudioListener::setPaused(false);
    // A static flag outlives the engine, so it is set on each fresh start and no test inherits it.
    GameManager::Issound = false;
  }
  Engine& engine() { return *engine_; }
  void load(int level) {
    UIHandlerV2::lvlnumber = level;
    engine().scenes().loadScene("Gameplay");
    engine().frame();
    GameManager* gm = GameManager::instance.get();
    // A fatal check here returns from load() only. The calling test runs on with the pointers it
    // had before, null on a first load.
    ASSERT_NE(gm, nullptr);
    bike = gm->PlayerBike.get();
    control = bike->getComponent<BikeControl>();
    ASSERT_TRUE(control->activeControl);
    char name[32];
    std::snprintf(name, sizeof name, "tracks/level%02d.json", level);
    track = content::trackGeometry(KESTROVA_SOURCE_DIR "/content", name, true);
  }
  sim::Autopilot& attach(float pace) {
    auto& pilot = engine().world().createObject("Autopilot").addComponent<sim::Autopilot>();
    pilot.pace = pace;
    return pilot;
  }
  // The middle of a straight part of the lap.
  float straight() const {
    // Tries every 10 m from 100 m on until the radius is at least 300 m at the spot and 30 m to
    // either side. The search ends only at such a place, so the track must have one.
    float d = 100;
    while (track->radiusAt(d - 30) < 300 || track->radiusAt(d) < 300 ||
           track->radiusAt(d + 30) < 300)
      d += 10;
    return d;
  }
  float halfWidth() const { return track->centreLine.roadWidth() / 2; }
  float along() const { return track->distanceOf(bike->transform().position()); }
  float offRoad() const {
    // Only x and z are compared, so hills and suspension travel do not count as leaving the road.
    Vec3 p = bike->transform().position();
    Vec3 c = track->poseAt(along()).position;
    return std::hypot(p.x - c.x, p.z - c.z);
  }
  // Frames until the bike has gone `metres` along the road or `limit` s of game time passed.
  RideLog ride(const sim::Autopilot& pilot, float metres, float limit) {
    RideLog log;
    const float lap = track->lapLength();
    // Starting from the pilot's present values lets a test call ride() again on a pilot that has
    // already been riding.
    float last = along(), travelled = pilot.travelled;
    int waypoint = -1;
    while (log.progress < metres && log.seconds < limit) {
      engine().frame();
      log.seconds += engine().time().deltaTime();
      float now = along(), step = now - last;
      // Crossing the line makes the distance jump by a lap. On a 1000 m lap, 998 to 3 reads as
      // -995 and becomes +5; rolling back over it reads +995 and becomes -5. This holds while a
      // frame's move is under half a lap.
      if (step > lap / 2) step -= lap;
      if (step < -lap / 2) step += lap;
      log.progress += step;
      last = now;
      log.worstOff = std::max(log.worstOff, offRoad());
      log.topSpeed = std::max(log.topSpeed, control->speed);
      log.reversed |= pilot.reverseTime > 0;
      // Waypoints count up, wrapping to 0 only from the last one.
      bool backWaypoint =
          waypoint >= 0 && pilot.waypoint < waypoint &&
          !(pilot.waypoint == 0 && waypoint + 1 >= static_cast<int>(track->waypoints.size()));
      // With 40 waypoints, 39 to 0 passes as a new lap while 38 to 0 counts as going back. The
      // first frame has no earlier waypoint to compare.
      log.wentBack |= pilot.travelled < travelled || backWaypoint;
      travelled = pilot.travelled;
      waypoint = pilot.waypoint;
    }
    return log;
  }

  std::unique_ptr<Engine> engine_;
  GameObject* bike = nullptr;
  BikeControl* control = nullptr;
  std::shared_ptr<const content::TrackGeometry> track;
};

TEST_F(AutopilotRace, FullPaceRidesALapOfLevelOneOnTheRoad) {
  load(1);
  sim::Autopilot& pilot = attach(1);
  // From the grid behind the line, over it, round, and over it again.
  const float toLine = track->lapLength() - along();
  RideLog log = ride(pilot, toLine + track->lapLength(), 120);
  EXPECT_GE(log.progress, toLine + track->lapLength()) << "in " << log.seconds << " s";
  // Tighter than the ride's 120 s limit, so a lap that is merely slow still completes and fails
  // here with its real time.
  EXPECT_LT(log.seconds, 90);
  EXPECT_LT(log.worstOff, halfWidth());
  EXPECT_FALSE(log.reversed) << "never stuck";
  EXPECT_FALSE(log.wentBack);
  EXPECT_GT(log.topSpeed, 140);
  EXPECT_EQ(control->crash, false);
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EveryLevel : public AutopilotRace, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, FullPaceKeepsToTheRoadOverTheFirst600m) {
  load(GetParam());
  sim::Autopilot& pilot = attach(1);
  // 600 m within 40 s asks for an average of at least 15 m/s from a standing start.
  RideLog log = ride(pilot, 600, 40);
  EXPECT_GE(log.progress, 600) << "in " << log.seconds << " s";
  EXPECT_LT(log.worstOff, halfWidth());
  EXPECT_FALSE(log.reversed);
  EXPECT_FALSE(log.wentBack);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 11));

TEST_F(AutopilotRace, PaceScalesTheSpeedAndZeroStandsStill) {
  load(1);
  const Vec3 start = bike->transform().position();
  sim::Autopilot& pilot = attach(0);
  for (int i = 0; i < 300; ++i) {
    engine().frame();
    ASSERT_EQ(control->accelFwd, 0) << "frame " << i;
    ASSERT_EQ(control->accelBack, 0) << "frame " << i;
  }
  EXPECT_LT(distance(bike->transform().position(), start), 0.3f);
  EXPECT_EQ(pilot.stuckTime, 0) << "standing still on purpose is not being stuck";

  pilot.pace = 0.5f;
  RideLog half = ride(pilot, 600, 60);
  // Loading again puts a bike back on the grid, so both paces are timed over the same 600 m.
  load(1);
  RideLog full = ride(attach(1), 600, 60);
  ASSERT_GE(half.progress, 600);
  ASSERT_GE(full.progress, 600);
  EXPECT_GT(half.seconds, 1.2f * full.seconds);
  // The line's limit is multiplied by 2.7 to compare it with the speed BikeControl reports.
  const float top = sim::RacingLine::Limits{}.topSpeed * 2.7f;
  EXPECT_LT(half.topSpeed, 0.55f * top);
  EXPECT_GT(full.topSpeed, 0.6f * top);
  EXPECT_LT(half.worstOff, full.worstOff + 0.5f);
}

TEST_F(AutopilotRace, HeldStillItBacksOffSteeringTheOtherWayThenGoesAgain) {
  load(1);
  // Pointing 30 degrees right of the road, held where it stands.
  content::Pose road = track->poseAt(straight());
  // The tangent of 30 degrees is about 0.58, which gives the heading.
  bike->transform().setPositionAndRotation(
      road.position + road.up * 0.75f,
      Quat::lookRotation(road.forward + road.right * 0.58f, road.up));
  auto* body = bike->getComponent<Rigidbody>();
  // A kinematic body is not moved by forces, so full throttle gets the bike nowhere.
  body->setIsKinematic(true);
  sim::Autopilot& pilot = attach(1);
  // -1 means not seen yet.
  float t = 0, reverseFrom = -1, reverseTo = -1, steerBefore = 0, steerBack = 0;
  while (t < 6 && reverseTo < 0) {
    engine().frame();
    t += engine().time().deltaTime();
    if (control->accelBack < 0) {
      if (reverseFrom < 0) reverseFrom = t;
      steerBack = control->steerAmount;
      EXPECT_EQ(control->accelFwd, 0);
    } else if (reverseFrom < 0) {
      // Overwritten each frame until reversing starts, so it ends up as the last steering before
      // the pilot backs off.
      steerBefore = control->steerAmount;
    } else if (control->accelFwd > 0) {
      reverseTo = t;
    }
  }
  EXPECT_GT(reverseFrom, 2.5f) << "a moment at rest is not stuck";
  EXPECT_LT(reverseFrom, 4);
  EXPECT_GT(reverseTo - reverseFrom, 0.5f);
  EXPECT_LT(reverseTo - reverseFrom, 3);
  EXPECT_LT(steerBefore, -0.5f) << "turning left, back to the road";
  EXPECT_GT(steerBack, 0.5f);

  body->setIsKinematic(false);
  RideLog log = ride(pilot, 150, 30);
  EXPECT_GE(log.progress, 150);
  EXPECT_FALSE(log.wentBack);
}

TEST_F(AutopilotRace, BacksOutWhenItsFrontWheelClimbsABarrier) {
  load(1);
  // Across the road, nose a hand's width from the right-hand barrier.
  content::Pose road = track->poseAt(straight());
  bike->transform().setPositionAndRotation(
      road.position + road.right * (halfWidth() + 1.2f) + road.up * 0.75f,
      Quat::lookRotation(road.right, road.up));
  sim::Autopilot& pilot = attach(1);
  RideLog log = ride(pilot, 150, 30);
  EXPECT_TRUE(log.reversed);
  EXPECT_GE(log.progress, 150) << "in " << log.seconds << " s";
  EXPECT_FALSE(log.wentBack);
  // An up vector with y above 0.9 leans less than about 26 degrees.
  EXPECT_GT(bike->transform().up().y, 0.9f) << "upright";
  EXPECT_LT(offRoad(), halfWidth());
}

TEST_F(AutopilotRace, LetsGoWhileCrashedAndRidesOnAfter) {
  load(1);
  sim::Autopilot& pilot = attach(1);
  ride(pilot, 100, 20);
  // Shows the throttle was open before the fall, so the zeros below mean it was let go.
  ASSERT_GT(control->accelFwd, 0);
  auto* rider = bike->getComponentInChildren<BikeAnimation>();
  ASSERT_NE(rider, nullptr);
  rider->BikeCrash();  // the rider is thrown off and stays down for the rest time
  ASSERT_TRUE(control->crash);
  for (int i = 0; i < 60 * 4; ++i) {
    engine().frame();
    ASSERT_TRUE(control->crash) << "frame " << i;
    ASSERT_EQ(control->accelFwd, 0) << "frame " << i;
    ASSERT_EQ(control->accelBack, 0) << "frame " << i;
    ASSERT_EQ(control->steerAmount, 0) << "frame " << i;
  }
  EXPECT_EQ(pilot.reverseTime, 0) << "lying still after a fall is not being stuck";
  for (int i = 0; i < 120 && control->crash; ++i) engine().frame();
  ASSERT_FALSE(control->crash) << "back in the saddle after the rest time";
  engine().runFrames(2);
  EXPECT_GT(control->accelFwd, 0);
}

TEST_F(AutopilotRace, SameStartSameRide) {
  Vec3 end[2];
  for (Vec3& e : end) {
    fresh();
    load(4);
    // The distance is out of reach, so the 20 s limit ends both rides after the same game time.
    ride(attach(1), 1e9f, 20);
    e = bike->transform().position();
  }
  // Compared without a tolerance: the slightest drift between the two rides fails.
  EXPECT_EQ(end[0], end[1]);
}

}  // namespace
