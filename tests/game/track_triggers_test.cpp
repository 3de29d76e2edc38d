/*
 * Rides real physics bodies through the track's trigger boxes and checks what each trigger changes
 * in the race controller, the bikes and the shared pace flag. It also times the objects that act
 * after being shown. The base fixture wires up a controller with its texts, sound and signs; a
 * test places triggers along z and moves bikes with rideTo, so contacts come from the physics step
 * and not from direct calls. A second fixture adds the respawn overlay, whose tests show it and
 * then advance game time to just before and just after each expected step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bike/BikeControl.h"
#include "game_types.h"
#include "menu/UIHandlerV2.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "race/Chacemissed.h"
#include "race/CheckpointPicked.h"
#include "race/CheckpointPicked1.h"
#include "race/DisableEffect.h"
#include "race/GameManager.h"
#include "race/RespawnPoint.h"
#include "shared/SceneNames.h"
#include "shared/WaypointContainer.h"
#include "standings/PositionManager.h"
#include "standings/SpeedAjustment.h"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;

// A race controller, the player's bike and empty space along +z; bikes are bodies without
// gravity, ridden by setting their velocity, with their tagged collider two levels below the
// top object as on the real bikes.
class TrackTriggers : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    UIHandlerV2::lvlnumber = 1;
    SpeedAjustment::followplayerspeed = false;
    PhysicsWorld::of(engine);
    World& w = engine.world();
    w.beginBatch();
    player = &bike("PlayerBike", tags::Player, tags::pcollider, -10);
    gm = &w.createObject("GameManager").addComponent<GameManager>();
    gm->Bikes = {player->handle()};
    sound = &w.createObject("CheckpointSound").addComponent<AudioSource>();
    sound->playOnAwake = false;
    gm->Checkpointpicksound = sound;
    gm->checkpointspicked_text = &w.createObject("Picked").addComponent<Text>();
    // The sign is switched off in two separate ways: the object can be inactive, or its image can
    // be disabled while the object stays active. Tests therefore check the two apart.
    auto& sign = w.createObject("WrongWay");
    signImage = &sign.addComponent<Image>();
    sign.setActive(false);
    gm->wrongway = sign.handle();
    auto& alert = w.createObject("ChanceMissed");
    alert.setActive(false);
    gm->Chancemissiedalert = alert.handle();
    start = &w.createObject("Start");
    w.endBatch();
    ASSERT_EQ(gm->PlayerBike.get(), player);
    // Assigned after the batch, once the controller has set itself up, so each test begins with a
    // known respawn pose.
    gm->RespawnPoint = start->handle();
  }
  // Both values are static and outlive the engine, so they are put back to keep one test from
  // influencing the next.
  void TearDown() override {
    SpeedAjustment::followplayerspeed = false;
    UIHandlerV2::lvlnumber = 0;
  }

  // Bikes ride in lanes of their own so they never push each other.
  GameObject& bike(const std::string& name, const char* rootTag, const char* colliderTag, float z,
                   float lane = 0, GameObject* group = nullptr) {
    World& w = engine.world();
    auto& root = w.createObject(name, group);
    root.setTag(rootTag);
    // Lanes 1.2 apart keep spheres of radius 0.5 from touching, since contact needs a distance of
    // 1. The trigger boxes reach 2 to either side, so bikes in lanes -1.2, 0 and 1.2 all pass
    // through them.
    root.transform().setPosition({lane, 0, z});
    root.addComponent<Rigidbody>().useGravity = false;
    root.addComponent<BikeControl>().setEnabled(false);
    auto& body = w.createObject("Body", &root);
    auto& shape = w.createObject("Collider", &body);
    shape.setTag(colliderTag);
    shape.addComponent<SphereCollider>().setRadius(0.5f);
    return root;
  }
  // Makes a trigger box centred on the track at the given z. It is 2 deep, so a collider of radius
  // 0.5 touches it while the bike's z is within 1.5 of the centre; rides must end further away
  // than that to count as having left.
  template <class T>
  GameObject& trigger(const std::string& name, float z) {
    auto& o = engine.world().createObject(name);
    o.transform().setPosition({0, 0, z});
    auto& box = o.addComponent<BoxCollider>();
    box.setSize({4, 4, 2});
    box.setIsTrigger(true);
    o.addComponent<T>();
    return o;
  }
  // Also works on any object with a BikeControl of its own, such as the group in the group test.
  static float& limit(GameObject& b) {
    return b.getComponent<BikeControl>()->bikeSetting.LimitForwardSpeed;
  }
  // Rides along z at `speed` m/s until it reaches `z` (or stands at it when already there).
  void rideTo(GameObject& b, float z, float speed = 10) {
    auto* body = b.getComponent<Rigidbody>();
    const float from = b.transform().position().z;
    body->setVelocity({0, 0, z > from ? speed : -speed});
    // The half rounds to the nearest whole frame. From -10 to 3 at 10 m/s takes 13 / 10 / 0.02 =
    // 65 frames of 0.2 m. When the bike is already there the count is zero, and the velocity set
    // above is cleared before any frame runs.
    const int steps = static_cast<int>(std::abs(z - from) / speed / kStep + 0.5f);
    for (int i = 0; i < steps; ++i) engine.frame(kStep);
    body->setVelocity({});
    // One more frame at rest, so a ride to the bike's present position still advances the engine
    // once.
    engine.frame(kStep);
  }

  Engine engine;
  GameManager* gm = nullptr;
  GameObject* player = nullptr;
  GameObject* start = nullptr;
  AudioSource* sound = nullptr;
  Image* signImage = nullptr;
};

TEST_F(TrackTriggers, EachCheckpointCountsOnceForThePlayer) {
  trigger<CheckpointPicked>("Checkpoint1", 0);
  trigger<CheckpointPicked>("Checkpoint2", 6);
  LogCapture log;
  rideTo(*player, 3);
  EXPECT_EQ(gm->checkpointspicked_int, 1);
  // The checkpoint has gone from the world after its first contact, which is why riding back and
  // forth below adds nothing.
  EXPECT_EQ(engine.world().find("Checkpoint1"), nullptr);
  rideTo(*player, 12);
  rideTo(*player, -10);  // back through where both were
  rideTo(*player, 12);
  EXPECT_EQ(gm->checkpointspicked_int, 2);
  EXPECT_EQ(gm->checkpointspicked_text->text, "2");
  EXPECT_EQ(sound->playCount(), 2);
  EXPECT_EQ(log.count("entered in pcollider"), 2u);
  EXPECT_EQ(engine.world().find("Checkpoint2"), nullptr);
}

// Both spheres sit at the bike's origin, so they reach the box in the same step. The checkpoint
// has to ignore the second contact itself, because the first one has only just been handled.
TEST_F(TrackTriggers, TwoPlayerCollidersEnteringInOneStepCountOnce) {
  auto& second = engine.world().createObject("Collider2", player);
  second.setTag(tags::pcollider);
  second.addComponent<SphereCollider>().setRadius(0.5f);
  trigger<CheckpointPicked>("Checkpoint", 0);
  rideTo(*player, 5);
  EXPECT_EQ(gm->checkpointspicked_int, 1);
  EXPECT_EQ(sound->playCount(), 1);
}

// Checkpoints, respawn poses and the chance-missed trigger react to the player's collider only,
// compared exactly.
TEST_F(TrackTriggers, OnlyThePlayerColliderTagTriggersTrackTriggers) {
  auto& checkpoint = trigger<CheckpointPicked>("Checkpoint", 0);
  auto& pose = trigger<RespawnPoint>("Pose", 4);
  trigger<Chacemissed>("ChanceTrigger", 8);
  // Includes near misses in capitals and trailing space, and the tag the player's top object
  // carries, which must not count when it is on a collider.
  for (const char* tag : {tags::Aicollider, tags::Player, "Pcollider", "pcollider ", "Untagged"}) {
    auto& other = bike(std::string("Other ") + tag, tags::Ai, tag, -10, 1.2f);
    rideTo(other, 15);
    EXPECT_EQ(gm->checkpointspicked_int, 0) << tag;
    EXPECT_NE(engine.world().find("Checkpoint"), nullptr) << tag;
    EXPECT_EQ(gm->RespawnPoint.get(), start) << tag;
    EXPECT_FALSE(gm->Chancemissiedalert->activeSelf()) << tag;
    // Removed after its ride, so the next bike starts in an empty lane.
    engine.world().destroy(other);
  }
  // The same three triggers must now react to the player, which shows that the earlier silence was
  // not due to a ride that missed them.
  rideTo(*player, 15);
  EXPECT_EQ(gm->checkpointspicked_int, 1);
  EXPECT_EQ(engine.world().find("Checkpoint"), nullptr);
  EXPECT_EQ(gm->RespawnPoint.get(), &pose);
  EXPECT_TRUE(gm->Chancemissiedalert->activeSelf());
  (void)checkpoint;
}

// The stages build on one another: each moves a single bike and then checks all three limits, so a
// change to the wrong bike shows at once. A rider leaving gets 100, not the 150 it came with.
TEST_F(TrackTriggers, TheSpeedGateCapsRidersInsideAndRaisesThePlayerOnExit) {
  trigger<CheckpointPicked1>("SpeedGate", 0);
  auto& rider = bike("Rider", tags::Ai, tags::Aicollider, -10, -1.2f);
  auto& waiting = bike("Waiting", tags::Ai, tags::Aicollider, -10, 1.2f);
  engine.frame(kStep);
  limit(*player) = limit(rider) = limit(waiting) = 150;
  struct Stage {
    GameObject* who;
    float z;
    float rider, waiting, player;
    bool follow;
  };
  const Stage stages[] = {
      {&rider, 0, 87, 150, 150, false},     // inside: capped
      {&rider, 10, 100, 150, 150, false},   // out: released to 100
      {&waiting, 0, 100, 87, 150, false},   // a second rider inside
      {player, 0, 100, 87, 150, false},     // the player entering changes nothing
      {player, 10, 100, 87, 200, true},     // the player leaving raises only the player
      {&waiting, 10, 100, 100, 200, true},  //
      {&rider, -10, 100, 100, 200, true},   // riding back in and out again
  };
  for (const Stage& s : stages) {
    rideTo(*s.who, s.z);
    SCOPED_TRACE(s.who->name() + " to z " + std::to_string(s.z));
    EXPECT_EQ(limit(rider), s.rider);
    EXPECT_EQ(limit(waiting), s.waiting);
    EXPECT_EQ(limit(*player), s.player);
    EXPECT_EQ(SpeedAjustment::followplayerspeed, s.follow);
  }
}

// In a race the riders sit under a group object ("/Riders"), so the top of a rider's collider
// is the group, not the rider's bike.
TEST_F(TrackTriggers, TheSpeedGateFindsTheBikeOfARiderInsideAGroup) {
  trigger<CheckpointPicked1>("SpeedGate", 0);
  auto& riders = engine.world().createObject("Riders");
  auto& rider = bike("Rider", tags::Ai, tags::Aicollider, -10, -1.2f, &riders);
  // From the collider upwards the rider's BikeControl comes first and the group's second. The gate
  // must take the nearer one, so the group's limit has to stay at 150.
  riders.addComponent<BikeControl>().setEnabled(false);  // a stray one on the group is not it
  engine.frame(kStep);
  limit(rider) = limit(riders) = 150;
  rideTo(rider, 0);
  EXPECT_EQ(limit(rider), 87);
  rideTo(rider, 10);
  EXPECT_EQ(limit(rider), 100);
  EXPECT_EQ(limit(riders), 150);
}

TEST_F(TrackTriggers, TheLastRespawnPosePassedWins) {
  auto& a = trigger<RespawnPoint>("PoseA", 0);
  auto& b = trigger<RespawnPoint>("PoseB", 10);
  struct Leg {
    float z;
    GameObject* current;
  };
  // Each leg starts where the last one ended. Riding from 20 back to 5 passes only PoseB, so PoseB
  // stays current until PoseA is passed again on the way to -10.
  for (Leg leg : {Leg{5, &a}, Leg{20, &b}, Leg{5, &b}, Leg{-10, &a}}) {
    rideTo(*player, leg.z);
    EXPECT_EQ(gm->RespawnPoint.get(), leg.current) << "at z " << leg.z;
  }
  auto& rider = bike("Rider", tags::Ai, tags::Aicollider, 20, 1.2f);
  rideTo(rider, 0);
  EXPECT_EQ(gm->RespawnPoint.get(), &a) << "a rider's pass changes nothing";
}

// The respawn overlay with its animator and image, the player at a known spot and the respawn
// pose elsewhere.
class RespawnOverlay : public TrackTriggers {
 protected:
  void SetUp() override {
    TrackTriggers::SetUp();
    World& w = engine.world();
    w.beginBatch();
    overlay = &w.createObject("Respawn");
    // Made inactive before its components are added, so the sequence begins when a test shows it
    // and not during set-up.
    overlay->setActive(false);
    animator = &overlay->addComponent<Animator>();
    image = &overlay->addComponent<Image>();
    image->color = {1, 1, 1, 0.8f};
    overlay->addComponent<DisableEffect>();
    w.endBatch();
    // Well away from the player's spot and turned by 90 degrees, so that both the move and the
    // turn of a respawn can be seen.
    start->transform().setPositionAndRotation({5, 1, 30}, Quat::euler(0, 90, 0));
    gm->Respawneffect = overlay->handle();
    player->transform().setPosition({0, 0, -10});
    engine.frame(kStep);
  }
  double now() { return engine.time().time(); }
  // May overshoot by up to one frame of 0.02 s. Checks keep 0.1 s or so away from an expected
  // step, so the overshoot cannot change their result.
  void runUntil(double t) {
    while (now() < t) engine.frame(kStep);
  }
  // Compares the position only; the rotation is checked separately at the end of the sequence
  // test.
  bool respawned() { return distance(player->transform().position(), {5, 1, 30}) < 1e-3f; }

  GameObject* overlay = nullptr;
  Animator* animator = nullptr;
  Image* image = nullptr;
};

TEST_F(RespawnOverlay, TheSequenceRunsInGameTimeAndStandsStillWhilePaused) {
  // Switched off first, so finding it enabled right after the showing proves that the overlay
  // turned it on.
  animator->setEnabled(false);
  const double t0 = now();
  overlay->setActive(true);
  const Color authored{1, 1, 1, 0.8f};
  struct Check {
    double at;
    bool respawned, animating;
    Color color;
    bool shown, sign;
    float pauseFor = 0;  // seconds of real time at time scale 0 after the check
  };
  // The rows bracket three steps: the player is moved between 2.1 and 2.3 s, the animator stops
  // and the image clears between 2.9 and 3.1 s, and the overlay hides and the sign's image returns
  // between 8.9 and 9.1 s.
  const Check checks[] = {
      {0.0, false, true, authored, true, false},
      {2.1, false, true, authored, true, false, 10},  // a long pause just before the respawn
      {2.3, true, true, authored, true, false},
      {2.9, true, true, authored, true, false},
      {3.1, true, false, Color::clear(), true, false},
      {8.9, true, false, Color::clear(), true, false, 5},
      {9.1, true, false, Color::clear(), false, true},
  };
  for (const Check& c : checks) {
    runUntil(t0 + c.at);
    SCOPED_TRACE("at " + std::to_string(c.at) + " s");
    EXPECT_EQ(respawned(), c.respawned);
    EXPECT_EQ(animator->enabled(), c.animating);
    EXPECT_EQ(image->color, c.color);
    EXPECT_EQ(overlay->activeSelf(), c.shown);
    EXPECT_EQ(signImage->enabled(), c.sign);
    if (c.pauseFor > 0) {
      engine.time().setTimeScale(0);
      // Frames keep running with game time stopped. The pauses of 10 and 5 s far exceed the
      // fraction of a second left before the next step, so a step counted in real time would show
      // up here.
      for (float real = 0; real < c.pauseFor; real += kStep) engine.frame(kStep);
      engine.time().setTimeScale(1);
      EXPECT_EQ(respawned(), c.respawned) << "after the pause";
      EXPECT_EQ(overlay->activeSelf(), c.shown) << "after the pause";
    }
  }
  EXPECT_NEAR(player->transform().rotation().eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(RespawnOverlay, TheWrongWaySignStaysOffForNineSecondsWhileRidingTheWrongWay) {
  auto& track = engine.world().createObject("Track").addComponent<WaypointContainer>();
  // The only waypoint lies far ahead on +z, so riding towards -z takes the player away from it.
  track.waypoints = {{0, 0, 400}};
  auto& standings = player->addComponent<PositionManager>();
  standings.checkBackMoving = true;
  engine.frame(kStep);
  // Away from the waypoint at 3 m per frame, far more than the 1 m the sign needs.
  player->getComponent<Rigidbody>()->setVelocity({0, 0, -60});
  const double t0 = now();
  overlay->setActive(true);
  int framesSignShown = 0;
  while (now() < t0 + 8.95) {
    engine.frame(0.05f);
    // Counts frames in which the sign's object is active although its image is disabled. Some 179
    // frames of 0.05 s fit into 8.95 s, and more than 100 must have it active; without that the
    // image check would prove little.
    framesSignShown += gm->wrongway->activeSelf();
    ASSERT_FALSE(signImage->enabled()) << "at " << now() - t0 << " s";
  }
  EXPECT_GT(framesSignShown, 100) << "the player really rode the wrong way";
  runUntil(t0 + 9.1);
  EXPECT_TRUE(signImage->enabled());
  EXPECT_TRUE(gm->wrongway->activeSelf());
}

// Times are seconds after the overlay was first shown.
TEST_F(RespawnOverlay, StepsPendingWhenHiddenOrShownTwiceStillRun) {
  enum Action { Show, Hide, Check };
  struct Event {
    double at;
    Action action;
    bool shown = false, sign = false;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
  };
  const Case cases[] = {
      // Hidden from outside: the sign still comes back at 9 s.
      {"hidden early", {{4, Hide}, {8.9, Check, false, false}, {9.1, Check, false, true}}},
      // Shown again while shown: no restart.
      {"shown twice", {{5, Show}, {8.9, Check, true, false}, {9.1, Check, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signImage->setEnabled(true);
    const double t0 = now();
    overlay->setActive(true);
    for (const Event& e : c.events) {
      runUntil(t0 + e.at);
      if (e.action == Check) {
        EXPECT_EQ(overlay->activeSelf(), e.shown) << "at " << e.at;
        EXPECT_EQ(signImage->enabled(), e.sign) << "at " << e.at;
      } else {
        overlay->setActive(e.action == Show);
      }
    }
    // Long enough to outlast even a sequence restarted at 5 s, which would end at 14 s, so no step
    // can spill over into the next case.
    runUntil(t0 + 20);
    ASSERT_FALSE(overlay->activeSelf());
  }
}

TEST_F(RespawnOverlay, ShownAgainAfterBeingHiddenItRunsAWholeNewSequence) {
  const double t0 = now();
  overlay->setActive(true);
  runUntil(t0 + 4);
  overlay->setActive(false);
  runUntil(t0 + 6);
  // The first showing has already moved the player to the respawn pose, so it is taken away again;
  // otherwise respawned() would be true before the second sequence did anything.
  player->transform().setPosition({0, 0, -10});
  overlay->setActive(true);
  EXPECT_EQ(image->color, (Color{1, 1, 1, 0.8f})) << "the fade starts from the authored colour";
  EXPECT_TRUE(animator->enabled());
  EXPECT_FALSE(signImage->enabled());
  // Times are still counted from the first showing. The second one starts at 6 s, so its steps
  // fall 6 s later: the respawn between 8.1 and 8.3 s, the hiding between 14.9 and 15.1 s.
  runUntil(t0 + 8.1);
  EXPECT_FALSE(respawned());
  runUntil(t0 + 8.3);
  EXPECT_TRUE(respawned());
  runUntil(t0 + 9.1);
  EXPECT_TRUE(overlay->activeSelf()) << "the first showing's steps are gone";
  EXPECT_EQ(image->color, Color::clear());
  EXPECT_FALSE(signImage->enabled());
  runUntil(t0 + 14.9);
  EXPECT_TRUE(overlay->activeSelf());
  runUntil(t0 + 15.1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_TRUE(signImage->enabled());
}

// Self-hiding objects, by their registered type names.
TEST_F(TrackTriggers, SelfHidingObjectsHideAfterTheirDelayFromEachShowing) {
  struct Case {
    const char* type;
    double delay;
  };
  for (Case c : {Case{"Deactivate", 3}, Case{"Deactivate1", 7}, Case{"Deactivate2", 5}}) {
    SCOPED_TRACE(c.type);
    // Looked up by name, which works only because the fixture has registered the game's types
    // beforehand.
    const TypeInfo* type = TypeRegistry::instance().find(c.type);
    ASSERT_NE(type, nullptr);
    auto& o = engine.world().createObject(std::string("Alert") + c.type);
    o.setActive(false);
    o.addComponent(*type);
    auto runUntil = [&](double t) {
      while (engine.time().time() < t) engine.frame(kStep);
    };
    double t0 = engine.time().time();
    o.setActive(true);
    runUntil(t0 + c.delay - 0.1);
    EXPECT_TRUE(o.activeSelf());
    engine.time().setTimeScale(0);
    // 300 frames of 0.02 s are 6 s of real time, far more than the 0.1 s of game time left before
    // the object hides.
    engine.runFrames(300, kStep);
    engine.time().setTimeScale(1);
    EXPECT_TRUE(o.activeSelf()) << "game time stood still";
    runUntil(t0 + c.delay + 0.1);
    EXPECT_FALSE(o.activeSelf());

    // Hidden from outside halfway and shown again: the full delay from the new showing.
    t0 = engine.time().time();
    o.setActive(true);
    runUntil(t0 + c.delay / 2);
    o.setActive(false);
    // Shown again one second after being hidden. With a delay of 3 s it hides at 1.5 and returns
    // at 2.5; a leftover call would hide it at 3, so the check at 3.1 tells the two apart, and the
    // new delay ends at 5.5.
    const double again = engine.time().time() + 1;
    runUntil(again);
    o.setActive(true);
    runUntil(t0 + c.delay + 0.1);
    EXPECT_TRUE(o.activeSelf()) << "the first showing's call is gone";
    runUntil(again + c.delay - 0.1);
    EXPECT_TRUE(o.activeSelf());
    runUntil(again + c.delay + 0.1);
    EXPECT_FALSE(o.activeSelf());
    engine.world().destroy(o);
  }
}

}  // namespace
