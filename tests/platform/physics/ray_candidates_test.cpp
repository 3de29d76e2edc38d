// Ray queries keep bodies, static solids and triggers apart: each kind must be found as it comes,
// goes and moves, triggers only when the query asks, and the nearest hit over a random scene must
// be the one a direct test of every shape gives.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"

namespace physics_test {
namespace {

class RayCandidates : public PhysicsTest {
 protected:
  // Along +z from the origin.
  GameObject* first(TriggerPolicy triggers = TriggerPolicy::Collide, float* distance = nullptr) {
    RaycastHit hit;
    if (!physics.raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers, triggers)) return nullptr;
    if (distance) *distance = hit.distance;
    return hit.object;
  }
};

TEST_F(RayCandidates, FindBodiesAsTheyComeGoAndMove) {
  struct Case {
    const char* name;
    bool kinematic;
    void (*change)(Rigidbody&);
    bool steps;  // a step between the change and the query
    bool found;
    float distance;
  };
  const Case cases[] = {
      {"dynamic, placed on the ray", false, [](Rigidbody&) {}, false, true, 9.5f},
      {"kinematic, placed on the ray", true, [](Rigidbody&) {}, false, true, 9.5f},
      {"dynamic, moved off the ray", false,
       [](Rigidbody& rb) {
         rb.transform().setPosition({5, 0, 10});
       },
       false, false, 0},
      {"kinematic, moved nearer", true,
       [](Rigidbody& rb) {
         rb.transform().setPosition({0, 0, 4});
       },
       false, true, 3.5f},
      {"kinematic, moved by its target", true,
       [](Rigidbody& rb) {
         rb.movePosition({0, 0, 6});
       },
       true, true, 5.5f},
      {"dynamic, flying onto the ray", false,
       [](Rigidbody& rb) {
         rb.transform().setPosition({-3, 0, 10});
         rb.setVelocity({30, 0, 0});
       },
       true, true, 9.5f},
      {"switched off", false, [](Rigidbody& rb) { rb.gameObject().setActive(false); }, false, false,
       0},
      {"destroyed", true, [](Rigidbody& rb) { rb.gameObject().world().destroy(rb.gameObject()); },
       true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = dynamicBox("Body", {0, 0, 10}, {1, 1, 1});
    rb.useGravity = false;
    rb.setIsKinematic(c.kinematic);
    steps(1);
    ASSERT_EQ(first(), &rb.gameObject());
    c.change(rb);
    if (c.steps) steps(c.kinematic ? 1 : 5);
    float distance = 0;
    GameObject* hit = first(TriggerPolicy::Collide, &distance);
    EXPECT_EQ(hit != nullptr, c.found);
    if (c.found) {
      EXPECT_NEAR(distance, c.distance, 1e-3f);
    }
    if (std::string(c.name) != "destroyed") engine.world().destroy(rb.gameObject());
    steps(1);
  }
}

TEST_F(RayCandidates, FindStaticSolidsAddedMovedOrRemovedBetweenQueries) {
  GameObject& wall = staticBox("Wall", {0, 0, 20.5f}, {4, 4, 1});
  steps(1);
  ASSERT_EQ(first(), &wall);
  // Without a step between: the query is the first to see each change.
  GameObject& near = staticBox("Near", {0, 0, 8.5f}, {1, 1, 1});
  EXPECT_EQ(first(), &near);
  near.transform().setPosition({0, 0, 4.5f});
  float distance = 0;
  EXPECT_EQ(first(TriggerPolicy::Collide, &distance), &near);
  EXPECT_NEAR(distance, 4.0f, 1e-3f);
  near.transform().setPosition({3, 0, 4.5f});
  EXPECT_EQ(first(), &wall);
  near.transform().setPosition({0, 0, 2.5f});
  EXPECT_EQ(first(), &near);
  near.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(first(), &wall);
  near.getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(first(), &near);
  engine.world().destroy(near);
  steps(1);
  EXPECT_EQ(first(), &wall);
  // Many statics, moved one at a time: each move lands in the tree.
  std::vector<GameObject*> posts;
  for (int i = 0; i < 40; ++i)
    posts.push_back(&staticBox("Post" + std::to_string(i), {static_cast<float>(i) + 2, 0, 10},
                               {0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(first(), &wall);
  for (int i = 0; i < 40; i += 7) {
    SCOPED_TRACE(i);
    posts[i]->transform().setPosition({0, 0, 15.0f - static_cast<float>(i) * 0.1f});
    EXPECT_EQ(first(), posts[i]);
    posts[i]->transform().setPosition({-5, 0, 10});
    EXPECT_EQ(first(), &wall);
  }
}

TEST_F(RayCandidates, FindTriggersOnlyWhenAskedAndNeverInFrontOfASolidAtTheSameDistance) {
  GameObject& wall = staticBox("Wall", {0, 0, 20.5f}, {4, 4, 1});
  GameObject& gate = staticBox("Gate", {0, 0, 10.5f}, {4, 4, 1});
  gate.getComponent<BoxCollider>()->setIsTrigger(true);
  // A trigger riding on a body, nearer still.
  Rigidbody& rb = dynamicBox("Rider", {3, 0, 5}, {1, 1, 1});
  rb.setIsKinematic(true);
  GameObject& aura = staticBox("Aura", {3, 0, 5}, {5.4f, 1, 1}, &rb.gameObject());
  aura.getComponent<BoxCollider>()->setIsTrigger(true);
  steps(1);
  EXPECT_EQ(first(TriggerPolicy::Ignore), &wall);
  EXPECT_EQ(first(TriggerPolicy::Collide), &gate);
  // The body takes its trigger onto the ray; its own box is still off it.
  rb.movePosition({2.6f, 0, 5});
  steps(1);
  EXPECT_EQ(first(TriggerPolicy::Collide), &aura);
  EXPECT_EQ(first(TriggerPolicy::Ignore), &wall);

  // Triggers level with a solid's face, made before and after it.
  struct Case {
    const char* name;
    bool triggerFirst;
    bool onBody;
  };
  for (Case c : {Case{"static, made first", true, false}, Case{"static, made last", false, false},
                 Case{"on a body, made first", true, true}}) {
    SCOPED_TRACE(c.name);
    GameObject* trigger = nullptr;
    auto makeTrigger = [&] {
      trigger = c.onBody ? &staticBox("Level", {0, 0, 3.5f}, {1, 1, 1}, &rb.gameObject())
                         : &staticBox("Level", {0, 0, 3.5f}, {1, 1, 1});
      trigger->transform().setPosition({0, 0, 3.5f});
      trigger->getComponent<BoxCollider>()->setIsTrigger(true);
    };
    if (c.triggerFirst) makeTrigger();
    GameObject& solid = staticBox("Solid", {0, 0, 3.5f}, {1, 1, 1});
    if (!c.triggerFirst) makeTrigger();
    steps(1);
    EXPECT_EQ(first(TriggerPolicy::Collide), &solid);
    solid.setActive(false);
    EXPECT_EQ(first(TriggerPolicy::Collide), trigger);
    engine.world().destroy(solid);
    engine.world().destroy(*trigger);
    steps(1);
  }
}

// A direct test of one shape: the distance along a unit ray to a box (centre, rotation, half
// extents) or a sphere, or -1 for a miss or a ray starting inside.
float boxDistance(Vec3 o, Vec3 d, Vec3 centre, Quat q, Vec3 half) {
  const Vec3 lo = q.inverse() * (o - centre), ld = q.inverse() * d;
  float t0 = -1e30f, t1 = 1e30f;
  const float os[3] = {lo.x, lo.y, lo.z}, ds[3] = {ld.x, ld.y, ld.z},
              hs[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ds[i]) < 1e-9f) {
      if (std::fabs(os[i]) > hs[i]) return -1;
      continue;
    }
    float a = (-hs[i] - os[i]) / ds[i], b = (hs[i] - os[i]) / ds[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 <= t1 && t0 >= 0 ? t0 : -1;
}

float sphereDistance(Vec3 o, Vec3 d, Vec3 centre, float r) {
  const Vec3 m = o - centre;
  const float b = dot(m, d), c = dot(m, m) - r * r;
  if (c < 0) return -1;
  const float disc = b * b - c;
  if (disc < 0) return -1;
  const float t = -b - std::sqrt(disc);
  return t >= 0 ? t : -1;
}

// Both faces of the triangle count.
float triangleDistance(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 e1 = b - a, e2 = c - a, p = cross(d, e2);
  const float det = dot(e1, p);
  if (std::fabs(det) < 1e-12f) return -1;
  const Vec3 s = o - a;
  const float u = dot(s, p) / det;
  const Vec3 q = cross(s, e1);
  const float v = dot(d, q) / det;
  if (u < 0 || v < 0 || u + v > 1) return -1;
  const float t = dot(e2, q) / det;
  return t >= 0 ? t : -1;
}

TEST_F(RayCandidates, MatchADirectTestOfEveryShapeOverARandomScene) {
  struct Shape {
    GameObject* object;
    bool sphere, trigger;
    Vec3 half;
    float radius;
    std::vector<Vec3> quad;  // a static mesh panel's corners, local
  };
  std::mt19937 rng(20261224);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  std::vector<Shape> shapes;
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 60; ++i) {
    const int kind = i % 5;  // static, static trigger, kinematic, dynamic, trigger on a body
    const Vec3 at{uniform(-20, 20), uniform(-5, 5), uniform(-20, 20)};
    GameObject& o = engine.world().createObject("Shape" + std::to_string(i));
    o.transform().setPosition(at);
    o.transform().setRotation(Quat::angleAxis(uniform(0, 180), Vec3{uniform(-1, 1), 1, 0}));
    Shape s{&o, uniform(0, 1) < 0.4f, kind == 1 || kind == 4, {}, 0};
    if (s.sphere) {
      s.radius = uniform(0.3f, 2);
      o.addComponent<SphereCollider>().setRadius(s.radius);
    } else {
      s.half = {uniform(0.2f, 2), uniform(0.2f, 2), uniform(0.2f, 2)};
      o.addComponent<BoxCollider>().setSize(s.half * 2);
    }
    if (s.trigger)
      (s.sphere ? static_cast<Collider&>(*o.getComponent<SphereCollider>())
                : *o.getComponent<BoxCollider>())
          .setIsTrigger(true);
    if (kind == 2 || kind == 3) {
      Rigidbody& rb = o.addComponent<Rigidbody>();
      rb.useGravity = false;
      rb.setIsKinematic(kind == 2);
      if (kind == 3) rb.setVelocity({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)});
      bodies.push_back(&rb);
    }
    if (kind == 4) {
      // On a kinematic body of its own with no shape of its own, so that it moves with it.
      GameObject& carrier = engine.world().createObject("Carrier" + std::to_string(i));
      carrier.transform().setPosition(at);
      Rigidbody& rb = carrier.addComponent<Rigidbody>();
      rb.setIsKinematic(true);
      GameObject& pad = engine.world().createObject("Pad" + std::to_string(i), &carrier);
      pad.addComponent<BoxCollider>().setSize({0.01f, 0.01f, 0.01f});
      o.transform().setParent(&carrier.transform(), true);
      bodies.push_back(&rb);
    }
    shapes.push_back(s);
  }
  // Static mesh panels, which queries take from the mesh index.
  for (int i = 0; i < 10; ++i) {
    GameObject& o = engine.world().createObject("Panel" + std::to_string(i));
    o.transform().setPosition({uniform(-20, 20), uniform(-5, 5), uniform(-20, 20)});
    o.transform().setRotation(Quat::angleAxis(uniform(0, 180), Vec3{uniform(-1, 1), 1, 0}));
    const float w = uniform(1, 6), h = uniform(1, 6);
    Shape s{&o, false, false, {}, 0, {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}}};
    o.addComponent<MeshCollider>().setMesh(s.quad, {0, 1, 2, 0, 2, 3});
    shapes.push_back(s);
  }
  auto distanceTo = [](const Shape& s, Vec3 o, Vec3 d) {
    const Transform& t = s.object->transform();
    if (s.sphere) return sphereDistance(o, d, t.position(), s.radius);
    if (s.quad.empty()) return boxDistance(o, d, t.position(), t.rotation(), s.half);
    Vec3 w[4];
    for (int k = 0; k < 4; ++k) w[k] = t.transformPoint(s.quad[k]);
    const float a = triangleDistance(o, d, w[0], w[1], w[2]);
    const float b = triangleDistance(o, d, w[0], w[2], w[3]);
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
  };
  auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    int hits = 0;
    for (int r = 0; r < 200; ++r) {
      const Vec3 o{uniform(-25, 25), uniform(-6, 6), uniform(-25, 25)};
      const Vec3 d = Vec3{uniform(-1, 1), uniform(-0.3f, 0.3f), uniform(-1, 1)}.normalized();
      for (bool triggers : {false, true}) {
        // The nearest and the next nearest, to skip rays that meet two shapes all but together.
        float best = -1, second = -1;
        GameObject* expected = nullptr;
        for (const Shape& s : shapes) {
          if (!s.object->activeInHierarchy() || (s.trigger && !triggers)) continue;
          const float at = distanceTo(s, o, d);
          if (at < 0 || at > 60) continue;
          if (best < 0 || at < best) {
            second = best;
            best = at;
            expected = s.object;
          } else if (second < 0 || at < second) {
            second = at;
          }
        }
        // The pads on the carriers are solids too.
        RaycastHit hit;
        const bool found = physics.raycast(
            o, d, hit, 60, kAllLayers, triggers ? TriggerPolicy::Collide : TriggerPolicy::Ignore);
        if (found && hit.object->name().rfind("Pad", 0) == 0) continue;
        ASSERT_EQ(found, expected != nullptr) << r << " " << triggers;
        if (!found) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, best, 2e-3f) << r << " " << triggers;
        if (second < 0 || second - best > 1e-2f) {
          EXPECT_EQ(hit.object, expected) << r << " " << triggers << " " << hit.object->name();
        }
      }
    }
    EXPECT_GT(hits, 40);
  };
  steps(1);
  check("as built");
  steps(20);
  check("after the dynamic ones flew");
  // Game code moves, hides and brings back shapes of every kind between queries.
  for (size_t i = 0; i < shapes.size(); i += 3) {
    Transform& t = shapes[i].object->transform();
    t.setPosition(t.position() + Vec3{uniform(-4, 4), uniform(-1, 1), uniform(-4, 4)});
  }
  for (Rigidbody* rb : bodies)
    if (rb->isKinematic()) rb->transform().setPosition(rb->transform().position() + Vec3{1, 0, -1});
  check("moved, before a step");
  // A panel that keeps moving leaves the index for the other static solids.
  Transform& restless = shapes.back().object->transform();
  for (int i = 0; i < 12; ++i) {
    restless.setPosition(restless.position() + Vec3{0.5f, 0, 0.5f});
    RaycastHit hit;
    physics.raycast({0, 0, 0}, {1, 0, 0}, hit);
  }
  check("a panel moved often");
  for (size_t i = 1; i < shapes.size(); i += 4) shapes[i].object->setActive(false);
  check("some hidden, before a step");
  for (size_t i = 1; i < shapes.size(); i += 8) shapes[i].object->setActive(true);
  steps(1);
  check("some back, after a step");
}

}  // namespace
}  // namespace physics_test
