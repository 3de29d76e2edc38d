#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {
// Below this speed (m/s) slip is measured against it instead of the ground speed, so slip
// stays finite and smooth at standstill.
constexpr float kSlipReferenceSpeed = 1.0f;
constexpr float kMinInertia = 1e-4f;
// Below this contact speed (m/s) a tyre grips statically: a braked wheel holds its place, and
// nothing drifts sideways, instead of creeping at the speed where slip friction balances the
// slope.
constexpr float kStaticGripSpeed = 0.2f;
// Ground is a surface within 60 degrees of the suspension axis and, under gravity, of the sky.
// The road tilts at most ~10 degrees (banking, grade, ramps) and riding pitches the bike up to
// ~30 degrees against it; past 60 a tyre cannot hold on anyway. Steeper hits are walls and the
// sides of other bikes: as ground they drive the bike up the barrier, and the compression speed,
// seen along the axis, grows as 1/cos into a kick of tens of kN.
constexpr float kMinGroundCos = 0.5f;

bool isGround(Vec3 normal, Vec3 up, Vec3 gravity) {
  if (dot(up, normal) < kMinGroundCos) return false;
  const float g = gravity.magnitude();
  return g <= 0 || dot(normal, gravity) <= -kMinGroundCos * g;
}
}  // namespace

void WheelCollider::reflect(TypeBuilder<WheelCollider>& t) {
  t.field("mass", &WheelCollider::mass)
      .field("radius", &WheelCollider::radius)
      .field("wheelDampingRate", &WheelCollider::wheelDampingRate)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
      .field("center", &WheelCollider::center)
      .field("suspensionSpring", &WheelCollider::suspensionSpring)
      .field("forwardFriction", &WheelCollider::forwardFriction)
      .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("steerAngle", &WheelCollider::steerAngle);
}

float WheelCollider::rpm() const {
  return spin_ * 60.0f / (2.0f * kPi);
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  if (!grounded_ || !isActiveAndEnabled()) return false;
  hit = hit_;
  return true;
}

void WheelCollider::onHidden() {
  reset();
  Collider::onHidden();
}

void WheelCollider::reset() {
  grounded_ = false;
  hit_ = {};
}

void WheelCollider::simulate(PhysicsWorld& world, float dt) {
  reset();
  Rigidbody* body = attachedRigidbody();
  Transform& t = transform();
  const Vec3 up = t.up();
  const float r = std::max(radius, 1e-3f);
  const float travel = std::max(suspensionDistance, 0.0f);
  const float inertia = std::max(0.5f * mass * r * r, kMinInertia);

  float tyreForward = 0;  // N along the rolling direction, acting on the body
  RaycastHit ray;
  const float length = travel + r;
  uint32_t mask = world.layers().collisionMask(gameObject().layer());
  if (body && !body->isKinematic() &&
      world.raycastIgnoring(body, t.transformPoint(center), -up, ray, length, mask,
                            TriggerPolicy::Ignore) &&
      isGround(ray.normal, up, world.gravity())) {
    grounded_ = true;
    const Vec3 n = ray.normal;
    const Vec3 p = ray.point;
    Vec3 v = body->getPointVelocity(p);
    if (ray.rigidbody) v -= ray.rigidbody->getPointVelocity(p);

    // Suspension: the sprung weight holds it at the target point; beyond the travel the
    // same spring keeps pushing (no separate bump stop).
    // The rate the ray's length shrinks: motion along the ground normal, seen along the
    // suspension axis (speed along a tilted axis is not compression on flat ground).
    const float compression = length - ray.distance;
    const float compressionSpeed = -dot(v, n) / dot(up, n);
    const Vec3 g = world.gravity();
    const float gravityAlongAxis = std::max(dot(up, -g.normalized()), 0.0f) * g.magnitude();
    const JointSpring& s = suspensionSpring;
    const float load = std::max(sprungMass_ * gravityAlongAxis +
                                    s.spring * (compression - s.targetPosition * travel) +
                                    s.damper * compressionSpeed,
                                0.0f);

    // Tyre frame on the ground plane.
    Vec3 heading = Quat::angleAxis(steerAngle, up) * t.forward();
    Vec3 fwd = (heading - n * dot(heading, n)).normalized();
    if (fwd == Vec3{}) fwd = t.forward();
    const Vec3 side = cross(n, fwd).normalized();
    const float vf = dot(v, fwd);
    const float vs = dot(v, side);
    const float surface = spin_ * r;
    const float refForward = std::max({std::fabs(vf), std::fabs(surface), kSlipReferenceSpeed});
    const float refSide = std::max(std::fabs(vf), kSlipReferenceSpeed);
    const float slipF = (surface - vf) / refForward;
    const float slipS = vs / refSide;

    float ff = forwardFriction.evaluate(slipF) * load;
    float fs = -sidewaysFriction.evaluate(slipS) * load;
    // Friction ellipse: the combined force stays inside the two peak forces.
    const float peakF = std::fabs(forwardFriction.extremumValue * forwardFriction.stiffness) * load;
    const float peakS =
        std::fabs(sidewaysFriction.extremumValue * sidewaysFriction.stiffness) * load;
    if (peakF > 0 && peakS > 0) {
      float e = (ff / peakF) * (ff / peakF) + (fs / peakS) * (fs / peakS);
      if (e > 1) {
        float k = 1 / std::sqrt(e);
        ff *= k;
        fs *= k;
      }
    }
    // Never more than stops the slip within this step: keeps standstill and low speed still
    // instead of flipping the slip's sign every step. Shared between the body's wheels.
    const float wheels = static_cast<float>(std::max(wheelsOnBody_, 1));
    const float massF = body->effectiveMass(p, fwd);
    const float massS = body->effectiveMass(p, side);
    // A held wheel at a crawl grips statically: it cancels the body's drift and this step's
    // pull of gravity along the ground, shared between the wheels on the ground. It works on
    // the body's own motion, not the contact point's, so it does not fight the pitch.
    const bool held = std::fabs(spin_) <= std::max(brakeTorque, 0.0f) * dt / inertia;
    const Vec3 drift = body->velocity();
    const float share = body->mass() / wheels;
    if (massF > 0) {
      float invF = wheels / massF + r * r / inertia;
      const float stop = std::fabs(surface - vf) / (dt * invF);
      if (held && std::fabs(vf) < kStaticGripSpeed)
        ff = std::clamp(-share * (dot(drift, fwd) / dt + dot(g, fwd)), -peakF, peakF);
      else
        ff = std::clamp(ff, -stop, stop);
    }
    if (massS > 0) {
      const float stop = std::fabs(vs) * massS / (wheels * dt);
      if (std::fabs(vs) < kStaticGripSpeed && std::fabs(vf) < kStaticGripSpeed)
        fs = std::clamp(-share * (dot(drift, side) / dt + dot(g, side)), -peakS, peakS);
      else
        fs = std::clamp(fs, -stop, stop);
    }
    tyreForward = ff;

    const Vec3 force = up * load + fwd * ff + side * fs;
    const Vec3 at = p + up * forceAppPointDistance;
    body->addForceAtPosition(force, at);
    if (ray.rigidbody) ray.rigidbody->addForceAtPosition(-force, p);

    hit_.point = p;
    hit_.normal = n;
    hit_.collider = ray.collider;
    hit_.forwardSlip = slipF;
    hit_.sidewaysSlip = slipS;
    hit_.force = load;
    hit_.forwardDir = fwd;
    hit_.sidewaysDir = side;
  }

  // Spin: drive, tyre reaction, then damping and brake, which slow it but never reverse it.
  spin_ += dt * (motorTorque - tyreForward * r) / inertia;
  spin_ /= 1 + dt * std::max(wheelDampingRate, 0.0f) / inertia;
  const float brakeStep = std::max(brakeTorque, 0.0f) * dt / inertia;
  spin_ = std::fabs(spin_) <= brakeStep ? 0.0f : spin_ - std::copysign(brakeStep, spin_);
}

}  // namespace platform
