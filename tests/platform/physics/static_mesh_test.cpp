// Ray queries against static triangle meshes: terrain and walls much larger than a ray, next to
// boxes, and meshes that move, go or change layer between queries.

#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"

namespace physics_test {
namespace {

// 160 m x 160 m of 10 m cells at y = 0 around `centre`.
GameObject& terrain(Engine& engine, Vec3 centre) {
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  const int n = 16;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) v.push_back(centre + Vec3{x * 10.0f - 80, 0, z * 10.0f - 80});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      idx.insert(idx.end(), {a, d, b, a, c, d});
    }
  GameObject& o = engine.world().createObject("Terrain");
  o.addComponent<MeshCollider>().setMesh(v, idx);
  return o;
}

class StaticMeshes : public PhysicsTest {
 protected:
  // The terrain round the origin, a 40 m x 6 m wall standing on it across +x at x = 30 (facing
  // -x), and a 1 m box on the ground at (0, 0.5, 20).
  void SetUp() override {
    terrain(engine, {});
    engine.world().createObject("Wall").addComponent<MeshCollider>().setMesh(
        {{30, 0, -20}, {30, 0, 20}, {30, 6, 20}, {30, 6, -20}}, {0, 1, 2, 0, 2, 3});
    staticBox("Box", {0, 0.5f, 20}, {1, 1, 1});
    steps(1);
  }
};

TEST_F(StaticMeshes, RaysMeetTheNearestSurface) {
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    const char* object;  // nullptr: no hit
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"down onto a cell", {3.3f, 2, -7.1f}, {0, -1, 0}, 5, "Terrain", 2, {0, 1, 0}},
      {"down onto a cell corner", {10, 1, 10}, {0, -1, 0}, 5, "Terrain", 1, {0, 1, 0}},
      {"down onto a cell's diagonal", {15, 1, 15}, {0, -1, 0}, 5, "Terrain", 1, {0, 1, 0}},
      {"down, stopping short", {3, 2, 3}, {0, -1, 0}, 1.5f, nullptr, 0, {}},
      {"up from below the ground", {-42, -3, 61}, {0, 1, 0}, 5, "Terrain", 3, {0, -1, 0}},
      {"slanting down across many cells",
       {-75, 40, -75},
       {1, -1, 1},
       200,
       "Terrain",
       40 * 1.7320508f,
       {0, 1, 0}},
      {"along the ground into the wall", {-60, 1, 0}, {1, 0, 0}, 200, "Wall", 90, {-1, 0, 0}},
      {"at the wall's back", {70, 2, 5}, {-1, 0, 0}, 100, "Wall", 40, {1, 0, 0}},
      {"from beyond the meshes, in", {-200, 2, 10}, {1, 0, 0}, 500, "Wall", 230, {-1, 0, 0}},
      {"the box stands before the wall", {-20, 0.5f, 20}, {1, 0, 0}, 100, "Box", 19.5f, {-1, 0, 0}},
      {"the wall stands before the box", {40, 0.5f, 19.8f}, {-1, 0, 0}, 100, "Wall", 10, {1, 0, 0}},
      {"over everything", {-60, 10, 0}, {1, 0, 0}, 200, nullptr, 0, {}},
      {"beside the meshes", {-300, 1, 300}, {0, 0, -1}, 1000, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool hits = physics.raycast(c.origin, c.direction, hit, c.maxDistance);
    ASSERT_EQ(hits, c.object != nullptr);
    if (!hits) continue;
    EXPECT_EQ(hit.object->name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_NEAR(dot(hit.normal, c.normal), 1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
}

// Queries between steps see what game code did to a static mesh since the last one, however
// often it happens.
TEST_F(StaticMeshes, RaysSeeMeshesMovedRemovedOrOnOtherLayers) {
  struct Case {
    const char* name;
    int moves;  // raise the terrain 2 m over this many steps
    bool disable, destroy, relayer;
    bool hitsNow, hitsAfterTheStep;  // a destroyed object goes at the end of the frame
    float height;
  };
  const Case cases[] = {
      {"untouched", 0, false, false, false, true, true, 0},
      {"raised once", 1, false, false, false, true, true, 2},
      {"raised bit by bit", 40, false, false, false, true, true, 2},
      {"switched off", 0, true, false, false, false, false, 0},
      {"destroyed", 0, false, true, false, true, false, 0},
      {"on a layer the query skips", 0, false, false, true, false, false, 0},
  };
  const Vec3 away{1000, 0, 0};
  const uint32_t notWater = ~physics.layers().layerMask("Water");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& ground = terrain(engine, away);
    steps(1);
    const Vec3 from = away + Vec3{-33, 10, 47};
    RaycastHit before;
    ASSERT_TRUE(physics.raycast(from, {0, -1, 0}, before, 50, notWater));
    EXPECT_NEAR(before.point.y, 0.0f, 1e-3f);
    for (int i = 1; i <= c.moves; ++i) {
      ground.transform().setPosition({0, 2.0f * static_cast<float>(i) / c.moves, 0});
      if (i < c.moves) steps(1);
    }
    if (c.disable) ground.getComponent<MeshCollider>()->setEnabled(false);
    if (c.relayer) ground.setLayer(physics.layers().layer("Water"));
    if (c.destroy) engine.world().destroy(ground);
    for (bool expected : {c.hitsNow, c.hitsAfterTheStep}) {
      RaycastHit hit;
      bool hits = physics.raycast(from, {0, -1, 0}, hit, 50, notWater);
      ASSERT_EQ(hits, expected);
      if (hits) {
        EXPECT_NEAR(hit.point.y, c.height, 1e-3f);
      }
      steps(1);
    }
    if (!c.destroy) engine.world().destroy(ground);
    steps(1);
  }
}

}  // namespace
}  // namespace physics_test
