#pragma once
// Plans a path over the engine's NavMesh for the object it sits on and says which way to go. It
// never moves the object: whatever drives it (a bike's physics) reads desiredVelocity(), and
// each frame the agent picks up the object's position, re-planning when the destination or the
// surface changes or the object strays from its path.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class NavMesh;

class NavMeshAgent : public Component {
  KESTROVA_COMPONENT(NavMeshAgent)
 public:
  static void reflect(TypeBuilder<NavMeshAgent>& t);

  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second, for whoever steers
  float acceleration = 8.0f;
  float radius = 0.6f;
  float height = 1.8f;
  int avoidancePriority = 50;  // lower is more important
  float stoppingDistance = 0.0f;
  // Steer round other agents of the same or higher importance on the way.
  bool avoidOthers = true;

  Vec3 destination() const { return destination_; }
  void setDestination(Vec3 d);
  void resetPath();

  // Towards the next corner at `speed`, turned aside from agents it would run into; zero once
  // within stoppingDistance or without a path.
  Vec3 desiredVelocity() const { return desired_; }
  // How the agent's object moved over the last frame.
  Vec3 velocity() const { return velocity_; }
  float remainingDistance() const;
  bool hasPath() const { return hasPath_; }
  bool isOnNavMesh() const { return onMesh_; }
  // Remaining corners, the next one first and the destination (snapped) last.
  std::vector<Vec3> pathCorners() const;
  Vec3 nextCorner() const;

  // Syncs with the object now; the frame does this on its own.
  void update();

  void onShown() override;
  void onHidden() override;
  void onFrame() override;

 private:
  NavMesh* nav() const;
  void replan(NavMesh& nav);
  bool strayed() const;
  Vec3 pathVelocity() const;
  Vec3 avoid(const NavMesh& nav, Vec3 preferred) const;

  Vec3 destination_;
  bool hasDestination_ = false;
  bool dirty_ = false;
  bool hasPath_ = false;
  bool onMesh_ = false;
  Vec3 position_;  // on the surface when on the mesh
  std::vector<Vec3> corners_;
  size_t next_ = 0;  // index of the corner being approached
  uint64_t navVersion_ = 0;
  Vec3 desired_;
  Vec3 velocity_;
  Vec3 lastRaw_;
  bool hasLast_ = false;
  uint64_t lastFrame_ = ~uint64_t{0};
  // The surface's last answer about where the object is, for the same question asked again.
  struct Snap {
    const NavMesh* mesh = nullptr;  // none asked yet
    uint64_t navVersion = 0;
    float tolerance = 0;
    Vec3 raw;
    bool onMesh = false;
    Vec3 snapped;
  };
  Snap snap_;
};

}  // namespace platform
