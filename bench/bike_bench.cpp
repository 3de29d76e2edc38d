// Eight bikes riding the test track through the whole engine (controller, wheels, physics,
// frame loop), and beside it the floor: bare Bullet with the same bodies, the same static track
// meshes and the same number of ray queries, stepped at the same rate. Both report simulated
// seconds per CPU second.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bike/BikeControl.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "platform/core/engine.h"

namespace {

constexpr int kBikes = 8;
constexpr float kStep = 0.02f;
const std::filesystem::path kContent = KESTROVA_CONTENT_DIR;

void BM_BikesOnTestTrack(benchmark::State& state) {
  content::registerAll();
  auto scene = std::filesystem::temp_directory_path() / "kestrova-bench-bikes.json";
  {
    std::ofstream out(scene);
    out << R"({"objects": [{"name": "T", "generate": {"type": "track", "track": "tracks/testtrack.json", "levelLimits": false}})";
    for (int i = 0; i < kBikes; ++i)
      out << R"(, {"name": "B)" << i
          << R"(", "prefab": "prefabs/bike.json", "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}]})";
    out << "]}";
  }
  platform::Engine engine;
  content::SceneLoader loader(kContent);
  loader.load(engine.world(), scene.string());
  auto bikes = engine.world().findObjectsOfType<BikeControl>();
  for (size_t i = 0; i < bikes.size(); ++i) {
    auto& slot = engine.world().findPath("/T/Grid/Slot" + std::to_string(i))->transform();
    bikes[i]->transform().setPositionAndRotation(slot.position() + slot.up() * 0.75f,
                                                 slot.rotation());
    bikes[i]->accel = 0.5f;
  }
  engine.runFrames(60);  // settle
  double simulated = 0;
  for (auto _ : state) {
    engine.runFrames(60);
    simulated += 1.0;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  std::filesystem::remove(scene);
}
BENCHMARK(BM_BikesOnTestTrack)->Unit(benchmark::kMillisecond);

// Bare Bullet: the same eight 220 kg box bodies with the same contact model, the track's road,
// barriers and ground as static triangle meshes, and two ray queries per bike per step turned
// into spring forces.
struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btMotionState>> motions;

  void addMesh(const platform::Mesh& m) {
    auto a = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3),
        reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())), 3 * sizeof(uint32_t),
        static_cast<int>(m.vertices.size()), const_cast<btScalar*>(&m.vertices[0].x),
        sizeof(platform::Vec3));
    auto s = std::make_unique<btBvhTriangleMeshShape>(a.get(), true);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.get());
    world.addCollisionObject(o.get());
    arrays.push_back(std::move(a));
    shapes.push_back(std::move(s));
    statics.push_back(std::move(o));
  }
};

void BM_BareBulletFloor(benchmark::State& state) {
  auto track = content::trackGeometry(kContent, "tracks/testtrack.json", false);
  BareWorld w;
  w.world.setGravity({0, -9.81f, 0});
  for (const platform::Mesh* m :
       {&track->road, &track->leftBarrier, &track->rightBarrier, &track->ground})
    w.addMesh(*m);
  // The same contact model the game's world uses: boxes clip their faces against triangles.
  w.world.getDispatchInfo().m_enableSatConvex = true;
  auto box = std::make_unique<btBoxShape>(btVector3(0.225f, 0.3f, 0.85f));
  box->initializePolyhedralFeatures();
  btVector3 inertia;
  box->calculateLocalInertia(220, inertia);
  for (int i = 0; i < kBikes; ++i) {
    const auto& p = track->grid[static_cast<size_t>(i)].position;
    auto motion = std::make_unique<btDefaultMotionState>(
        btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + 0.75f, p.z)));
    auto body = std::make_unique<btRigidBody>(220, motion.get(), box.get(), inertia);
    body->setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(body.get());
    w.motions.push_back(std::move(motion));
    w.bodies.push_back(std::move(body));
  }
  auto step = [&] {
    for (auto& b : w.bodies) {
      const btTransform& t = b->getWorldTransform();
      for (float z : {0.72f, -0.72f}) {
        btVector3 from = t * btVector3(0, -0.35f, z), to = from - t.getBasis().getColumn(1) * 0.6f;
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        w.world.rayTest(from, to, hit);
        if (hit.hasHit()) {
          float compression = (1 - hit.m_closestHitFraction) * 0.6f;
          b->applyForce(t.getBasis().getColumn(1) * (35000 * compression + 1000),
                        from - t.getOrigin());
          b->applyCentralForce(t.getBasis().getColumn(2) * 800);
        }
      }
    }
    w.world.stepSimulation(kStep, 0);
  };
  for (int i = 0; i < 50; ++i) step();
  double simulated = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) step();
    simulated += 1.0;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  box.reset();
}
BENCHMARK(BM_BareBulletFloor)->Unit(benchmark::kMillisecond);

}  // namespace
