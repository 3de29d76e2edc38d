#include "platform/physics/physics_floor.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/cpu_clock.h"
#include "platform/physics/detail/contact_model.h"
#include "platform/physics/detail/shape_builder.h"
#include "platform/physics/detail/world_state.h"

namespace platform {

namespace {

using detail::toBt;

constexpr float kStep = 0.02f;  // the engine's fixed step
constexpr float kGravity = 9.81f;
constexpr int kSettleSteps = 50;
constexpr float kFriction = 0.6f;           // colliders' default material
constexpr float kAngularDrag = 10;          // the bike prefab's, on the ground
constexpr float kTargetCompression = 0.1f;  // half the bike's 0.2 m travel
constexpr float kGroundCos = 0.5f;          // a wheel's ground is within 60 degrees of its axis
constexpr float kPassRadius = 15;           // a route point counts as passed this close
constexpr float kOnRoute = 40;              // a body this close to a route point is on it
constexpr float kMaxYawRate = 1.5f;         // rad/s
constexpr float kMaxDrive = 6;              // m/s² of push or braking towards the cruising speed
constexpr float kMaxGrip = 2 * kGravity;

struct Probe {
  float degrees;
  bool ahead;
};
constexpr Probe kProbes[] = {{25, true}, {-25, true}, {7, true},
                             {-7, true}, {90, false}, {-90, false}};

// The nearest hit that is not the casting body itself.
struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  NotSelf(const btVector3& from, const btVector3& to, const btCollisionObject* s)
      : ClosestRayResultCallback(from, to), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
  }
};

struct Bike {
  FloorBody setup;
  detail::BuiltShape box;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  size_t target = 0;
};

struct Floor {
  btDefaultCollisionConfiguration config;
  detail::ContactModel contactModel{config};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<detail::BuiltShape> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<Bike> bikes;
  const FloorDriving& driving;
  double raysPerStep;
  double owed = 0;       // rays of this step not cast yet, with the fraction carried over
  size_t nextProbe = 0;  // the body and probe the next obstacle probe comes from
  long long castCount = 0;

  Floor(const FloorDriving& d, double r) : driving(d), raysPerStep(std::max(r, 0.0)) {
    contactModel.applyTo(dispatcher, world.getDispatchInfo());
    world.setGravity(btVector3(0, -kGravity, 0));
    world.setForceUpdateAllAabbs(false);
  }

  ~Floor() {
    for (Bike& b : bikes) world.removeRigidBody(b.body.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }

  void addMesh(const Mesh& mesh) {
    ColliderShape desc;
    desc.kind = ColliderShape::Kind::Mesh;
    desc.vertices = &mesh.vertices;
    desc.indices = &mesh.indices;
    detail::BuiltShape built = detail::buildShape(desc, {1, 1, 1}, true);
    if (!built.shape) return;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(built.shape.get());
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    object->setFriction(kFriction);
    object->setRestitution(0);
    object->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(object.get());
    statics.push_back(std::move(object));
    shapes.push_back(std::move(built));
  }

  // As the engine builds a bike: the box in a compound offset by the centre of mass, the
  // compound's inertia with the roll axis locked, no gyroscopic term.
  void addBody(const FloorBody& setup) {
    Bike b;
    b.setup = setup;
    ColliderShape desc;
    desc.kind = ColliderShape::Kind::Box;
    desc.size = setup.boxSize;
    b.box = detail::buildShape(desc, {1, 1, 1}, false);
    b.compound = std::make_unique<btCompoundShape>(true, 1);
    b.compound->addChildShape(
        btTransform(btQuaternion::getIdentity(), toBt(setup.boxCenter - setup.centreOfMass)),
        b.box.shape.get());
    const float mass = std::max(setup.mass, 1e-4f);
    btVector3 inertia;
    b.compound->calculateLocalInertia(mass, inertia);
    inertia.setZ(0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.setActivationState(DISABLE_DEACTIVATION);
    body.setFriction(kFriction);
    body.setRestitution(0);
    body.setCcdMotionThreshold(0);
    body.setCenterOfMassTransform(btTransform(
        toBt(setup.rotation), toBt(setup.position + setup.rotation * setup.centreOfMass)));
    world.addRigidBody(&body);
    bikes.push_back(std::move(b));
  }

  bool cast(const btVector3& from, const btVector3& to, const btCollisionObject* self,
            btScalar& fraction, btVector3& normal) {
    ++castCount;
    owed -= 1;
    NotSelf hit(from, to, self);
    world.rayTest(from, to, hit);
    if (!hit.hasHit()) return false;
    fraction = hit.m_closestHitFraction;
    normal = hit.m_hitNormalWorld;
    return true;
  }

  // The body's pose: the object's (not the centre of mass's) and its axes.
  struct Frame {
    btTransform object;
    btVector3 right, up, fwd;
  };
  static Frame frameOf(const Bike& b) {
    const btTransform& com = b.body->getWorldTransform();
    const btMatrix3x3& basis = com.getBasis();
    return {btTransform(basis, com.getOrigin() - basis * toBt(b.setup.centreOfMass)),
            basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};
  }

  // An obstacle probe, as a rider casts it, and read by nobody.
  void probe(Bike& b, size_t which) {
    const Frame f = frameOf(b);
    const Probe& p = kProbes[which % std::size(kProbes)];
    const btVector3 eye = f.object * toBt(b.setup.frontAxle);
    const btVector3 dir = f.fwd.rotate(f.up, p.degrees * kDegToRad);
    const float length = p.ahead ? driving.probeAhead : driving.probeSide;
    btScalar fraction;
    btVector3 n;
    cast(eye, eye + dir * length, b.body.get(), fraction, n);
  }

  void drive(Bike& b) {
    btRigidBody& body = *b.body;
    const btTransform& com = body.getWorldTransform();
    const Frame f = frameOf(b);
    const btVector3 right = f.right, up = f.up, fwd = f.fwd;
    const btTransform& object = f.object;
    const FloorBody& s = b.setup;

    int grounded = 0;
    const Vec3 axles[2] = {s.frontAxle, s.rearAxle};
    for (int i = 0; i < 2 && owed >= 1; ++i) {
      const btVector3 from = object * toBt(axles[i]), to = from - up * s.suspensionReach;
      btScalar fraction;
      btVector3 n;
      if (!cast(from, to, &body, fraction, n) || n.dot(up) < kGroundCos) continue;
      ++grounded;
      const btVector3 point = from.lerp(to, fraction);
      const btVector3 arm = point - com.getOrigin();
      const btScalar compression = (1 - fraction) * s.suspensionReach;
      const btScalar speed = -body.getVelocityInLocalPoint(arm).dot(n) / n.dot(up);
      const btScalar load = std::max(
          btScalar(0), s.mass * 0.5f * kGravity * std::max(up.y(), btScalar(0)) +
                           s.spring * (compression - kTargetCompression) + s.damper * speed);
      body.applyForce(up * load, arm);
    }

    // Spin is damped as the bike's angular drag does; yaw then follows the route.
    btVector3 w = body.getAngularVelocity() * (1 / (1 + kAngularDrag * kStep));
    if (!driving.route.empty()) {
      btVector3 to = toBt(driving.route[b.target]) - object.getOrigin();
      to -= up * to.dot(up);
      if (to.length() < kPassRadius) {
        b.target = (b.target + 1) % driving.route.size();
        to = toBt(driving.route[b.target]) - object.getOrigin();
        to -= up * to.dot(up);
      }
      const btScalar error = std::atan2(to.dot(right), to.dot(fwd));
      const btScalar yaw = std::clamp(2 * error, -kMaxYawRate, kMaxYawRate);
      w += up * (yaw - w.dot(up));
    }
    body.setAngularVelocity(w);
    if (grounded == 0) return;
    // Tyres: push to the cruising speed, hold against sliding sideways.
    const btVector3 v = body.getLinearVelocity();
    const btScalar push = std::clamp((driving.speed - v.dot(fwd)) / kStep, -kMaxDrive, kMaxDrive);
    const btScalar grip = std::clamp(-v.dot(right) / kStep, -kMaxGrip, kMaxGrip);
    body.applyCentralForce((fwd * push + right * grip) * (s.mass * grounded * 0.5f));
  }

  void step() {
    owed += raysPerStep;
    for (Bike& b : bikes) drive(b);
    // The rest of the step's rays are obstacle probes, taken from the bodies in turn.
    while (owed >= 1 && !bikes.empty()) {
      const size_t k = nextProbe++;
      probe(bikes[k % bikes.size()], k / bikes.size());
    }
    // With no bodies to cast from, what is owed is not carried on for ever.
    if (bikes.empty()) owed = 0;
    world.stepSimulation(kStep, 0);
    // The locked roll axis keeps no spin, as the engine's bodies.
    for (Bike& b : bikes) {
      btRigidBody& body = *b.body;
      const btMatrix3x3& basis = body.getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * body.getAngularVelocity();
      local.setZ(0);
      body.setAngularVelocity(basis * local);
    }
  }
};

}  // namespace

FloorResult measurePhysicsFloor(const std::vector<const Mesh*>& staticWorldMeshes,
                                const std::vector<FloorBody>& bodies, double raysPerStep,
                                double simulatedSeconds, const FloorDriving& driving) {
  Floor floor(driving, raysPerStep);
  for (const Mesh* m : staticWorldMeshes)
    if (m) floor.addMesh(*m);
  for (const FloorBody& b : bodies) floor.addBody(b);
  for (int i = 0; i < kSettleSteps; ++i) floor.step();
  const long long raysBefore = floor.castCount;
  const int steps = std::max(1, static_cast<int>(std::lround(simulatedSeconds / kStep)));
  const double start = threadCpuSeconds();
  for (int i = 0; i < steps; ++i) floor.step();
  const double cpu = std::max(threadCpuSeconds() - start, 1e-9);
  FloorResult r;
  r.simSecondsPerCpuSecond = steps * static_cast<double>(kStep) / cpu;
  r.steps = steps;
  r.rays = floor.castCount - raysBefore;
  for (const Bike& b : floor.bikes) {
    const Floor::Frame f = Floor::frameOf(b);
    bool near = driving.route.empty();
    for (const Vec3& p : driving.route)
      near = near || (toBt(p) - f.object.getOrigin()).length() < kOnRoute;
    r.onRoute += near && f.up.y() > 0.5f ? 1 : 0;
  }
  return r;
}

}  // namespace platform
