/*
 * Runs rigid bodies through short simulations and checks where they end up, how fast they move and
 * how they are turned. Tests create objects through the fixture, change a body or its transform,
 * advance time with steps or seconds, and then read the transform and the body back. Where several
 * cases share a test, each one destroys its objects and steps once more, so that the next case can
 * start at the same spot with the old body gone.
 */
#include <cmath>

#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"

namespace physics_test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, FallingBoxLandsAndRestsOnTheGround) {
  ground();
  Rigidbody& box = dynamicBox("Box", {0, 4, 0}, {1, 1, 1});
  seconds(3);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.velocity().magnitude(), 0.0f, 0.05f);
  EXPECT_LT(angleBetween(box.transform().rotation(), Quat::identity()), 1.0f);
}

TEST_F(Bodies, BodyOnAChildObjectWritesItsWorldPose) {
  ground();
  GameObject& parent = engine.world().createObject("Parent");
  parent.transform().setPosition({3, 0, 0});
  GameObject& child = staticBox("Child", {3, 2, 0}, {1, 1, 1}, &parent);
  child.addComponent<Rigidbody>();
  seconds(2);
  // The child was placed at world x = 3 under a parent at x = 3. A world pose written as a local
  // one would put it at 6.
  EXPECT_NEAR(child.transform().position().x, 3.0f, 0.01f);
  EXPECT_NEAR(child.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(child.transform().localPosition().y, 0.5f, 0.02f);
}

struct ModeCase {
  ForceMode mode;
  Vec3 amount;
  float expectedSpeed;  // after one step, mass 2
};

TEST_F(Bodies, ForceModesChangeVelocityByTheirUnits) {
  // With mass 2, a force of 100 gives the same acceleration as the 50 in the second case, so both
  // expect equal speeds. An impulse of 2 is divided by the mass and gives 1, while a velocity
  // change of 2 ignores the mass and gives 2.
  const ModeCase cases[] = {
      {ForceMode::Force, {100, 0, 0}, 100.0f / 2 * kStep},
      {ForceMode::Acceleration, {50, 0, 0}, 50 * kStep},
      {ForceMode::Impulse, {2, 0, 0}, 1.0f},
      {ForceMode::VelocityChange, {2, 0, 0}, 2.0f},
  };
  for (const ModeCase& c : cases) {
    Rigidbody& rb = dynamicBox("Body", {0, 10, 0}, {1, 1, 1}, 2);
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.addForce(c.amount, c.mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(Bodies, FrozenRollStaysLevelWhilePitchStillTurns) {
  struct Case {
    RigidbodyConstraints constraints;
    bool rolls;
  };
  for (Case c : {Case{RigidbodyConstraints::None, true},
                 Case{RigidbodyConstraints::FreezeRotationZ, false}}) {
    Rigidbody& rb = dynamicBox("Body", {0, 10, 0}, {1, 1, 1});
    rb.useGravity = false;
    rb.setConstraints(c.constraints);
    // Pushed sideways and forward above its centre: torque about both x (pitch) and z (roll).
    for (int i = 0; i < 10; ++i) {
      // The arm (0, 0.5, 0) crossed with the force (1, 0, 1) gives a torque of (0.5, 0, -0.5),
      // equally strong about x and z. The unconstrained case proves that the push really does roll
      // the box.
      rb.addForceAtPosition({1, 0, 1}, rb.worldCentreOfMass() + Vec3{0, 0.5f, 0});
      steps(1);
    }
    // Roll is read as the angle of the right axis above or below the horizontal, and pitch as that
    // of the forward axis. The absolute value makes the direction of the turn irrelevant.
    Vec3 right = rb.transform().right();
    float roll = std::asin(std::fabs(right.y)) * kRadToDeg;
    float pitch = std::asin(std::fabs(rb.transform().forward().y)) * kRadToDeg;
    if (c.rolls)
      EXPECT_GT(roll, 1.0f);
    else
      EXPECT_NEAR(roll, 0.0f, 0.01f);  // float rounding only
    EXPECT_GT(pitch, 1.0f);
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(Bodies, RaisedCentreOfMassTipsATiltedColumnOver) {
  ground();
  struct Case {
    bool raised;
    bool fallsOver;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    // A 0.5 x 2 x 0.5 column leaning 10 degrees, its low corner just above the ground.
    Rigidbody& rb = dynamicBox("Column", {0, 1.04f, 0}, {0.5f, 2, 0.5f}, 10);
    rb.transform().setRotation(Quat::euler(0, 0, 10));
    // Leaning 10 degrees, the column tips once its centre passes over the low edge, 0.25 from the
    // axis. Its own centre is 1 m up the column and shifts by tan(10) * 1 = 0.18, so it rocks back
    // upright. Raised to 1.8 m it shifts by 0.32 and falls.
    if (c.raised) rb.setCentreOfMass({0, 0.8f, 0});
    seconds(3);
    float tilt = angleBetween(rb.transform().up(), Vec3::up());
    if (c.fallsOver)
      EXPECT_GT(tilt, 60.0f);
    else
      EXPECT_LT(tilt, 2.0f);
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(Bodies, AutomaticCentreOfMassFollowsTheColliders) {
  GameObject& o = engine.world().createObject("Body");
  o.addComponent<BoxCollider>().setCenter({0, 1, 0});
  Rigidbody& rb = o.addComponent<Rigidbody>();
  steps(1);
  EXPECT_NEAR(rb.centreOfMass().y, 1.0f, 1e-5f);
  // A centre set by hand replaces the one worked out from the collider and has to survive the step
  // that follows.
  rb.setCentreOfMass({0, -0.5f, 0});
  steps(1);
  EXPECT_NEAR(rb.centreOfMass().y, -0.5f, 1e-5f);
}

// A controller that moves the centre of mass as its wheels leave and meet the ground does so up
// to twice a step; the colliders stay where the object puts them, and the body keeps its motion.
TEST_F(Bodies, MovingTheCentreOfMassLeavesTheCollidersInPlace) {
  ground();
  struct Case {
    const char* name;
    std::vector<Vec3> centres;  // set in turn, one a step
    bool reset;                 // then back to the colliders' own centre
  };
  const Case cases[] = {
      {"once", {{0, -0.6f, 0}}, false},
      {"back and forth", {{0, -0.6f, 0}, {0, 0.2f, 0}, {0, -0.6f, 0}, {0.3f, 0, -0.4f}}, false},
      {"and reset", {{0, -0.6f, 0}, {0, 0.2f, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sliding along x on the ground, a box whose collider sits 0.25 m above its object.
    GameObject& o = engine.world().createObject("Sled");
    // The collider's centre is then at 0.25 + 0.25 = 0.5, half the box's height, so it starts out
    // just touching the ground.
    o.transform().setPosition({-20, 0.25f, 0});
    o.addComponent<BoxCollider>().setSize({1, 1, 2});
    o.getComponent<BoxCollider>()->setCenter({0, 0.25f, 0});
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.setMass(100);
    // Without this, moving the centre of mass off the middle could tip the sled, and its top would
    // no longer be a measure of where the collider is.
    rb.setConstraints(RigidbodyConstraints::FreezeRotation);
    seconds(0.5f);
    rb.setVelocity({5, 0, 0});
    const Vec3 start = o.transform().position();
    // Casts down from 5 m above the object's present position, since the sled slides on between
    // calls, and returns the height of whatever it hits first.
    auto top = [&] {
      RaycastHit hit;
      EXPECT_TRUE(physics.raycast(o.transform().position() + Vec3{0, 5, 0}, {0, -1, 0}, hit, 10));
      return hit.point.y;
    };
    const float height = top();
    EXPECT_NEAR(height, 1.0f, 2e-2f);  // the collider's top: 0.5 above a centre 0.5 up
    int i = 0;
    for (Vec3 centre : c.centres) {
      rb.setCentreOfMass(centre);
      // Asked before any step is run, so the collider has to be in the right place for queries as
      // soon as the centre has moved.
      EXPECT_NEAR(top(), height, 1e-3f) << "right after moving it to step " << i;
      steps(1);
      EXPECT_NEAR(rb.centreOfMass().x, centre.x, 1e-5f);
      EXPECT_NEAR(rb.centreOfMass().y, centre.y, 1e-5f);
      EXPECT_NEAR(rb.centreOfMass().z, centre.z, 1e-5f);
      ++i;
    }
    if (c.reset) {
      rb.resetCentreOfMass();
      steps(1);
      // Back to the centre of the collider, 0.25 above the object, and not to the object's origin.
      EXPECT_NEAR(rb.centreOfMass().y, 0.25f, 1e-5f);
    }
    EXPECT_NEAR(top(), height, 2e-3f);
    // Still sliding on, on the ground: nothing jumped, sank or stopped.
    EXPECT_NEAR(o.transform().position().y, start.y, 5e-3f);
    // i counts the steps run with a moved centre, so the distance asked for grows with the case:
    // 0.05 m after one step, 0.2 m after four. Friction slows the sled, which is why the limits on
    // distance and speed are loose.
    EXPECT_GT(o.transform().position().x, start.x + 0.05f * static_cast<float>(i));
    EXPECT_GT(rb.velocity().x, 1.0f);
    engine.world().destroy(o);
    steps(1);
  }
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  ground();
  Rigidbody& crate = dynamicBox("Crate", {2, 0.5f, 0}, {1, 1, 1});
  Rigidbody& pusher = dynamicBox("Pusher", {0, 0.6f, 0}, {1, 1, 1});
  pusher.setIsKinematic(true);
  seconds(0.5f);
  for (int i = 0; i < 50; ++i) {
    // 50 moves of 0.04 m make 2 m. The pusher's front face goes from 0.5 to 2.5 and meets the
    // crate's near face at 1.5 about halfway, so the crate's centre ends near 3.
    pusher.transform().setPosition(pusher.transform().position() + Vec3{0.04f, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(pusher.transform().position().y, 0.6f, 1e-5f);  // no gravity on it
  EXPECT_GT(crate.transform().position().x, 2.9f);
}

TEST_F(Bodies, MovePositionTakesAKinematicBodyThereInOneStep) {
  Rigidbody& rb = dynamicBox("Platform", {0, 1, 0}, {1, 1, 1});
  rb.setIsKinematic(true);
  steps(1);
  rb.movePosition({1, 1, 0});
  steps(1);
  // Both views of the pose are read, the object's transform and the body's own position, as the
  // step has to bring both to the target.
  EXPECT_NEAR(rb.transform().position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(rb.position().x, 1.0f, 1e-5f);
}

TEST_F(Bodies, SettingTheTransformTeleportsADynamicBody) {
  Rigidbody& rb = dynamicBox("Box", {0, 10, 0}, {1, 1, 1});
  steps(10);
  Vec3 before = rb.velocity();
  rb.transform().setPosition({20, 10, 0});
  steps(1);
  EXPECT_NEAR(rb.transform().position().x, 20.0f, 1e-4f);
  // The wide tolerance leaves room for the fall during the one step after the teleport.
  EXPECT_NEAR(rb.transform().position().y, 10.0f, 0.05f);
  // Downward speed is negative, so a smaller value means that the body kept its earlier speed and
  // gained more.
  EXPECT_LT(rb.velocity().y, before.y);  // it keeps falling from there
}

TEST_F(Bodies, FreezingPositionAxesStopsTheMotionAlongThem) {
  // A finished rider parked at 61 m/s used to slide 20 m off its slot on the speed it kept.
  struct Case {
    const char* name;
    RigidbodyConstraints freeze;
    // Used as a mask: multiplying by it turns the difference on a free axis into 0, so the same
    // checks serve both cases.
    Vec3 stays;  // 1 on each frozen axis
  };
  for (Case c :
       {Case{"x and z",
             RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                 RigidbodyConstraints::FreezeRotation,
             {1, 0, 1}},
        Case{"x only", RigidbodyConstraints::FreezePositionX, {1, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    ground();
    Rigidbody& rb = dynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, 220);
    steps(5);
    rb.setVelocity({40, 0, 45});
    steps(1);
    // Taken after a step at full speed, about 60 m/s, so the body is really moving when its axes
    // are frozen.
    const Vec3 parked = rb.transform().position();
    rb.setConstraints(c.freeze);
    steps(50);
    const Vec3 p = rb.transform().position();
    EXPECT_NEAR(c.stays.x * (p.x - parked.x), 0, 0.01f);
    EXPECT_NEAR(c.stays.z * (p.z - parked.z), 0, 0.01f);
    EXPECT_NEAR(c.stays.x * rb.velocity().x, 0, 1e-4f);
    EXPECT_NEAR(c.stays.z * rb.velocity().z, 0, 1e-4f);
    if (c.stays.z == 0) {
      EXPECT_GT(p.z - parked.z, 1) << "the free axis keeps moving";
    }
    engine.world().destroy(rb.gameObject());
    // The ground is created anew in each case, so it has to go as well, or the next case would
    // stack a second one on it.
    engine.world().destroy(*engine.world().find("Ground"));
    steps(1);
  }
}

TEST_F(Bodies, DisabledColliderStopsHoldingABodyUp) {
  GameObject& floor = ground();
  Rigidbody& box = dynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
  steps(10);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  floor.getComponent<BoxCollider>()->setEnabled(false);
  seconds(0.5f);
  // Under a gravity of 9.81 m/s² half a second of free fall covers about 1.2 m, from 0.5 to about
  // -0.7.
  EXPECT_LT(box.transform().position().y, -0.5f);
}

TEST_F(Bodies, LayersThatDoNotCollidePassThrough) {
  ground();
  int ghosts = 8;
  ASSERT_TRUE(physics.layers().setName(ghosts, "Ghosts"));
  // Switches off one pair of layers only. The solid box, left on its first layer, shows that the
  // ground still holds other bodies up.
  physics.layers().setCollides(0, ghosts, false);
  Rigidbody& ghost = dynamicBox("Ghost", {0, 1, 0}, {1, 1, 1});
  ghost.gameObject().setLayer(ghosts);
  Rigidbody& solid = dynamicBox("Solid", {3, 1, 0}, {1, 1, 1});
  seconds(1);
  EXPECT_LT(ghost.transform().position().y, -1.0f);
  EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.02f);
}

TEST_F(Bodies, BallRestsOnATriangleMeshGround) {
  GameObject& terrain = engine.world().createObject("Terrain");
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  const int n = 8;  // 8 x 8 cells of 2 m
  // 9 x 9 points, row by row along x, centred on the origin: x and z run from -8 to 8, and point
  // (x, z) has index z * 9 + x.
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) v.push_back({x * 2.0f - n, 0, z * 2.0f - n});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // a and b are neighbours along x, with c and d one row further along z. The first cell has
      // 0, 1, 9 and 10 and gives the triangles 0, 9, 1 and 1, 9, 10. Both are wound so that edge
      // cross edge points up the y axis; swapping two indices would turn a triangle to face down.
      uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  terrain.addComponent<MeshCollider>().setMesh(v, idx);
  GameObject& ball = engine.world().createObject("Ball");
  // Lands inside a triangle, not on an edge: the cell spans 0 to 2 on both axes, its diagonal runs
  // where x + z = 2, and here the sum is 1.
  ball.transform().setPosition({0.3f, 2, 0.7f});
  ball.addComponent<SphereCollider>().setRadius(0.5f);
  ball.addComponent<Rigidbody>();
  seconds(2);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace physics_test
