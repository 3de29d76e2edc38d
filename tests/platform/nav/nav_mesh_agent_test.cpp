#include "platform/nav/nav_mesh_agent.h"

#include "nav_fixture.h"
#include "platform/core/game_object.h"

namespace nav_test {
namespace {

class Agent : public NavTest {
 protected:
  NavMeshAgent& agentAt(Vec3 p) {
    GameObject& o = engine.world().createObject("Bike");
    o.transform().setPosition(p);
    NavMeshAgent& a = o.addComponent<NavMeshAgent>();
    a.speed = 7;
    return a;
  }
  void moveTo(NavMeshAgent& a, Vec3 p) {
    a.transform().setPosition(p);
    engine.frame();
  }
};

void expectNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Agent, DesiredVelocityPointsAlongThePathAtSpeed) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  NavMeshAgent& a = agentAt({-8, 0.5f, 0});  // pivot above the road
  a.setDestination({8, 0, 0});
  engine.frame();
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.hasPath());
  expectNear(a.desiredVelocity(), {7, 0, 0}, 0.05f);
  EXPECT_NEAR(a.remainingDistance(), 16, 0.1f);
  ASSERT_EQ(a.pathCorners().size(), 1u);
}

TEST_F(Agent, FollowsItsObjectWithoutMovingIt) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  NavMeshAgent& a = agentAt({-8, 0, 0});
  a.setDestination({8, 0, 0});
  engine.runFrames(10);
  expectNear(a.transform().position(), {-8, 0, 0}, 0);

  moveTo(a, {4, 0, 0});
  EXPECT_NEAR(a.remainingDistance(), 4, 0.1f);

  // Knocked well off its line: it re-plans from where it is.
  moveTo(a, {0, 0, -8});
  expectNear(a.desiredVelocity().normalized(), Vec3{1, 0, 1}.normalized(), 0.02f);
  EXPECT_NEAR(a.desiredVelocity().magnitude(), 7, 0.01f);

  a.stoppingDistance = 1;
  moveTo(a, {7.5f, 0, 0});
  EXPECT_TRUE(a.hasPath());
  expectNear(a.desiredVelocity(), Vec3::zero(), 0);
}

TEST_F(Agent, TurnsTowardsTheNextCornerOnceOnePasses) {
  ASSERT_TRUE(build(lCorridor()));
  NavMeshAgent& a = agentAt({2, 0, 2.5f});
  a.setDestination({27.5f, 0, 28});
  engine.frame();
  ASSERT_TRUE(a.hasPath());
  EXPECT_GT(a.desiredVelocity().x, 6);  // first along x
  const size_t before = a.pathCorners().size();
  ASSERT_GE(before, 2u);
  // Overshooting the inside corner a little, as a bike would.
  moveTo(a, {27, 0, 3});
  EXPECT_LT(a.pathCorners().size(), before);
  EXPECT_GT(a.desiredVelocity().z, 6);  // now along z
}

TEST_F(Agent, KnockedBackAcrossTheCornerItRePlansRoundIt) {
  ASSERT_TRUE(build(lCorridor()));
  NavMeshAgent& a = agentAt({2, 0, 2.5f});
  a.setDestination({27.5f, 0, 28});
  engine.frame();
  moveTo(a, {27.5f, 0, 12});  // round the corner, heading up z
  ASSERT_GT(a.desiredVelocity().z, 6);
  // Respawned at the start: the old next corner lies across the void.
  moveTo(a, {3, 0, 2.5f});
  EXPECT_GT(a.desiredVelocity().x, 6);
  expectPathOnMesh([&] {
    std::vector<Vec3> p{a.transform().position()};
    for (Vec3 c : a.pathCorners()) p.push_back(c);
    p.front().y = 0;
    return p;
  }());
}

TEST_F(Agent, UnreachableDestinationHasNoPath) {
  Mesh two;
  addRect(two, 0, 0, 10, 10);
  addRect(two, 40, 0, 50, 10);
  ASSERT_TRUE(build(two));
  NavMeshAgent& a = agentAt({5, 0, 5});
  a.setDestination({45, 0, 5});
  engine.frame();
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  expectNear(a.desiredVelocity(), Vec3::zero(), 0);
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_TRUE(a.pathCorners().empty());
}

TEST_F(Agent, OffTheMeshItWaitsAndPlansOnceBack) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  NavMeshAgent& a = agentAt({-30, 0, 0});
  a.setDestination({8, 0, 0});
  engine.frame();
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  moveTo(a, {-5, 0, 0});
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_TRUE(a.hasPath());
  EXPECT_NEAR(a.remainingDistance(), 13, 0.1f);
}

TEST_F(Agent, RebuiltSurfaceTriggersAReplan) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  NavMeshAgent& a = agentAt({5, 0, 5});
  a.setDestination({5, 0, 45});
  engine.frame();
  EXPECT_FALSE(a.hasPath());
  const Mesh longer = rect(-10, -10, 10, 50);
  ASSERT_TRUE(build(longer));
  engine.frame();
  EXPECT_TRUE(a.hasPath());
}

// An agent standing still is asked about again each frame; a surface built anew under it
// changes the answer, and moving by the least amount is a new question.
TEST_F(Agent, StandingStillItStillSeesTheSurfaceChange) {
  ASSERT_TRUE(build(rect(-10, -10, 10, 10)));
  NavMeshAgent& a = agentAt({5, 0, 5});
  engine.frame();
  EXPECT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(build(rect(20, 20, 40, 40)));
  engine.frame();
  EXPECT_FALSE(a.isOnNavMesh());
  ASSERT_TRUE(build(rect(-10, -10, 10, 10)));  // from the in-memory cache: a new version still
  engine.frame();
  EXPECT_TRUE(a.isOnNavMesh());
  moveTo(a, {9.9f, 0, 5});  // more than its radius past the eroded edge
  EXPECT_FALSE(a.isOnNavMesh());
  moveTo(a, {8.8f, 0, 5});
  EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(Agent, WithoutANavMeshItIsIdle) {
  Engine bare;
  GameObject& o = bare.world().createObject("Bike");
  NavMeshAgent& a = o.addComponent<NavMeshAgent>();
  a.setDestination({5, 0, 0});
  bare.frame();
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  expectNear(a.desiredVelocity(), Vec3::zero(), 0);
}

// A rider's agent carried along at 20 m/s towards another agent standing on its line, 20 m on.
struct AvoidCase {
  int ownPriority, otherPriority;
  bool otherThere;
  bool turns;
};

TEST_F(Agent, TurnsAsideFromAgentsAheadThatMatterAsMuchOrMore) {
  const AvoidCase cases[] = {
      {99, 99, true, true},    // equals avoid each other
      {99, 10, true, true},    // a more important one is avoided
      {10, 99, true, false},   // a less important one is left to get out of the way
      {99, 99, false, false},  // nobody there: straight along the path
  };
  const Mesh wide = rect(-20, -10, 200, 10);
  ASSERT_TRUE(build(wide));
  for (const AvoidCase& c : cases) {
    NavMeshAgent& a = agentAt({0, 0, 0});
    a.avoidancePriority = c.ownPriority;
    a.radius = 1;
    a.setDestination({150, 0, 0});
    NavMeshAgent* other = nullptr;
    if (c.otherThere) {
      other = &agentAt({20, 0, 0});
      other->avoidancePriority = c.otherPriority;
      other->radius = 1;
    }
    for (int i = 1; i <= 6; ++i) moveTo(a, {20.0f * i / 60, 0, 0});
    const Vec3 v = a.desiredVelocity();
    EXPECT_NEAR(v.magnitude(), 7, 0.01f);
    if (c.turns)
      EXPECT_GT(std::fabs(v.z), 0.5f) << c.ownPriority << " vs " << c.otherPriority;
    else
      EXPECT_NEAR(v.z, 0, 1e-3f) << c.ownPriority << " vs " << c.otherPriority;
    engine.world().destroy(a.gameObject());
    if (other) engine.world().destroy(other->gameObject());
    engine.frame();
  }
}

TEST_F(Agent, AvoidanceNeverTurnsOffTheSurface) {
  // A lane 3 m wide: it may edge aside, but only as far as the surface reaches a few metres on.
  const Mesh lane = rect(-20, -1.5f, 200, 1.5f);
  ASSERT_TRUE(build(lane));
  NavMeshAgent& a = agentAt({0, 0, 0});
  a.radius = 1;
  a.setDestination({150, 0, 0});
  NavMeshAgent& other = agentAt({20, 0, 0});
  other.radius = 1;
  for (int i = 1; i <= 6; ++i) moveTo(a, {20.0f * i / 60, 0, 0});
  const Vec3 dir = a.desiredVelocity().normalized();
  const float aside = 3 * std::fabs(dir.z) / std::max(dir.x, 1e-3f);  // 3 m on
  EXPECT_LE(aside, 1.5f - nav.settings().agentRadius + 0.25f);
}
}  // namespace
}  // namespace nav_test
