// The rider on the game's bike: when it falls off, how long it stays down, how it is put back,
// what its animation is told, and the driver rig.

#include <cmath>
#include <string>
#include <vector>

#include "bike/AnimatorHashes.h"
#include "bike/BikeAnimation.h"
#include "bike/IKController.h"
#include "bike/Inputs.h"
#include "bike/PlayerController.h"
#include "bike_fixture.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/sphere_collider.h"
#include "race/BoostPicker.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

using platform::AvatarIKGoal;
using platform::GameObject;
using platform::Quat;
using platform::Vec3;

namespace {

// One NaN or infinite coordinate is enough to fail, which is how a physics step that has blown up
// shows.
bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The size of the shortest turn between two angles in degrees, so 359 against 0 counts as 1 and
// not as 359.
float angleOff(float degrees, float want) {
  return std::fabs(platform::mathf::deltaAngle(degrees, want));
}

// Adds the rider to the bike fixture. The three pointers at the end are borrowed from the bike, so
// they hold no longer than the base fixture's world.
class Rider : public BikeOnGround {
 protected:
  // The base set-up must run first because the bike comes from it. Each assertion guards the
  // dereference after it, and a failure here skips the test body.
  void SetUp() override {
    BikeOnGround::SetUp();
    anim = bike->bikeAnim.get();
    ASSERT_NE(anim, nullptr);
    rider = anim->player.get();
    ASSERT_NE(rider, nullptr);
    animator = anim->animator.get();
    ASSERT_NE(animator, nullptr);
    ride(0.5f);
  }
  void TearDown() override {
    // These are statics and outlive the test's world: left alone, a boost or a controller from one
    // test would carry over into the next.
    BoostPicker::isboost = false;
    BoostPicker::instance = nullptr;
    GameManager::instance = nullptr;
    BikeOnGround::TearDown();
  }

  // The controller stops and the body is held where it stands: tests set speed and ground contact.
  void hold(float speed, bool grounded = true) {
    // With the controller off, the speed and ground contact written below keep their values over
    // the following frames. Nothing in the helpers undoes this, so a test that needs a driven bike
    // must not call hold.
    bike->setEnabled(false);
    // A kinematic body ignores gravity and contacts, so the distance to an obstacle stays as
    // placed, while moveRotation can still turn it.
    body->setIsKinematic(true);
    bike->speed = speed;
    bike->grounded = grounded;
  }
  // Something `ahead` metres in front of the probe's origin, at its height.
  GameObject& obstacle(const std::string& tag, float ahead = 0.6f, float up = 0,
                       Vec3 size = {2, 2, 0.5f}) {
    GameObject& o = engine.world().createObject("Obstacle");
    o.setTag(tag);
    const platform::Transform& probe = anim->eventPoint->transform();
    // Half the depth is added so that `ahead` measures to the near face: by default the centre is
    // at 0.6 + 0.25 = 0.85 m and the face at 0.6 m.
    o.transform().setPosition(probe.position() + probe.forward() * (ahead + size.z / 2) +
                              Vec3{0, up, 0});
    o.transform().setRotation(bike->transform().rotation());
    o.addComponent<platform::BoxCollider>().setSize(size);
    return o;
  }
  bool down() const { return bike->crash; }
  // Gone at once (a destroy waits for the end of the frame).
  void remove(GameObject& o) {
    // Without this the collider would still stand there in the frame that standUp runs next, and
    // throw the rider off again.
    o.setActive(false);
    engine.world().destroy(o);
  }
  // Back on the bike for the next case.
  void standUp() {
    anim->tacleplayerissue();
    // tacleplayerissue seats the rider but leaves the crash flag and the timer as they are. With
    // no rest time left, the next frame ends the crash itself. An obstacle has to be removed
    // before this.
    anim->timer = 0;
    engine.frame();
  }
  // The search starts at the rider and not at the bike, so it finds the same bones after a fall
  // has detached the rider.
  std::vector<platform::Rigidbody*> bones() const {
    return rider->getComponentsInChildren<platform::Rigidbody>();
  }
  std::vector<platform::Collider*> boneColliders() const {
    return rider->getComponentsInChildren<platform::Collider>();
  }
  platform::Transform& mainBody() const { return bike->bikeSetting.MainBody->transform(); }

  BikeAnimation* anim = nullptr;
  GameObject* rider = nullptr;
  platform::Animator* animator = nullptr;
};

// ---- set-up ---------------------------------------------------------------------------------

TEST_F(Rider, SetUpFindsTheBikeAndTheRigAndTheFirstFrameSeatsTheRider) {
  EXPECT_EQ(anim->BikeScript.get(), bike);
  EXPECT_EQ(anim->bikeRigidbody.get(), body);
  EXPECT_EQ(anim->animator->gameObject().name(), "Rider");
  // The seat, as an offset from the bike's main body; a rider put back after a fall returns to
  // exactly this place.
  EXPECT_EQ(anim->myPosition, (Vec3{0, 0.55f, -0.1f}));
  EXPECT_EQ(anim->RestTime, 5);
  EXPECT_EQ(anim->timer, 0);
  EXPECT_FALSE(bike->crash);
  EXPECT_EQ(rider->transform().parent(), &mainBody());
  // With no bones the loops below would pass without checking anything.
  ASSERT_FALSE(bones().empty());
  for (platform::Rigidbody* rb : bones()) EXPECT_TRUE(rb->isKinematic()) << rb->name();
  for (platform::Collider* c : boneColliders()) EXPECT_FALSE(c->enabled()) << c->name();
  // The bones ride along: each keeps its seat on the moving bike.
  Vec3 pelvis = rider->transform().find("Pelvis")->localPosition();
  // Two seconds of hard acceleration, so that a bone lagging behind the bike would show.
  bike->accel = 1;
  ride(2);
  EXPECT_GT(bike->speed, 10);
  EXPECT_EQ(rider->transform().find("Pelvis")->localPosition(), pelvis);
  auto* rb = rider->transform().find("Pelvis")->gameObject().getComponent<platform::Rigidbody>();
  // The physics body and the scene transform are stored apart; for a kinematic bone both must have
  // moved with the bike.
  EXPECT_LT(distance(rb->position(), rider->transform().find("Pelvis")->position()), 1e-4f);
}

TEST_F(Rider, DisableRagdollSwitchesTheBonesBodiesAndColliders) {
  // The rig starts switched off, so the three values cover a first switch on, a switch off and a
  // second switch on.
  for (bool live : {true, false, true}) {
    // True makes the rig live, with bodies moved by physics and colliders on; false freezes the
    // bones and turns their colliders off.
    anim->DisableRagdoll(live);
    for (platform::Rigidbody* rb : bones()) EXPECT_EQ(rb->isKinematic(), !live) << rb->name();
    for (platform::Collider* c : boneColliders()) EXPECT_EQ(c->enabled(), live) << c->name();
  }
  // A rider without a rig has nothing to switch.
  GameObject& bare = engine.world().createObject("Bare");
  // Inactive while the component is added, so that `player` is already set when the component
  // starts up.
  bare.setActive(false);
  auto& other = bare.addComponent<BikeAnimation>();
  other.player = bare.handle();
  bare.setActive(true);
  other.DisableRagdoll(true);
  other.DisableRagdoll(false);
  engine.frame();
}

// ---- the probe ------------------------------------------------------------------------------

TEST_F(Rider, AWallAheadThrowsTheRiderOffOnlyAboveSpeed105) {
  struct Case {
    float speed;
    bool wall;
    bool falls;
  };
  // The limit itself does not count: 105 with a wall keeps the rider on and 105.1 throws it off.
  // The last case shows that speed without a wall does nothing.
  for (Case c : {Case{105, true, false}, Case{105.1f, true, true}, Case{200, false, false}}) {
    SCOPED_TRACE(c.speed);
    hold(c.speed);
    GameObject* wall = c.wall ? &obstacle("Untagged") : nullptr;
    auto* sound = anim->crashSound.get();
    // The count runs on through the loop, so each case compares with what it was just before its
    // own frame.
    const int played = sound->playCount();
    engine.frame();
    EXPECT_EQ(down(), c.falls);
    EXPECT_EQ(rider->transform().parent() == nullptr, c.falls) << "detached";
    EXPECT_EQ(animator->enabled(), !c.falls);
    EXPECT_EQ(sound->playCount(), played + (c.falls ? 1 : 0));
    // Exactly 5 after the frame of the hit: that frame's length has not been taken off the rest
    // time.
    EXPECT_EQ(anim->timer, c.falls ? 5.0f : 0.0f);
    for (platform::Rigidbody* rb : bones()) EXPECT_EQ(rb->isKinematic(), !c.falls);
    if (wall) remove(*wall);
    standUp();
    ASSERT_FALSE(down());
  }
}

TEST_F(Rider, HarmlessThingsAheadNeverThrowTheRiderOff) {
  // Far above the speed limit for a fall, so that the tag alone decides.
  hold(200);
  struct Case {
    std::string tag;
    bool falls;
  };
  std::vector<Case> cases;
  for (const char* t : {tags::bz, tags::Ai, tags::CheckPoint, tags::Cash, tags::bikes, tags::boost,
                        tags::fuel, tags::coin, tags::mis, tags::cp, tags::sc})
    cases.push_back({t, false});
  // The last three show that being harmless is tied to particular tags: no tag, the street and a
  // player's collider each throw the rider off.
  cases.push_back({"Untagged", true});
  cases.push_back({tags::street, true});
  cases.push_back({tags::pcollider, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    GameObject& o = obstacle(c.tag);
    engine.frame();
    EXPECT_EQ(down(), c.falls);
    remove(o);
    standUp();
    ASSERT_FALSE(down());
  }
}

// What counts is the object the collider moves with: a computer rider's bike is tagged "Ai" on
// its top object, its collider "Aicollider".
TEST_F(Rider, ABikeAheadCountsByTheTagOfItsBodyAndCheckpointsAndOwnPartsAreHarmless) {
  hold(200);
  // If the collider hangs under a body, the body's tag decides; without one, the tag of the
  // collider's own object does.
  struct Case {
    const char* name;
    const char* bodyTag;  // null: no body
    const char* colliderTag;
    bool trigger;
    bool ownBike;
    bool falls;
  };
  // The first and third cases set the two tags against each other: body "Ai" with another collider
  // tag is harmless, while an untagged body falls although its collider is tagged "Ai". The last
  // shape has no body of its own and belongs to this bike through its parent.
  const Case cases[] = {
      {"computer rider's bike", tags::Ai, tags::Aicollider, false, false, false},
      {"player's bike", tags::Player, tags::pcollider, false, false, true},
      {"body without a tag", "Untagged", tags::Ai, false, false, true},
      {"checkpoint volume", nullptr, tags::CheckPoint, true, false, false},
      {"a part of this bike", nullptr, "Untagged", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::World& w = engine.world();
    const platform::Transform& probe = anim->eventPoint->transform();
    GameObject& top = w.createObject("Other", c.ownBike ? &bike->gameObject() : nullptr);
    top.transform().setPosition(probe.position() + probe.forward() * 0.8f);
    top.transform().setRotation(bike->transform().rotation());
    GameObject* shapeOn = &top;
    if (c.bodyTag) {
      top.setTag(c.bodyTag);
      auto& rb = top.addComponent<platform::Rigidbody>();
      // Kinematic, so that it does not drop out of the probe's way during the frame.
      rb.setIsKinematic(true);
      // The collider goes on a child so that it can carry a tag different from its body's.
      shapeOn = &w.createObject("Collider", &top);
    }
    shapeOn->setTag(c.colliderTag);
    auto& box = shapeOn->addComponent<platform::BoxCollider>();
    // The centre is 0.8 m ahead and the box 0.4 m deep, so its near face is at 0.6 m, as with the
    // default obstacle.
    box.setSize({1, 1, 0.4f});
    box.setIsTrigger(c.trigger);
    engine.frame();
    EXPECT_EQ(down(), c.falls);
    remove(top);
    standUp();
    ASSERT_FALSE(down());
  }
}

TEST_F(Rider, InTheAirTheProbeAimsALittleUpwards) {
  struct Case {
    bool grounded;
    float blockHeight;  // above the probe's origin, at the far end of its reach
    bool falls;
  };
  // The block is 0.08 m high. Centred at 0.22 m it spans 0.18 to 0.26 m, above a level probe;
  // centred at 0 it reaches 0.04 m up, below a raised one. Each block therefore meets one of the
  // two directions and misses the other.
  for (Case c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 0.22f, false},
                 Case{false, 0.22f, true}}) {
    SCOPED_TRACE(std::to_string(c.grounded) + " " + std::to_string(c.blockHeight));
    hold(200, c.grounded);
    // A small block just inside the probe's reach.
    GameObject& block = obstacle("Untagged", 0.9f, c.blockHeight, {0.3f, 0.08f, 0.1f});
    engine.frame();
    EXPECT_EQ(down(), c.falls);
    remove(block);
    standUp();
    ASSERT_FALSE(down());
  }
}

// ---- down and back up -----------------------------------------------------------------------

TEST_F(Rider, DownForTheRestTimeThenBackInTheSaddleOnAnUprightBike) {
  // Called directly, the fall needs neither a wall nor speed, and the body stays free to topple.
  anim->BikeCrash();
  EXPECT_TRUE(down());
  // The bike falls on its side, turned away a little.
  body->moveRotation(Quat::euler(0, 30, 80));
  constexpr float kFrame = 1.0f / 16;  // exact in binary: 80 frames are the 5 s
  // 79 frames take 4.9375 s off the 5 s and leave one frame's length on the timer, so the next
  // frame is the one that ends the rest.
  for (int i = 0; i < 79; ++i) engine.frame(kFrame);
  EXPECT_TRUE(down());
  EXPECT_NEAR(anim->timer, kFrame, 1e-6f);
  EXPECT_EQ(rider->transform().parent(), nullptr);
  // Read before the frame that rights the bike, as the heading to compare with afterwards.
  const float heading = bike->transform().eulerAngles().y;
  ASSERT_GT(angleOff(bike->transform().eulerAngles().z, 0), 45) << "lying on its side";

  engine.frame(kFrame);
  EXPECT_FALSE(down());
  EXPECT_EQ(anim->timer, 0);
  EXPECT_EQ(rider->transform().parent(), &mainBody());
  EXPECT_EQ(rider->transform().localPosition(), anim->myPosition);
  EXPECT_TRUE(animator->enabled());
  for (platform::Rigidbody* rb : bones()) EXPECT_TRUE(rb->isKinematic());
  for (platform::Collider* c : boneColliders()) EXPECT_FALSE(c->enabled());
  // Righting clears pitch and roll but keeps the heading, so the bike does not snap round to a
  // fixed direction.
  Vec3 e = body->rotation().eulerAngles();
  EXPECT_LT(angleOff(e.x, 0), 0.01f);
  EXPECT_LT(angleOff(e.z, 0), 0.01f);
  EXPECT_LT(angleOff(e.y, heading), 10) << "upright on about the heading it had";
  EXPECT_LT(angleOff(e.y, anim->transform().eulerAngles().y), 0.01f)
      << "exactly the rider's heading";

  // The one push: up at once, then settling on its wheels and staying there.
  engine.frame(kFrame);
  EXPECT_GT(body->velocity().y, 0.3f);
  ride(3);
  EXPECT_TRUE(bike->grounded);
  EXPECT_LT(std::fabs(body->velocity().y), 0.05f);
  EXPECT_NEAR(bike->transform().position().y, 0.75f, 0.1f);
  EXPECT_LT(angleOff(bike->transform().eulerAngles().z, 0), 2);
  EXPECT_FALSE(down());
}

// Switched off while the bike lay, its wheels kept turning at the crash speed: put back on the
// road that way they would throw it forwards, nose up.
TEST_F(Rider, ABikeLeftTippedOverForTwoSecondsThrowsItsRiderOffAndIsRightedAfterTheRest) {
  // Held still on its tail (nose up 80 degrees), as a bike that climbed a wall ends up.
  hold(0);
  // The held speed is 0, so the probe cannot throw the rider off and a fall here comes from the
  // tilt alone.
  body->moveRotation(Quat::euler(-80, 30, 0));
  // Lets the requested turn take effect before the counted time begins.
  engine.frame();
  constexpr float kFrame = 1.0f / 16;
  for (int i = 0; i < 30; ++i) engine.frame(kFrame);  // 1.875 s
  EXPECT_FALSE(down()) << "a moment on its tail is not a fall";
  // Allows up to 33 frames, about 2.06 s, so the test does not hang on the exact frame. It stops
  // at the fall, which is why the timer below is still nearly full.
  for (int i = 0; i < 3 && !down(); ++i) engine.frame(kFrame);
  EXPECT_TRUE(down());
  EXPECT_NEAR(anim->timer, anim->RestTime, kFrame + 1e-4f);
  // Leaning less than 60 degrees never counts, however long.
  standUp();
  // Tipped sideways this time, 5 degrees short of the limit.
  body->moveRotation(Quat::euler(0, 0, 55));
  // 80 frames are 5 s, well past the two seconds that count as a fall on its tail.
  for (int i = 0; i < 80; ++i) engine.frame(kFrame);
  EXPECT_FALSE(down());
}

TEST_F(Rider, AfterAFastCrashTheBikeStartsAgainFromRest) {
  bike->accel = 1;
  while (bike->speed < 90 && engine.time().time() < 30) engine.frame();
  // The loop above gives up after 30 s of game time; this then reports a bike that never got fast
  // enough, where an endless loop would hang.
  ASSERT_GE(bike->speed, 90);
  // With the throttle released, speed after the crash could come from leftover wheel spin but not
  // from the engine being asked for more.
  bike->accel = 0;
  anim->BikeCrash();
  while (down() && engine.time().time() < 60) engine.frame();
  ASSERT_FALSE(down());
  // Checked in the very frame the bike gets up, before the wheels can take up speed from the road.
  EXPECT_EQ(front().spin(), 0);
  EXPECT_EQ(rear().spin(), 0);
  // The peaks are kept over the following frames, because a short kick or wheelie could be over by
  // the last of them.
  float fastest = 0, steepest = 0;
  for (int i = 0; i < 30; ++i) {
    engine.frame();
    fastest = std::max(fastest, bike->speed);
    steepest = std::max(steepest, angleOff(bike->transform().eulerAngles().x, 0));
  }
  EXPECT_LT(fastest, 4) << "no kick";
  EXPECT_LT(steepest, 10) << "no wheelie";
}

TEST_F(Rider, ANewHitWhileDownStartsTheRestTimeAgain) {
  // The held bike stays in front of the wall with its speed at 200, so the probe goes on hitting
  // although the rider is already off.
  hold(200);
  GameObject& wall = obstacle("Untagged");
  engine.runFrames(120);
  EXPECT_TRUE(down());
  EXPECT_EQ(anim->timer, 5) << "every frame's hit restarts it";
  remove(wall);
  // With the wall gone the timer runs by frame length: 5 - 1 = 4 here, and the 4 s frame below
  // brings it to 0, which ends the crash.
  engine.frame(1);
  EXPECT_NEAR(anim->timer, 4, 1e-5f);
  engine.frame(4);
  EXPECT_FALSE(down());
}

TEST_F(Rider, PuttingTheRiderBackByHandLeavesTheCrashToTheRestTime) {
  anim->BikeCrash();
  engine.frame();
  // Started after the crash, so that the line counted below comes from the call by hand.
  platform::LogCapture log;
  anim->tacleplayerissue();
  EXPECT_EQ(log.count("player in function tacleplayerissue "), 1u);
  EXPECT_EQ(rider->transform().parent(), &mainBody());
  EXPECT_TRUE(animator->enabled());
  for (platform::Rigidbody* rb : bones()) EXPECT_TRUE(rb->isKinematic());
  // Seating the rider and ending the crash are separate steps: the flag stays until the timer has
  // run out. standUp relies on this.
  EXPECT_TRUE(down());
  EXPECT_GT(anim->timer, 4.9f);
}

// The player's rider (tagged "myp") shows the respawn overlay and ends a running boost; a
// computer rider does neither.
TEST_F(Rider, OnlyThePlayersRiderShowsTheRespawnOverlayAndEndsTheBoost) {
  platform::World& w = engine.world();
  // The race controller is only a holder of the overlay here: never shown, never set up.
  GameObject& gmObject = w.createObject("GameManager");
  // Inactive before the component is added, so that its own start-up never runs.
  gmObject.setActive(false);
  auto& gm = gmObject.addComponent<GameManager>();
  GameManager::instance = &gm;
  GameObject& overlay = w.createObject("Respawneffect");
  overlay.setActive(false);
  gm.Respawneffect = overlay.handle();
  auto& pickup = w.createObject("Boost").addComponent<BoostPicker>();
  // The pickup registers itself as the instance when it starts, which takes a frame; the assertion
  // makes sure that ending the boost has something to work on.
  engine.frame();
  ASSERT_EQ(BoostPicker::instance.get(), &pickup);

  // The computer rider goes first: the loop does not hide the overlay again, so one shown for the
  // player could be mistaken for its own.
  for (bool player : {false, true}) {
    SCOPED_TRACE(player);
    anim->gameObject().setTag(player ? tags::myp : "Untagged");
    // Set again for each rider, since the player's crash ends it.
    BoostPicker::isboost = true;
    anim->BikeCrash();
    engine.frame();
    EXPECT_EQ(overlay.activeSelf(), player);
    EXPECT_EQ(BoostPicker::isboost, !player);
    standUp();
    ASSERT_FALSE(down());
  }
}

// ---- the live ragdoll -----------------------------------------------------------------------

// The seated rider's legs reach into the bike's box: were the two to collide, the bones would be
// thrown out of it.
TEST_F(Rider, AFallenRiderDropsAsOneFigureThroughItsBikeAndComesToRest) {
  hold(0);
  // Where each joint's two ends meet, taken in the seated pose.
  struct End {
    platform::Transform* own;
    platform::Transform* other;
    Vec3 ownAnchor, otherAnchor;
  };
  std::vector<End> ends;
  for (auto* j : rider->getComponentsInChildren<platform::ConeTwistJoint>()) {
    platform::Transform& own = j->transform();
    // Each joint must have a connected body; the other end is measured on that bone.
    platform::Transform& other = j->connectedBody()->transform();
    // The anchor is taken through world space into the other bone's own space. Both stored points
    // coincide now, so any distance between them later is how far the joint has come apart.
    Vec3 world = own.transformPoint(j->anchor());
    ends.push_back({&own, &other, j->anchor(), other.inverseTransformPoint(world)});
  }
  // Too few joints would let the gap check pass without saying much about the figure.
  ASSERT_GE(ends.size(), 5u);
  const Vec3 bikeAt = bike->transform().position();
  anim->BikeCrash();
  // Largest values over all 240 frames, so that a joint that snaps back or a brief kick is still
  // caught.
  float gap = 0, fastestBone = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    engine.frame();
    for (const End& e : ends)
      gap = std::max(gap, distance(e.own->transformPoint(e.ownAnchor),
                                   e.other->transformPoint(e.otherAnchor)));
    for (platform::Rigidbody* rb : bones())
      fastestBone = std::max(fastestBone, rb->velocity().magnitude());
  }
  EXPECT_LT(gap, 0.1f) << "held together by its joints, stretched a little on landing";
  // Falling 1.5 m from the seat gives 5.4 m/s.
  EXPECT_LT(fastestBone, 6.5f) << "no kick from the bike";
  for (platform::Rigidbody* rb : bones()) {
    Vec3 p = rb->transform().position();
    ASSERT_TRUE(finite(p)) << rb->name();
    Vec3 off = p - bikeAt;
    // Measured along the ground, because height is checked on its own below.
    EXPECT_LT(std::hypot(off.x, off.z), 1.5f) << rb->name() << " lies by the bike";
    EXPECT_GT(p.y, 0.0f) << rb->name() << " above the ground";
    EXPECT_LT(p.y, 0.5f) << rb->name() << " lying on it";
    EXPECT_LT(rb->velocity().magnitude(), 0.3f) << rb->name();
  }
}

TEST_F(Rider, ACrashIntoAWallAtSpeedLeavesNothingBroken) {
  // A wall 30 m ahead, met at about 140.
  GameObject& wall = engine.world().createObject("Wall");
  wall.transform().setPosition(bike->transform().position() + bike->transform().forward() * 30);
  wall.transform().setRotation(bike->transform().rotation());
  // 20 m wide and 4 m high, so the bike can neither miss it nor pass over it easily; at 1 m thick
  // its near face is 29.5 m ahead.
  wall.addComponent<platform::BoxCollider>().setSize({20, 4, 1});
  moving(140);
  bike->accel = 1;
  bool fell = false;
  // Eight seconds hold the approach, the 5 s rest and some time back on the bike.
  for (int i = 0; i < 60 * 8; ++i) {
    engine.frame();
    // Remembers the fall, because by the end the rider is expected to be up again and down() no
    // longer tells.
    fell = fell || down();
    for (platform::Rigidbody* rb : bones())
      ASSERT_TRUE(finite(rb->transform().position())) << rb->name() << " frame " << i;
    ASSERT_TRUE(finite(bike->transform().position())) << "frame " << i;
  }
  EXPECT_TRUE(fell);
  EXPECT_FALSE(down()) << "back up after the rest time";
  for (platform::Rigidbody* rb : bones()) EXPECT_GT(rb->transform().position().y, 0.2f);
  EXPECT_GT(bike->transform().position().y, 0.2f);
}

// ---- the animation --------------------------------------------------------------------------

TEST_F(Rider, ParametersFollowTheBike) {
  hold(60);
  bike->steer = 0.5f;
  bike->israce = true;
  bike->currentGear = 3;
  engine.frame();
  EXPECT_FLOAT_EQ(animator->getFloat("speed"), 60);
  EXPECT_FLOAT_EQ(animator->getFloat("right"), 0.5f);
  EXPECT_TRUE(animator->getBool("grounded"));
  EXPECT_TRUE(animator->getBool("race"));

  // Slow, the lean settles back by 10 a second.
  bike->speed = 40;
  // The steering still reads 0.5, but at this speed the lean no longer follows it: 0.5 - 10 × 0.02
  // = 0.3.
  engine.frame(0.02f);
  EXPECT_NEAR(animator->getFloat("right"), 0.3f, 1e-5f);
  // A step of 10 × 0.05 = 0.5 would overshoot from 0.3 to -0.2; the lean stops at 0.
  engine.frame(0.05f);
  EXPECT_FLOAT_EQ(animator->getFloat("right"), 0);

  // Reverse shows as a negative speed.
  bike->currentGear = 0;
  bike->Backward = true;
  bike->speed = 3;
  engine.frame();
  EXPECT_FLOAT_EQ(animator->getFloat("speed"), -3);
  // The sign goes with this flag: the gear is still 0, yet the speed shows as positive again.
  bike->Backward = false;
  engine.frame();
  EXPECT_FLOAT_EQ(animator->getFloat("speed"), 3);
}

TEST_F(Rider, TheAirbornePoseShowsAfterAFifthOfASecondAndGoesOnLanding) {
  hold(60, false);
  engine.frame(0.05f);
  engine.frame(0.05f);
  EXPECT_TRUE(animator->getBool("grounded")) << "0.1 s in the air";
  engine.frame(0.05f);
  engine.frame(0.05f);
  EXPECT_FALSE(animator->getBool("grounded")) << "0.2 s in the air";
  bike->grounded = true;
  // Landing has no delay: a single short frame brings the grounded pose back.
  engine.frame(0.01f);
  EXPECT_TRUE(animator->getBool("grounded"));
  EXPECT_EQ(anim->groundedTime, 2);
}

TEST_F(Rider, PinsFollowTheBikePointsWithReverseAndLowSpeedsLeavingSomeFree) {
  struct Case {
    const char* name;
    bool ik;
    int gear;
    bool backward;
    float speed;
    bool right, rightFoot, leftFoot;  // the left hand is pinned whenever IK is on
  };
  // The cases free fewer points as they go: reverse leaves just the left hand pinned, slow riding
  // frees the left foot alone, and above 30 all four are pinned. Exactly 30 still counts as slow.
  const Case cases[] = {
      {"reverse at 3", true, 0, true, 3, false, false, false},
      {"slow", true, 1, false, 30, true, true, false},
      {"above 30", true, 2, false, 30.5f, true, true, true},
      {"IK off", false, 2, false, 60, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh goal set each time: far away, so a pin shows.
    for (AvatarIKGoal g : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::LeftFoot,
                           AvatarIKGoal::RightFoot}) {
      animator->setIKPosition(g, {0, -100, 0});
      // Half is neither of the weights the code sets, so 1, 0 and "not touched" can be told apart.
      animator->setIKPositionWeight(g, 0.5f);
    }
    anim->ikActive = c.ik;
    hold(c.speed);
    bike->currentGear = c.gear;
    bike->Backward = c.backward;
    engine.frame();
    auto at = [&](AvatarIKGoal g, const platform::Handle<GameObject>& point) {
      return distance(animator->getIKPosition(g), point->transform().position()) < 1e-4f;
    };
    const IKPointsClass& p = anim->IKPoints;
    EXPECT_EQ(at(AvatarIKGoal::LeftHand, p.leftHand), c.ik);
    EXPECT_EQ(at(AvatarIKGoal::RightHand, p.rightHand), c.right);
    EXPECT_EQ(at(AvatarIKGoal::RightFoot, p.rightFoot), c.rightFoot);
    EXPECT_EQ(at(AvatarIKGoal::LeftFoot, p.leftFoot), c.leftFoot);
    if (c.ik) {
      // The weight is 1 even in the cases where the foot's goal is left free; what differs there
      // is whether its position is set.
      EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), 1);
      EXPECT_EQ(animator->getIKRotationWeight(AvatarIKGoal::RightFoot), 1);
      EXPECT_EQ(animator->getIKRotation(AvatarIKGoal::LeftHand),
                p.leftHand->transform().rotation());
    } else {
      // Switching IK off clears the right hand's weight, while the left hand keeps the one it was
      // given.
      EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::RightHand), 0);
      EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftHand), 0.5f) << "left as it was";
    }
  }
}

TEST_F(Rider, NoPinsOrParametersWhileTheRiderIsDown) {
  anim->ikActive = true;
  hold(60);
  anim->BikeCrash();
  // Set after the fall, so that a pin made in the next frame would show as a move away from this
  // point.
  animator->setIKPosition(AvatarIKGoal::LeftHand, {0, -100, 0});
  // A speed not used before, so that finding it in the animation would prove the parameters were
  // still being written.
  bike->speed = 77;
  engine.frame();
  EXPECT_NE(animator->getFloat("speed"), 77);
  EXPECT_EQ(animator->getIKPosition(AvatarIKGoal::LeftHand), (Vec3{0, -100, 0}));
}

// ---- the driver rig -------------------------------------------------------------------------

class DriverRig : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    platform::World& w = engine.world();
    w.createObject("Hashes").addComponent<AnimatorHashes>();
    driver = &w.createObject("Driver");
    // Kept inactive until the fields are filled, so that the components start up with their
    // targets in place.
    driver->setActive(false);
    anim = &driver->addComponent<platform::Animator>();
    inputs = &driver->addComponent<Inputs>();
    controller = &driver->addComponent<PlayerController>();
    ik = &driver->addComponent<IKController>();
    // The order matters, as the tests go by index: 0 to 2 are turned by the steering, 3 to 6 are
    // the hand and foot targets and 7 is the head target.
    for (const char* n :
         {"Steering", "WiperL", "WiperR", "HandL", "HandR", "FootL", "FootR", "Head"})
      parts.push_back(&w.createObject(n));
    controller->_steeringRotationMaximumAngle = 40;
    controller->_steering = parts[0]->handle();
    controller->_viperLeftTransform = parts[1]->handle();
    controller->_viperRightTransform = parts[2]->handle();
    controller->_localPlayerAnimator = anim;
    ik->_leftHandTarget = parts[3]->handle();
    ik->_rightHandTarget = parts[4]->handle();
    ik->_leftLegTarget = parts[5]->handle();
    ik->_rightLegTarget = parts[6]->handle();
    ik->_headTarget = parts[7]->handle();
    // Each target gets its own place and turn, for example x = 3 and 30 degrees for the left hand,
    // so swapped targets would show. The first three stay unturned because their rotation is what
    // the steering test measures.
    for (size_t i = 3; i < parts.size(); ++i) {
      parts[i]->transform().setPosition({static_cast<float>(i), 1, 2});
      parts[i]->transform().setRotation(Quat::euler(0, 10.0f * static_cast<float>(i), 0));
    }
    driver->setActive(true);
  }
  void TearDown() override {
    // The ids are static; zeroed, they cannot make a later test pass with values left from this
    // one.
    AnimatorHashes::_hotizontalAnimatorInput = 0;
    AnimatorHashes::_verticalAnimatorInput = 0;
  }

  platform::Engine engine;
  GameObject* driver = nullptr;
  platform::Animator* anim = nullptr;
  Inputs* inputs = nullptr;
  PlayerController* controller = nullptr;
  IKController* ik = nullptr;
  std::vector<GameObject*> parts;
};

TEST_F(DriverRig, AxesReachTheAnimationAndTurnTheSteeringAndWipers) {
  auto& input = platform::Input::of(engine);
  input.overrideAxis("Horizontal", 0.5f);
  input.overrideAxis("Vertical", -1.0f);
  // The axes pass from the inputs through the controller to the animation and the parts; a second
  // frame lets them arrive whichever component updates first.
  engine.runFrames(2);
  EXPECT_EQ(AnimatorHashes::_hotizontalAnimatorInput,
            platform::Animator::parameterId("Horizontal"));
  EXPECT_EQ(AnimatorHashes::_verticalAnimatorInput, platform::Animator::parameterId("Vertical"));
  // The set-up never assigns this, so the controller must have found the inputs on its own object.
  EXPECT_EQ(controller->_localInputs.get(), inputs);
  EXPECT_FLOAT_EQ(inputs->_horizontalInput, 0.5f);
  EXPECT_FLOAT_EQ(inputs->_verticalInput, -1.0f);
  EXPECT_FLOAT_EQ(anim->getFloat("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(anim->getFloat("Vertical"), -1.0f);
  // Half of the largest angle: 0.5 × 40 = 20.
  EXPECT_FLOAT_EQ(controller->getNormalizedAngle(), 20);
  // The steering and both wipers get the same turn about x, with the sign reversed. Comparing by
  // angle accepts either of the two quaternions that describe one rotation.
  for (int i = 0; i < 3; ++i)
    EXPECT_LT(angleBetween(parts[static_cast<size_t>(i)]->transform().localRotation(),
                           Quat::euler(-20, 0, 0)),
              0.01f)
        << parts[static_cast<size_t>(i)]->name();
}

TEST_F(DriverRig, IKPinsHandsAndFeetAndLooksAtTheHeadTargetOnlyWhenEnabled) {
  engine.frame();
  // Found by the component itself, as the set-up does not assign it.
  EXPECT_EQ(ik->_animatorComponent.get(), anim);
  EXPECT_EQ(anim->getIKPositionWeight(AvatarIKGoal::LeftHand), 0) << "off by default";
  EXPECT_EQ(anim->lookAtWeight(), 0);

  ik->_enableIK = true;
  engine.frame();
  // Pairs each goal with the index of its target among the parts.
  const std::pair<AvatarIKGoal, size_t> goals[] = {{AvatarIKGoal::LeftHand, 3},
                                                   {AvatarIKGoal::RightHand, 4},
                                                   {AvatarIKGoal::LeftFoot, 5},
                                                   {AvatarIKGoal::RightFoot, 6}};
  for (auto [goal, part] : goals) {
    EXPECT_EQ(anim->getIKPositionWeight(goal), 1);
    EXPECT_EQ(anim->getIKRotationWeight(goal), 1);
    EXPECT_EQ(anim->getIKPosition(goal), parts[part]->transform().position());
    EXPECT_LT(angleBetween(anim->getIKRotation(goal), parts[part]->transform().rotation()), 0.01f);
  }
  EXPECT_EQ(anim->lookAtWeight(), 1);
  EXPECT_EQ(anim->lookAtPosition(), parts[7]->transform().position());
}

}  // namespace
