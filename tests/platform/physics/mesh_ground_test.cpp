// Bodies pressed onto static triangle meshes with large triangles, as the track's ground is.

#include <algorithm>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"

namespace physics_test {
namespace {

using MeshGround = PhysicsTest;

// A flat n x n grid of square cells at y = 0, from the origin toward +x and +z.
GameObject& gridGround(Engine& engine, float cell, int n) {
  GameObject& terrain = engine.world().createObject("Terrain");
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) v.push_back({x * cell, 0, z * cell});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      idx.insert(idx.end(), {a, d, b, a, c, d});
    }
  terrain.addComponent<MeshCollider>().setMesh(v, idx);
  return terrain;
}

// The bike's box with its airborne push-down (10 kN on 220 kg), set down at spots across one
// cell: GJK alone gave a box one contact point a step there, and it sank through in most spots.
TEST_F(MeshGround, ABikeBoxPushedDownStaysOnLargeTriangles) {
  struct Case {
    const char* name;
    float cell;
    float roll;  // degrees
  };
  for (Case c : {Case{"30 m cells", 30, 0}, Case{"30 m cells, upside down", 30, 180},
                 Case{"10 m cells", 10, 0}, Case{"5 m cells, on its side", 5, 90}}) {
    SCOPED_TRACE(c.name);
    std::string sunk;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) {
        GameObject& ground = gridGround(engine, c.cell, 2);
        Vec3 at{(i + 0.5f) / 5 * c.cell, 0.6f, (j + 0.5f) / 5 * c.cell};
        Rigidbody& body = dynamicBox("Body", at, {0.45f, 0.6f, 1.7f}, 220);
        body.transform().setRotation(Quat::euler(0, 90, c.roll));
        for (int k = 0; k < 100; ++k) {
          body.addForce({0, -10000, 0});
          steps(1);
        }
        if (body.transform().position().y < 0.15f)
          sunk += "(" + std::to_string(at.x) + ", " + std::to_string(at.z) + ") ";
        engine.world().destroy(body.gameObject());
        engine.world().destroy(ground);
        steps(1);
      }
    EXPECT_EQ(sunk, "") << "sank through at";
  }
}

// Boxes dropped on large triangles in every kind of first touch (face, edge, corner, across a
// triangle's edge) come to rest on the surface, not in it, and a box held clear of a triangle
// never reports touching it.
TEST_F(MeshGround, BoxesComeToRestOnLargeTrianglesHoweverTheyLand) {
  struct Case {
    const char* name;
    Vec3 at;       // over a 30 m cell whose diagonal runs from (0, 0) to (30, 30)
    Vec3 degrees;  // pitch, heading, roll
  };
  const Case cases[] = {
      {"flat", {7, 1, 20}, {0, 0, 0}},
      {"on an edge", {7, 1, 20}, {0, 30, 45}},
      {"on a corner", {20, 1.5f, 7}, {35, 20, 45}},
      {"across the cell's diagonal", {15, 1, 15}, {0, 45, 0}},
      {"on an edge across the diagonal", {15, 1, 15}, {0, -45, 60}},
      {"where four cells meet", {30, 1, 30}, {10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& ground = gridGround(engine, 30, 2);
    Rigidbody& body = dynamicBox("Body", c.at, {0.45f, 0.6f, 1.7f}, 220);
    body.transform().setRotation(Quat::euler(c.degrees.x, c.degrees.y, c.degrees.z));
    seconds(3);
    float lowest = 100;
    for (int i = 0; i < 8; ++i) {
      Vec3 corner{i & 1 ? 0.225f : -0.225f, i & 2 ? 0.3f : -0.3f, i & 4 ? 0.85f : -0.85f};
      lowest = std::min(lowest, body.transform().transformPoint(corner).y);
    }
    EXPECT_GT(lowest, -0.02f);
    EXPECT_LT(lowest, 0.01f);
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
    engine.world().destroy(body.gameObject());
    engine.world().destroy(ground);
    steps(1);
  }
}

TEST_F(MeshGround, ABoxHeldClearOfTheTrianglesTouchesNothing) {
  struct Case {
    float gap;  // between the box's lowest face and the ground
    bool touches;
  };
  for (Case c : {Case{0.5f, false}, Case{0.003f, false}, Case{-0.005f, true}}) {
    SCOPED_TRACE(c.gap);
    GameObject& ground = gridGround(engine, 30, 2);
    Rigidbody& body = dynamicBox("Body", {12, 0.3f + c.gap, 9}, {0.45f, 0.6f, 1.7f}, 220);
    body.useGravity = false;
    auto& log = body.gameObject().addComponent<ContactLog>();
    steps(1);
    EXPECT_EQ(!log.collisions.empty(), c.touches);
    engine.world().destroy(body.gameObject());
    engine.world().destroy(ground);
    steps(1);
  }
}

}  // namespace
}  // namespace physics_test
