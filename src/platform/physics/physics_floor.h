#pragma once
// The physics floor: what the same bodies, static meshes and ray queries cost in bare Bullet,
// with no engine around them (no components, transforms, callbacks, wheels' tyre model or sweeps
// of fast bodies). A race is measured against it. The bodies use the engine's shapes and contact
// model and are driven like bikes: two suspension rays holding the box up, a push to a cruising
// speed, grip against sliding sideways, steering along a route, roll locked.

#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace platform {

// One bike, as the bike prefab builds it.
struct FloorBody {
  Vec3 position;  // the bike object's pose in the world
  Quat rotation;
  Vec3 boxSize{0.45f, 0.6f, 1.7f};  // its box collider, in the object's space
  Vec3 boxCenter{0, 0.1f, 0};
  Vec3 centreOfMass{0, -0.6f, 0};  // where the bike controller puts it
  float mass = 220;
  // The suspension rays start at the axles and reach `suspensionReach` along the body's down.
  Vec3 frontAxle{0, -0.35f, 0.72f};
  Vec3 rearAxle{0, -0.35f, -0.72f};
  float suspensionReach = 0.5f;  // travel plus wheel radius
  float spring = 35000;          // N/m and N·s/m, per wheel
  float damper = 4000;
};

struct FloorDriving {
  // Points the bodies steer through in turn, looping; empty: each rides straight ahead.
  std::vector<Vec3> route;
  float speed = 30;  // m/s held along the body's heading
  // The obstacle probes' reach, as the race's riders have them: ahead (at ±25° and ±7°) and to
  // the sides (±90°).
  float probeAhead = 12;
  float probeSide = 3;
};

// What a measured stretch of the floor did.
struct FloorResult {
  double simSecondsPerCpuSecond = 0;
  long long steps = 0;
  long long rays = 0;
  int onRoute = 0;  // bodies still upright and near the route at the end
};

// Steps `simulatedSeconds` at the engine's 50 steps a second after an unmeasured second of
// settling, timed by the calling thread's CPU clock (CLOCK_THREAD_CPUTIME_ID).
// `staticWorldMeshes` are in world space (the MeshFilter meshes of a track's solid objects).
// Every step casts `raysPerStep` rays in all (a fraction carries over to the next step): first
// each body's two suspension rays, then obstacle probes from the bodies' front axles in turn,
// fanned like a computer rider's (±25°, ±7° ahead, ±90° aside).
FloorResult measurePhysicsFloor(const std::vector<const Mesh*>& staticWorldMeshes,
                                const std::vector<FloorBody>& bodies, double raysPerStep,
                                double simulatedSeconds, const FloorDriving& driving = {});

}  // namespace platform
