// What the physics world redoes when the scene changes: moved bodies and colliders are pushed
// into the simulation and nothing else is, and a body is rebuilt only when its shapes change.

#include <string>

#include "physics_fixture.h"

namespace physics_test {
namespace {

class Sync : public PhysicsTest {
 protected:
  // Hands out a reference to the running counters, so a test copies what it needs before it acts;
  // a kept reference would compare the counters with themselves.
  const PhysicsWorld::WorkCounts& counts() const { return physics.workCounts(); }

  // The distance down to the first surface under (x, z), from y = 10.
  float drop(float x, float z) {
    RaycastHit hit;
    // A miss gives -1, which fails the expectations in these tests, all between 7 and 10. A hit
    // gives 10 minus the surface's height: 9 for a box top at 1, 10 for the ground.
    if (!physics.raycast({x, 10, z}, {0, -1, 0}, hit, 20)) return -1;
    return hit.distance;
  }
};

TEST_F(Sync, OnlyWritesThatMoveSomethingSimulatedPushPoses) {
  ground();
  GameObject& plain = engine.world().createObject("Plain");
  GameObject& holder = engine.world().createObject("Holder");
  GameObject& wall = staticBox("Wall", {5, 1, 0}, {1, 2, 1}, &holder);
  Rigidbody& box = dynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
  GameObject& visual = engine.world().createObject("Visual", &box.gameObject());
  seconds(1);  // the box comes to rest

  struct Case {
    const char* name;
    Transform* written;
    Vec3 position;
    bool pushes;
  };
  const Case cases[] = {
      {"an object with nothing physical", &plain.transform(), {3, 3, 3}, false},
      {"a part of a body without a collider", &visual.transform(), {0, 0.2f, 0}, false},
      {"the parent of a static collider", &holder.transform(), {0, 0, 2}, true},
      {"a static collider itself", &wall.transform(), {5, 1, -3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Absorbs the write of the case before, so that the difference below counts this case's write
    // alone.
    steps(1);
    const uint64_t before = counts().poseSyncs;
    c.written->setLocalPosition(c.position);
    RaycastHit hit;
    // No step runs between the write and the count, so a query by itself has to be enough to bring
    // the simulation up to date.
    physics.raycast({0, 10, 0}, {0, -1, 0}, hit, 20);
    EXPECT_EQ(counts().poseSyncs - before, c.pushes ? 1u : 0u);
  }
  // The wall went where its own and its parent's writes put it.
  EXPECT_NEAR(drop(5, -1), 8, 1e-3f);
  // The wall's local z of -3 plus the holder's 2 puts it at z = -1, reaching from -1.5 to -0.5
  // with its top at 2, hence the drop of 8 above. At z = 0, where it first stood, the ray now
  // passes it and meets the ground.
  EXPECT_NEAR(drop(5, 0), 10, 1e-3f);
}

TEST_F(Sync, StepsAndQueriesOverRestingBodiesPushNothing) {
  ground();
  // At 3 m spacing the 1 m boxes don't touch, so each settles by itself under its own ray below.
  for (int i = 0; i < 4; ++i) dynamicBox("Box" + std::to_string(i), {3.0f * i, 0.5f, 0}, {1, 1, 1});
  seconds(1);
  // Read after the boxes have settled, which leaves the work of creating them out of the
  // comparison.
  const uint64_t before = counts().poseSyncs;
  for (int i = 0; i < 10; ++i) {
    steps(1);
    RaycastHit hit;
    for (int k = 0; k < 4; ++k) physics.raycast({3.0f * k, 10, 0}, {0, -1, 0}, hit, 20);
  }
  // The simulation's own writes of the bodies' poses ask for nothing.
  EXPECT_EQ(counts().poseSyncs, before);
}

TEST_F(Sync, AMovedParentTakesItsChildBodiesAlong) {
  ground();
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (Case c : {Case{"kinematic", true}, Case{"dynamic", false}}) {
    SCOPED_TRACE(c.name);
    GameObject& parent = engine.world().createObject("Parent");
    GameObject& child = staticBox("Child", {0, 0.5f, 0}, {1, 1, 1}, &parent);
    // Makes the box a body with a simulated pose of its own, while the parent that gets moved has
    // no physics component at all.
    Rigidbody& rb = child.addComponent<Rigidbody>();
    rb.setIsKinematic(c.kinematic);
    seconds(0.5f);
    // The child keeps its local (0, 0.5, 0), so it goes to x = 10 with its top at 1, a drop of 9.
    // Over x = 0 nothing is left but the ground, a drop of 10.
    parent.transform().setPosition({10, 0, 0});
    // Queries see the body where its parent took it, and it stays there.
    EXPECT_NEAR(drop(10, 0), 9, 2e-2f);
    EXPECT_NEAR(drop(0, 0), 10, 1e-3f);
    // Stepping is the second half of the check: a body whose simulated pose had missed the move
    // would be written back to x = 0 here.
    steps(5);
    EXPECT_NEAR(rb.position().x, 10, 1e-3f);
    EXPECT_NEAR(drop(10, 0), 9, 2e-2f);
    engine.world().destroy(parent);
    // Lets the destruction take effect before the next case puts its child in the same place.
    steps(1);
  }
}

TEST_F(Sync, SettingsThatChangeNoShapeRebuildNothing) {
  ground();
  Rigidbody& rb = dynamicBox("Box", {0, 0.5f, 0}, {1, 2, 1});
  BoxCollider& box = *rb.gameObject().getComponent<BoxCollider>();
  // The "same ..." cases below repeat the mass, constraints, centre of mass and friction set here.
  // Change a value here and its case has to change too, or it no longer tests a write that alters
  // nothing.
  rb.setMass(3);
  rb.setConstraints(RigidbodyConstraints::FreezeRotationZ);
  rb.setCentreOfMass({0, 0.2f, 0});
  box.setFriction(0.6f);
  seconds(0.5f);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each gets both
    // components and uses the one it needs.
    void (*set)(Rigidbody&, BoxCollider&);
  };
  const Case cases[] = {
      {"enabled again", [](Rigidbody&, BoxCollider& b) { b.setEnabled(true); }},
      {"same size", [](Rigidbody&, BoxCollider& b) { b.setSize(b.size()); }},
      {"same centre", [](Rigidbody&, BoxCollider& b) { b.setCenter(b.center()); }},
      {"same trigger flag", [](Rigidbody&, BoxCollider& b) { b.setIsTrigger(false); }},
      {"same friction", [](Rigidbody&, BoxCollider& b) { b.setFriction(0.6f); }},
      {"same mass", [](Rigidbody& r, BoxCollider&) { r.setMass(3); }},
      {"same kinematic flag", [](Rigidbody& r, BoxCollider&) { r.setIsKinematic(false); }},
      {"same constraints",
       [](Rigidbody& r, BoxCollider&) { r.setConstraints(RigidbodyConstraints::FreezeRotationZ); }},
      {"same centre of mass",
       [](Rigidbody& r, BoxCollider&) {
         r.setCentreOfMass({0, 0.2f, 0});
       }},
      {"another centre of mass",
       [](Rigidbody& r, BoxCollider&) {
         r.setCentreOfMass({0, -0.3f, 0});
       }},
      {"another friction", [](Rigidbody&, BoxCollider& b) { b.setFriction(0.2f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the whole struct, since all three counters are compared after the steps.
    const PhysicsWorld::WorkCounts before = counts();
    c.set(rb, box);
    // Gives a rebuild put off until the next step the chance to happen before the counters are
    // read.
    steps(2);
    EXPECT_EQ(counts().structureSyncs, before.structureSyncs);
    EXPECT_EQ(counts().bodyBuilds, before.bodyBuilds);
    EXPECT_EQ(counts().shapeBuilds, before.shapeBuilds);
  }
  // The last centre of mass did arrive, so the unchanged counters don't come from a write that was
  // ignored.
  EXPECT_NEAR(rb.centreOfMass().y, -0.3f, 1e-6f);
  EXPECT_NEAR(drop(0, 0), 8, 2e-2f);  // still the same box, two metres tall on the ground
}

TEST_F(Sync, AFrictionSetInPlaceTakesHoldAtOnce) {
  ground().getComponent<BoxCollider>()->setFriction(1);
  struct Case {
    float friction;
    bool slides;
  };
  // The frictionless case is the telling one: a contact still using 0.5 would hold the box. With
  // friction 1 the box stays put under either value.
  for (Case c : {Case{0.0f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE(c.friction);
    Rigidbody& rb = dynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    BoxCollider& box = *rb.gameObject().getComponent<BoxCollider>();
    box.setFriction(0.5f);
    seconds(0.5f);  // resting, its contacts made with the old friction
    // Compared after the push to show that the new friction reached the existing body, not a
    // rebuilt one.
    const uint64_t builds = counts().bodyBuilds;
    box.setFriction(c.friction);
    // A push that friction 0.5 would hold.
    for (int i = 0; i < 50; ++i) {
      rb.addForce({3, 0, 0});
      steps(1);
    }
    EXPECT_EQ(counts().bodyBuilds, builds);
    if (c.slides)
      EXPECT_GT(rb.position().x, 1.0f);
    else
      EXPECT_NEAR(rb.position().x, 0.0f, 1e-3f);
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

// A bike lying crashed: a box body rolling on a ball that is its wheel, with a spoke drawn on
// the wheel. Turning the wheel or the spoke changes nothing the simulation holds.
TEST_F(Sync, SpinningWheelsRebuildNothingButMovedShapesDo) {
  ground();
  struct Case {
    const char* name;
    const char* turned;  // "wheel", "spoke" or "offset" (a ball off its object's centre)
    bool rebuilds;
  };
  const Case cases[] = {
      {"a ball about its centre", "wheel", false},
      {"a part without a collider", "spoke", false},
      {"a ball about a point beside it", "offset", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = dynamicBox("Bike", {0, 1.5f, 0}, {1, 0.4f, 2});
    GameObject& wheel = engine.world().createObject("Wheel", &rb.gameObject());
    wheel.transform().setLocalPosition({0, -0.7f, 0});
    SphereCollider& ball = wheel.addComponent<SphereCollider>();
    ball.setRadius(0.5f);
    // With the centre 0.1 off the wheel's origin, turning about x carries the ball round a small
    // circle, so its place within the body changes. A centred ball turns into itself.
    if (std::string(c.turned) == "offset") ball.setCenter({0, 0, 0.1f});
    GameObject& spoke = engine.world().createObject("Spoke", &wheel);
    seconds(1);
    // Read after a second of settling, so that the builds caused by adding the ball are not
    // counted.
    const uint64_t builds = counts().bodyBuilds;
    Transform& turned = std::string(c.turned) == "spoke" ? spoke.transform() : wheel.transform();
    for (int i = 0; i < 20; ++i) {
      // Turns by 37 degrees a step. The first pass writes no rotation; the last reaches 703
      // degrees, and no pass after the first comes back to a full turn, so each one is a real
      // change.
      turned.setLocalRotation(Quat::euler(37.0f * static_cast<float>(i), 0, 0));
      steps(1);
    }
    if (c.rebuilds)
      EXPECT_GT(counts().bodyBuilds, builds);
    else
      EXPECT_EQ(counts().bodyBuilds, builds);
    engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(Sync, AChangedShapeRebuildsTheBodyWhichThenStandsOnIt) {
  ground();
  Rigidbody& rb = dynamicBox("Bike", {0, 1.5f, 0}, {1, 0.4f, 1});
  // The body balances on a single ball, so without this it could tip over and the heights below
  // would mean nothing.
  rb.setConstraints(RigidbodyConstraints::FreezeRotation);
  GameObject& wheel = engine.world().createObject("Wheel", &rb.gameObject());
  wheel.transform().setLocalPosition({0, -0.7f, 0});
  SphereCollider& ball = wheel.addComponent<SphereCollider>();
  ball.setRadius(0.5f);
  seconds(1.5f);
  // Resting on the ball: its centre 0.5 up, the body 0.7 above that.
  EXPECT_NEAR(rb.position().y, 1.2f, 2e-2f);
  struct Case {
    const char* name;
    void (*change)(Transform& wheel, SphereCollider& ball);
    float height;
  };
  // The cases build on each other and depend on their order. The bigger ball gives 0.8 + 0.7 =
  // 1.5; lowering the wheel to -1 keeps that radius of 0.8 and gives 0.8 + 1 = 1.8.
  const Case cases[] = {
      {"a bigger ball", [](Transform&, SphereCollider& b) { b.setRadius(0.8f); }, 1.5f},
      {"the wheel lower",
       [](Transform& w, SphereCollider&) {
         w.setLocalPosition({0, -1, 0});
       },
       1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t builds = counts().bodyBuilds;
    c.change(wheel.transform(), ball);
    // Time for the body to be pushed up and come to rest on the changed shape before its height is
    // read.
    seconds(1.5f);
    EXPECT_GT(counts().bodyBuilds, builds);
    EXPECT_NEAR(rb.position().y, c.height, 2e-2f);
  }
}

TEST_F(Sync, AColliderMovedUnderAnotherBodyMovesWithIt) {
  Rigidbody& a = dynamicBox("A", {0, 0, 0}, {1, 1, 1});
  Rigidbody& b = dynamicBox("B", {5, 0, 0}, {1, 1, 1});
  // There is no ground in this test, so gravity would carry the bodies away from the heights the
  // rays expect.
  for (Rigidbody* rb : {&a, &b}) rb->useGravity = false;
  GameObject& part = staticBox("Part", {0, 3, 0}, {1, 1, 1}, &a.gameObject());
  steps(1);
  // The true keeps the part where it is in the world, at (0, 3, 0), which makes it (-5, 3, 0)
  // under B. Moving B to x = 10 then takes it to x = 5 with its top at 3.5, 6.5 below the ray's
  // start.
  part.transform().setParent(&b.transform(), true);
  b.transform().setPosition({10, 0, 0});
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({5, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.object, &part);
  EXPECT_EQ(hit.rigidbody, &b);
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  // Over x = 0 the ray now falls through to A's own box, so the part has left the body it was
  // first attached to.
  ASSERT_TRUE(physics.raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.object, &a.gameObject());
}

TEST_F(Sync, AScaledBodyCollidesWithItsScaledShape) {
  ground();
  Rigidbody& rb = dynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
  seconds(1);
  EXPECT_NEAR(drop(0, 0), 9, 2e-2f);
  // The box grows about its centre, so with the centre at 0.5 its bottom is suddenly 1 m below the
  // ground. The second that follows gives the simulation time to push it out until its top is at
  // 3.
  rb.transform().setLocalScale({1, 3, 1});
  seconds(1);
  EXPECT_NEAR(drop(0, 0), 7, 2e-2f);  // three metres tall, standing on the ground
}

}  // namespace
}  // namespace physics_test
