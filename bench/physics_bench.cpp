// The physics floor: N two-wheeled bikes driving on a flat box ground and on a triangle-mesh
// ground, one second (50 fixed steps) per iteration. A race benchmark is measured against it.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace {

using namespace platform;

constexpr float kStep = 0.02f;

// 400 m x 400 m of 2 m cells, at x > 0; the box ground covers x < 0.
void buildGrounds(World& world) {
  GameObject& box = world.createObject("Ground");
  box.transform().setPosition({-100, -0.5f, 0});
  box.addComponent<BoxCollider>().setSize({200, 1, 400});
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  const int n = 100;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) v.push_back({x * 2.0f, 0, z * 4.0f - 200});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  world.createObject("Terrain").addComponent<MeshCollider>().setMesh(v, idx);
}

struct Bike {
  Rigidbody* body;
  WheelCollider* front;
  WheelCollider* rear;
  Vec3 start;
};

Bike buildBike(World& world, Vec3 start) {
  GameObject& o = world.createObject("Bike");
  o.transform().setPosition(start);
  o.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 1.8f});
  Rigidbody& rb = o.addComponent<Rigidbody>();
  rb.setMass(250);
  rb.setConstraints(RigidbodyConstraints::FreezeRotationZ);
  auto wheel = [&](float z) {
    GameObject& w = world.createObject("Wheel", &o);
    w.transform().setLocalPosition({0, -0.2f, z});
    WheelCollider& c = w.addComponent<WheelCollider>();
    c.radius = 0.3f;
    c.mass = 1000;
    c.suspensionSpring.spring = 35000;
    c.suspensionSpring.damper = 4000;
    return &c;
  };
  return {&rb, wheel(0.7f), wheel(-0.7f), start};
}

void BM_PhysicsStepBikes(benchmark::State& state) {
  Engine engine;
  PhysicsWorld::of(engine);
  buildGrounds(engine.world());
  std::vector<Bike> bikes;
  for (int i = 0; i < state.range(0); ++i) {
    float x = (i % 2 ? 1.0f : -1.0f) * (10.0f + 4.0f * static_cast<float>(i / 2));
    bikes.push_back(buildBike(engine.world(), {x, 0.7f, -150}));
  }
  engine.runFrames(50, kStep);  // settle
  for (auto _ : state) {
    // Each second starts from the line again so the bikes never run out of ground.
    for (Bike& b : bikes) {
      b.body->transform().setPosition(b.start);
      b.body->transform().setRotation(Quat::identity());
      b.body->setVelocity({0, 0, 20});
      b.front->setSpin(20 / 0.3f);
      b.rear->setSpin(20 / 0.3f);
      b.rear->motorTorque = 800;
      b.front->steerAngle = 2;
    }
    engine.runFrames(50, kStep);
  }
  state.counters["sim_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bikes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PhysicsStepBikes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
