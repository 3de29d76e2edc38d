/*
 * Casts single rays at small scenes and checks which object is hit, how far away, and which
 * layers, triggers and bodies a query skips. Each test starts with two static boxes in line on the
 * +z axis, so whatever hides the nearer one from a query shows up as a hit on the farther. Tests
 * that need other shapes switch both boxes off first and build their own. Most cast straight after
 * a change, with no physics step between.
 */
#include "physics_fixture.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"

namespace physics_test {
namespace {

class Raycasts : public PhysicsTest {
 protected:
  // Boxes on the +z axis, their near faces at z = 5 and z = 10.
  void SetUp() override {
    // The position is the box's centre: 5.5 less half the size of 1 puts the near face at 5.
    near_ = &staticBox("Near", {0, 0, 5.5f}, {1, 1, 1});
    far_ = &staticBox("Far", {0, 0, 10.5f}, {1, 1, 1});
  }
  // One fixed ray from the origin along +z; tests vary only its length, layer mask and trigger
  // policy.
  bool cast(RaycastHit& hit, float maxDistance = PhysicsWorld::kInfinity,
            uint32_t mask = kAllLayers, TriggerPolicy triggers = TriggerPolicy::UseDefault) {
    return physics.raycast({0, 0, 0}, {0, 0, 1}, hit, maxDistance, mask, triggers);
  }
  GameObject* near_ = nullptr;
  GameObject* far_ = nullptr;
};

TEST_F(Raycasts, ReportTheNearestHitWithPointNormalAndDistance) {
  RaycastHit hit;
  ASSERT_TRUE(cast(hit));
  EXPECT_EQ(hit.object, near_);
  EXPECT_EQ(hit.collider, near_->getComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The box has a collider but no Rigidbody, so the hit names no body.
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(Raycasts, MaxDistanceCountsAHitExactlyAtTheEnd) {
  struct Case {
    float maxDistance;
    bool hits;
  };
  for (Case c : {Case{4.99f, false}, Case{5.0f, true}, Case{5.01f, true}, Case{0.0f, false}}) {
    RaycastHit hit;
    EXPECT_EQ(cast(hit, c.maxDistance), c.hits) << c.maxDistance;
  }
}

TEST_F(Raycasts, MasksSkipOtherLayers) {
  near_->setLayer(physics.layers().layer("Water"));
  RaycastHit hit;
  // The inverted mask keeps every layer but Water, so the ray passes through the nearer box to the
  // farther one.
  ASSERT_TRUE(cast(hit, 100, ~physics.layers().layerMask("Water")));
  EXPECT_EQ(hit.object, far_);
  ASSERT_TRUE(cast(hit, 100, physics.layers().layerMask("Water")));
  EXPECT_EQ(hit.object, near_);
  EXPECT_FALSE(cast(hit, 100, 0));
}

TEST_F(Raycasts, TriggersFollowTheDefaultUnlessTheQueryOverrides) {
  near_->getComponent<BoxCollider>()->setIsTrigger(true);
  struct Case {
    bool defaultHitsTriggers;
    TriggerPolicy policy;
    GameObject* expected;
  };
  // The first two rows leave the choice to the world's setting; the last two set it to the
  // opposite of the policy, which must win.
  const Case cases[] = {
      {true, TriggerPolicy::UseDefault, near_},
      {false, TriggerPolicy::UseDefault, far_},
      {false, TriggerPolicy::Collide, near_},
      {true, TriggerPolicy::Ignore, far_},
  };
  for (const Case& c : cases) {
    physics.setQueriesHitTriggers(c.defaultHitsTriggers);
    RaycastHit hit;
    ASSERT_TRUE(cast(hit, 100, kAllLayers, c.policy));
    EXPECT_EQ(hit.object, c.expected) << c.defaultHitsTriggers << static_cast<int>(c.policy);
  }
}

TEST_F(Raycasts, NameTheHitColliderOfABodyAndItsTopObject) {
  near_->setActive(false);
  far_->setActive(false);
  // A body with two colliders on child objects; the ray meets the second.
  GameObject& bike = engine.world().createObject("Bike");
  bike.transform().setPosition({0, 0, 8});
  Rigidbody& rb = bike.addComponent<Rigidbody>();
  rb.useGravity = false;
  // Positions are in world space even under a parent, so both boxes sit at z = 8 and their near
  // faces at 7.5. Front spans y from 1.5 to 2.5, clear of the ray at y = 0.
  GameObject& front = staticBox("Front", {0, 2, 8}, {1, 1, 1}, &bike);
  GameObject& rear = staticBox("Rear", {0, 0, 8}, {1, 1, 1}, &bike);
  RaycastHit hit;
  ASSERT_TRUE(cast(hit));
  EXPECT_EQ(hit.object, &rear);
  EXPECT_EQ(hit.topObject, &bike);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  ASSERT_TRUE(physics.raycast({0, 2, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &front);
  // Ignoring the body also ignores the colliders on its children, and with Near and Far inactive
  // nothing else is on the ray.
  EXPECT_FALSE(physics.raycastIgnoring(&rb, {0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers,
                                       TriggerPolicy::UseDefault));
}

TEST_F(Raycasts, SeeObjectsMovedSinceTheLastStep) {
  // No step runs before the cast, so the query itself must pick up the move: 2.5 less 0.5 gives 2.
  near_->transform().setPosition({0, 0, 2.5f});
  RaycastHit hit;
  ASSERT_TRUE(cast(hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
}

TEST_F(Raycasts, MeetEachShapeKindAtItsSurface) {
  near_->setActive(false);
  far_->setActive(false);
  // A quad facing -z at z = 4, as triangles.
  const std::vector<Vec3> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  const std::vector<uint32_t> twoTriangles = {0, 1, 2, 0, 2, 3};
  struct Case {
    const char* shape;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*build)(GameObject&, const std::vector<Vec3>&, const std::vector<uint32_t>&);
    float distance;
  };
  // Each shape is centred at z = 4, so the distance is 4 less its reach toward the ray: the
  // capsule's height of 4 includes its caps and gives 2, and the unsized box, 1 wide and scaled by
  // 2, gives 3.
  const Case cases[] = {
      {"sphere r1 at z4",
       [](GameObject& o, auto&, auto&) { o.addComponent<SphereCollider>().setRadius(1); }, 3},
      {"capsule along z, 4 long",
       [](GameObject& o, auto&, auto&) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.setRadius(0.5f);
         c.setHeight(4);
         c.setDirection(2);
       },
       2},
      {"mesh quad",
       [](GameObject& o, auto& v, auto& i) { o.addComponent<MeshCollider>().setMesh(v, i); }, 4},
      {"convex hull of the quad",
       [](GameObject& o, auto& v, auto& i) {
         auto& m = o.addComponent<MeshCollider>();
         m.setConvex(true);
         m.setMesh(v, i);
       },
       4},
      {"box scaled 2x",
       [](GameObject& o, auto&, auto&) {
         o.transform().setLocalScale({2, 2, 2});
         o.addComponent<BoxCollider>();
       },
       3},
  };
  for (const Case& c : cases) {
    GameObject& o = engine.world().createObject(c.shape);
    o.transform().setPosition({0, 0, 4});
    c.build(o, quad, twoTriangles);
    RaycastHit hit;
    ASSERT_TRUE(cast(hit)) << c.shape;
    EXPECT_EQ(hit.object, &o) << c.shape;
    EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.shape;  // hull margin: 1 cm
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << c.shape;
    engine.world().destroy(o);
    // Runs a frame after the destroy, before the next shape is built in the same place.
    steps(1);
  }
}

TEST_F(Raycasts, StayExactOnHugeBoxes) {
  near_->setActive(false);
  far_->setActive(false);
  // The top face is at y = 0 and the box runs from z = -100 to 2100, so each ray starts 0.45 above
  // it.
  staticBox("Track", {0, -0.5f, 1000}, {20, 1, 2200});
  for (float z : {-90.0f, 0.0f, 3.3f, 777.0f, 2049.0f}) {
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0.1f, 0.45f, z}, {0, -1, 0}, hit, 0.6f)) << z;
    EXPECT_NEAR(hit.distance, 0.45f, 1e-4f) << z;
  }
}

}  // namespace
}  // namespace physics_test
