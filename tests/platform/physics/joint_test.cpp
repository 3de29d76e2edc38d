/*
 * Builds small scenes of bodies, joined by hinges or cone-twist joints or left loose, steps them,
 * and measures where they end up. The limb() and joint() helpers do the setting up, with anchor
 * and axis given in the space of the body that carries the joint; worldPoint() and turnAbout()
 * turn the resulting poses into distances and angles. Tests that loop over cases destroy their
 * bodies and take one more step before the next case, so that no case meets the bodies of the
 * last.
 */
#include <cmath>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/hinge_joint.h"

namespace physics_test {
namespace {

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Turn of `q` about the unit `axis` in degrees (-180..180), for a rotation mostly about it.
float turnAbout(Quat q, Vec3 axis) {
  // For a turn about the axis this is the sine of half the angle and q.w the cosine. Since q and
  // -q are the same rotation, the doubled angle can fall outside ±180 and is folded back: 20
  // degrees stored as -q comes out as -340, then 20.
  float along = q.x * axis.x + q.y * axis.y + q.z * axis.z;
  float a = 2 * std::atan2(along, q.w) * kRadToDeg;
  return a > 180 ? a - 360 : a < -180 ? a + 360 : a;
}

class Joints : public PhysicsTest {
 protected:
  // A 0.2 x 1 x 0.2 limb hanging with its top at `top`, weightless unless asked.
  Rigidbody& limb(const std::string& name, Vec3 top, bool gravity = false) {
    // The box is placed by its centre, half its height under the top: a top at y = 5 gives a
    // centre at 4.5 and a foot at 4.
    Rigidbody& rb = dynamicBox(name, top - Vec3{0, 0.5f, 0}, {0.2f, 1, 0.2f});
    rb.useGravity = gravity;
    rb.angularDrag = 0;
    return rb;
  }
  template <class J>
  J& joint(Rigidbody& on, Rigidbody* to, Vec3 anchor, Vec3 axis) {
    // A null `to` ties the body to the world instead of to another body.
    J& j = on.gameObject().addComponent<J>();
    j.setConnectedBody(to);
    j.setAnchor(anchor);
    j.setAxis(axis);
    return j;
  }
  // Where a point fixed in the body's object is in the world now.
  static Vec3 worldPoint(const Rigidbody& rb, Vec3 local) {
    return rb.transform().transformPoint(local);
  }
};

TEST_F(Joints, HingeTurnsOnlyAboutItsAxisAndStopsAtEitherLimit) {
  struct Case {
    float torque;  // about +x, N·m
    float limit;   // the one it runs into
  };
  for (Case c : {Case{3, 60}, Case{-3, -30}}) {
    Rigidbody& rb = limb("Limb", {0, 5, 0});
    auto& hinge = joint<HingeJoint>(rb, nullptr, {0, 0.5f, 0}, {1, 0, 0});
    hinge.setUseLimits(true);
    hinge.setMinAngle(-30);
    hinge.setMaxAngle(60);
    // Taken before the first step, as the fixed point the limb's top is compared with at the end.
    const Vec3 pivot = worldPoint(rb, {0, 0.5f, 0});
    float most = 0;
    for (int i = 0; i < 100; ++i) {
      // Pushed sideways too: the hinge holds the other axes.
      rb.addTorque({c.torque, 0.5f, 0.5f});
      steps(1);
      float a = turnAbout(rb.transform().rotation(), {1, 0, 0});
      // Keeps the furthest angle in the direction of the torque, so both overshooting the limit
      // and falling short of it fail.
      most = c.torque > 0 ? std::max(most, a) : std::min(most, a);
    }
    EXPECT_TRUE(hinge.simulated());
    EXPECT_NEAR(most, c.limit, 3.0f) << c.torque;
    // The body's right is the hinge axis, which a turn about x leaves alone; any angle here is a
    // turn about the other axes.
    EXPECT_LT(angleBetween(rb.transform().right(), Vec3{1, 0, 0}), 2.0f) << c.torque;
    EXPECT_LT(distance(worldPoint(rb, {0, 0.5f, 0}), pivot), 0.01f) << c.torque;
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(Joints, ConeSwingAndTwistStayWithinTheirLimits) {
  struct Case {
    Vec3 push;    // at the limb's foot
    Vec3 torque;  // about the limb
    bool twist;
    float lo, hi;  // where the swing or twist ends up, degrees
  };
  // A push along x swings about z and meets limit 1, a push along z swings about x and meets limit
  // 2. The diagonal push may end anywhere between the two.
  const Case cases[] = {
      {{2, 0, 0}, {}, false, 25, 25},
      {{-2, 0, 0}, {}, false, 25, 25},
      {{0, 0, 2}, {}, false, 40, 40},
      // Slides along the cone's edge towards its wider side.
      {{1.4f, 0, 1.4f}, {}, false, 25, 40},
      {{}, {0, 0.2f, 0}, true, 15, 15},
      {{}, {0, -0.2f, 0}, true, 15, 15},
  };
  for (const Case& c : cases) {
    // Its underside is at 5.25 - 0.25 = 5, just where the limb's top and the anchor are.
    Rigidbody& parent = dynamicBox("Parent", {0, 5.25f, 0}, {0.5f, 0.5f, 0.5f});
    parent.setIsKinematic(true);
    Rigidbody& rb = limb("Limb", {0, 5, 0});
    // The limb's length is the twist axis; swing 1 is about z (towards x), swing 2 about x.
    auto& cone = joint<ConeTwistJoint>(rb, &parent, {0, 0.5f, 0}, {0, -1, 0});
    cone.setSwingAxis({0, 0, 1});
    cone.setSwingLimit1(25);
    cone.setSwingLimit2(40);
    cone.setTwistLimit(15);
    float most = 0, last = 0;
    for (int i = 0; i < 100; ++i) {
      if (c.twist)
        rb.addTorque(c.torque);
      else
        rb.addForceAtPosition(c.push, worldPoint(rb, {0, -0.5f, 0}));
      steps(1);
      // Twist is the turn about the vertical; swing is the angle between the limb's downward
      // direction and straight down, whichever way it leans.
      last = c.twist ? std::fabs(turnAbout(rb.transform().rotation(), {0, 1, 0}))
                     : angleBetween(-rb.transform().up(), Vec3{0, -1, 0});
      most = std::max(most, last);
    }
    EXPECT_TRUE(cone.simulated());
    // Limits are met softly: a few degrees past them while the push is taken up.
    EXPECT_LT(most, c.hi + 4) << c.push.x << "," << c.push.z << " twist " << c.twist;
    EXPECT_GT(last, c.lo - 2) << c.push.x << "," << c.push.z << " twist " << c.twist;
    EXPECT_LT(last, c.hi + 2) << c.push.x << "," << c.push.z << " twist " << c.twist;
    engine.world().destroy(rb.gameObject());
    engine.world().destroy(parent.gameObject());
    steps(1);
  }
}

TEST_F(Joints, JoinedBodiesOverlapQuietlyUnlessTheyMayCollide) {
  for (bool collide : {false, true}) {
    Rigidbody& a = dynamicBox("A", {0, 5, 0}, {1, 1, 1});
    // A's top is at 5.5 and B's underside at 5.1, so they overlap by 0.4 m from the start, with
    // the joint's anchor at 5.3 in the middle. With gravity off, only contacts between them can
    // set them moving.
    Rigidbody& b = dynamicBox("B", {0, 5.6f, 0}, {1, 1, 1});
    a.useGravity = b.useGravity = false;
    auto& cone = joint<ConeTwistJoint>(b, &a, {0, -0.3f, 0}, {0, -1, 0});
    cone.setSwingLimit1(90);
    cone.setSwingLimit2(90);
    cone.setTwistLimit(90);
    cone.setEnableCollision(collide);
    float fastest = 0;
    for (int i = 0; i < 25; ++i) {
      steps(1);
      fastest = std::max({fastest, a.velocity().magnitude(), b.velocity().magnitude()});
    }
    if (collide)
      EXPECT_GT(fastest, 0.05f);
    else
      EXPECT_LT(fastest, 1e-3f);
    engine.world().destroy(a.gameObject());
    engine.world().destroy(b.gameObject());
    steps(1);
  }
}

TEST_F(Joints, KinematicBodiesAreHeldByTheirTransformsUntilOneGoesLive) {
  ground();
  Rigidbody& upper = limb("Upper", {0, 3, 0});
  Rigidbody& lower = limb("Lower", {0, 2, 0}, true);
  upper.setIsKinematic(true);
  lower.setIsKinematic(true);
  auto& knee = joint<HingeJoint>(lower, &upper, {0, 0.5f, 0}, {1, 0, 0});
  steps(5);
  // With both ends kinematic there is nothing for the joint to move, so it is not simulated; one
  // live end is enough to start it.
  EXPECT_FALSE(knee.simulated());
  EXPECT_NEAR(lower.transform().position().y, 1.5f, 1e-5f);

  lower.setIsKinematic(false);
  steps(50);
  EXPECT_TRUE(knee.simulated());
  // Hanging from the upper limb, not fallen to the ground.
  EXPECT_NEAR(worldPoint(lower, {0, 0.5f, 0}).y, 2.0f, 0.02f);
  EXPECT_NEAR(lower.transform().position().y, 1.5f, 0.03f);
}

TEST_F(Joints, ABodyWithoutShapesFollowsItsParentAndFallsOnceItHasThem) {
  ground();
  GameObject& carrier = engine.world().createObject("Carrier");
  GameObject& bone = engine.world().createObject("Bone", &carrier);
  bone.transform().setLocalPosition({0, 2, 0});
  Rigidbody& rb = bone.addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  auto& shape = bone.addComponent<BoxCollider>();
  shape.setSize({0.4f, 0.4f, 0.4f});
  // With its only collider off the body has no shape, yet it must still follow its parent and obey
  // movePosition.
  shape.setEnabled(false);
  for (int i = 0; i < 20; ++i) {
    carrier.transform().setPosition({0.1f * static_cast<float>(i), 0, 0});
    steps(1);
    ASSERT_NEAR(rb.position().x, 0.1f * static_cast<float>(i), 1e-5f);
  }
  rb.movePosition({5, 2, 0});
  steps(1);
  EXPECT_NEAR(bone.transform().position().x, 5, 1e-5f);
  // The jump from x = 1.9 to 5 must not count as motion, or the body would fly off when it goes
  // live.
  EXPECT_EQ(rb.velocity(), Vec3{});

  // Detached before it goes live, so that it falls on its own and not as a child of the carrier.
  bone.transform().setParent(nullptr);
  shape.setEnabled(true);
  rb.setIsKinematic(false);
  seconds(2);
  EXPECT_NEAR(bone.transform().position().y, 0.2f, 0.02f);
  EXPECT_NEAR(bone.transform().position().x, 5, 0.01f);
}

TEST_F(Joints, RestPoseIsThePoseWhenFirstShownNotWhenTheBodiesWentLive) {
  Rigidbody& parent = dynamicBox("Parent", {0, 5.25f, 0}, {0.5f, 0.5f, 0.5f});
  parent.setIsKinematic(true);
  Rigidbody& rb = limb("Limb", {0, 5, 0});
  auto& hinge = joint<HingeJoint>(rb, &parent, {0, 0.5f, 0}, {1, 0, 0});
  hinge.setUseLimits(true);
  hinge.setMinAngle(-10);
  hinge.setMaxAngle(10);
  // Lets the joint start in the straight pose, which has to stay its zero angle. Were the zero
  // taken afresh when the body goes live at 50 degrees, the limits would allow 40 to 60 and the
  // limb would stay bent.
  steps(2);
  // Frozen bent far past the limit, then let go again: the joint brings it back.
  rb.setIsKinematic(true);
  steps(1);
  // Turned about the limb's top, so the anchor stays in place and only the angle is wrong.
  rb.transform().rotateAround({0, 5, 0}, {1, 0, 0}, 50);
  steps(1);
  rb.setIsKinematic(false);
  rb.angularDrag = 5;
  seconds(2);
  EXPECT_LT(std::fabs(turnAbout(rb.transform().rotation(), {1, 0, 0})), 11.0f);
}

TEST_F(Joints, IgnoredBodiesPassThroughEachOtherAndMeetAgainWhenAllowed) {
  Rigidbody& shelf = dynamicBox("Shelf", {0, 1, 0}, {4, 0.2f, 4});
  shelf.setIsKinematic(true);
  Rigidbody& box = dynamicBox("Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  physics.ignoreCollision(box, shelf);
  // Asked with the bodies swapped: the pair has no order.
  EXPECT_TRUE(physics.isIgnoringCollision(shelf, box));
  seconds(1);
  // The shelf's underside is at 0.9, so a centre under 0.5 means that the whole box has passed it.
  EXPECT_LT(box.transform().position().y, 0.5f);

  // Kept while the body is hidden and shown again.
  box.setEnabled(false);
  box.transform().setPosition({0, 3, 0});
  box.setEnabled(true);
  seconds(1);
  EXPECT_LT(box.transform().position().y, 0.5f);

  physics.ignoreCollision(box, shelf, false);
  box.transform().setPosition({0, 3, 0});
  // Drops the speed gained in the earlier falls, so this one starts from rest.
  box.setVelocity({});
  seconds(2);
  // Resting on the shelf: its top at 1.1 plus half the box, 0.25.
  EXPECT_NEAR(box.transform().position().y, 1.35f, 0.02f);
}

TEST_F(Joints, DestroyingEitherBodyReleasesTheJoint) {
  for (bool destroyConnected : {true, false}) {
    Rigidbody& parent = dynamicBox("Parent", {0, 5.25f, 0}, {0.5f, 0.5f, 0.5f});
    parent.setIsKinematic(true);
    Rigidbody& rb = limb("Limb", {0, 5, 0}, true);
    auto& cone = joint<ConeTwistJoint>(rb, &parent, {0, 0.5f, 0}, {0, -1, 0});
    steps(5);
    ASSERT_TRUE(cone.simulated());
    engine.world().destroy(destroyConnected ? parent.gameObject() : rb.gameObject());
    steps(10);
    if (destroyConnected) {
      EXPECT_FALSE(cone.simulated());
      // The centre starts at 4.5 and falls about 0.2 m in these 10 steps; a limb still held would
      // stay near 4.5.
      EXPECT_LT(rb.transform().position().y, 4.4f);  // falling freely
      engine.world().destroy(rb.gameObject());
    } else {
      // The joint went with its own body, so it is not read here; this case only has to step on
      // without trouble.
      engine.world().destroy(parent.gameObject());
    }
    steps(1);
  }
}

// A small figure: pelvis, torso, head, two arms, two legs.
TEST_F(Joints, DroppedFigureFallsAsOnePieceAndComesToRest) {
  ground();
  struct Part {
    const char* name;
    Vec3 position, size;
    float mass;
    int parent;   // index, -1 for none
    Vec3 anchor;  // in the part's own space
    Vec3 axis;
  };
  // A part must come after its parent, because the parent is looked up among the bodies already
  // made. The axis points from the joint along the part: up for torso and head, down for arms and
  // legs.
  const Part parts[] = {
      {"Pelvis", {0, 2, 0}, {0.34f, 0.16f, 0.24f}, 15, -1, {}, {}},
      {"Torso", {0, 2.3f, 0}, {0.34f, 0.4f, 0.2f}, 20, 0, {0, -0.21f, 0}, {0, 1, 0}},
      {"Head", {0, 2.65f, 0}, {0.2f, 0.22f, 0.2f}, 5, 1, {0, -0.13f, 0}, {0, 1, 0}},
      {"ArmL", {-0.26f, 2.25f, 0}, {0.1f, 0.5f, 0.1f}, 4, 1, {0, 0.26f, 0}, {0, -1, 0}},
      {"ArmR", {0.26f, 2.25f, 0}, {0.1f, 0.5f, 0.1f}, 4, 1, {0, 0.26f, 0}, {0, -1, 0}},
      {"LegL", {-0.1f, 1.55f, 0}, {0.13f, 0.7f, 0.13f}, 10, 0, {0, 0.36f, 0}, {0, -1, 0}},
      {"LegR", {0.1f, 1.55f, 0}, {0.13f, 0.7f, 0.13f}, 10, 0, {0, 0.36f, 0}, {0, -1, 0}},
  };
  std::vector<Rigidbody*> bodies;
  struct Link {
    Rigidbody* own;
    Rigidbody* other;
    Vec3 ownAnchor, otherAnchor;
  };
  std::vector<Link> links;
  for (const Part& p : parts) {
    Rigidbody& rb = dynamicBox(p.name, p.position, p.size, p.mass);
    rb.angularDrag = 2;
    bodies.push_back(&rb);
    if (p.parent < 0) continue;
    Rigidbody& other = *bodies[static_cast<size_t>(p.parent)];
    auto& j = joint<ConeTwistJoint>(rb, &other, p.anchor, p.axis);
    j.setSwingLimit1(40);
    j.setSwingLimit2(40);
    j.setTwistLimit(20);
    Vec3 world = worldPoint(rb, p.anchor);
    // Stores the same world point in both bodies' spaces. For the torso it is y = 2.3 - 0.21 =
    // 2.09, which is 0.09 above the pelvis's centre; if the joint holds, the two points stay
    // together.
    links.push_back({&rb, &other, p.anchor, other.transform().inverseTransformPoint(world)});
  }
  // Tipped over as it falls.
  bodies[1]->addForceAtPosition({0, 0, 400}, worldPoint(*bodies[1], {0, 0.2f, 0}),
                                ForceMode::Force);
  float gap = 0;
  for (int i = 0; i < 200; ++i) {
    steps(1);
    for (const Link& l : links) {
      float g = distance(worldPoint(*l.own, l.ownAnchor), worldPoint(*l.other, l.otherAnchor));
      // The widest gap over all joints and steps, so a joint that opens briefly and closes again
      // still fails.
      gap = std::max(gap, g);
    }
  }
  EXPECT_LT(gap, 0.05f) << "the figure stays in one piece";
  for (Rigidbody* rb : bodies) {
    Vec3 p = rb->transform().position();
    ASSERT_TRUE(finite(p)) << rb->name();
    EXPECT_GT(p.y, 0.0f) << rb->name();
    // Standing on its legs, the figure would have its pelvis at about 0.8 and its torso at 1.1, so
    // this also rules out that it stayed upright.
    EXPECT_LT(p.y, 0.5f) << rb->name() << " lies on the ground";
    EXPECT_LT(rb->velocity().magnitude(), 0.1f) << rb->name();
    EXPECT_LT(rb->angularVelocity().magnitude(), 0.5f) << rb->name();
  }
}

}  // namespace
}  // namespace physics_test
