// WorldState's joints: Bullet constraints built, rebuilt and dropped as their bodies change.

#include "platform/physics/detail/world_state.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace platform::detail {

// Finds the entry by its joint's address and does nothing for a joint not listed here. The
// constraint goes first, while the entry still exists, and the erase comes last because it ends
// the entry.
void WorldState::removeJoint(Joint& j) {
  auto it =
      std::find_if(joints.begin(), joints.end(), [&](const auto& e) { return e->joint == &j; });
  if (it == joints.end()) return;
  dropConstraint(**it);
  j.entry_ = nullptr;
  j.world_ = nullptr;
  joints.erase(it);
}

// Leaves the entry in the list without a constraint, so a later syncJoints can build it again.
// Safe to repeat: the counts drop only if the constraint was in the world.
void WorldState::dropConstraint(JointEntry& j) {
  if (j.constraint && j.inWorld) {
    world.removeConstraint(j.constraint.get());
    --j.a->activeJoints;
    if (j.b) --j.b->activeJoints;
  }
  j.constraint.reset();
  j.inWorld = false;
  j.a = nullptr;
  j.b = nullptr;
}

void WorldState::syncJoints() {
  jointsDirty = false;
  for (auto& jp : joints) {
    JointEntry& j = *jp;
    Joint& joint = *j.joint;
    Rigidbody* own = joint.gameObject().getComponent<Rigidbody>();
    BodyEntry* a = own && own->world_ == &owner ? own->entry_ : nullptr;
    // A connected body that was set and is gone leaves nothing to hold on to.
    const bool toBody = joint.connectedBody_.id() != HandleId{};
    Rigidbody* other = joint.connectedBody_.get();
    BodyEntry* b = other && other->world_ == &owner ? other->entry_ : nullptr;
    auto inWorld = [](const BodyEntry* e) { return e && e->body && e->inWorld; };
    auto dynamic = [](const BodyEntry* e) { return e && !e->rb->isKinematic(); };
    // A joint with no connected body holds to the world, so b stays null and a itself must be
    // dynamic. Two kinematic bodies, or a body joined to itself, get no constraint.
    bool ready = inWorld(a) && (!toBody || inWorld(b)) && a != b && (dynamic(a) || dynamic(b));
    if (!ready) {
      dropConstraint(j);
      continue;
    }
    // buildBody and moveCentreOfMass raise a body's generation, so a moved centre alone forces a
    // rebuild: the frames were measured from the old one.
    if (j.constraint && !j.dirty && j.a == a && j.b == b && j.generationA == a->generation &&
        (!b || j.generationB == b->generation))
      continue;
    dropConstraint(j);
    buildJoint(j, *a, b);
  }
}

void WorldState::buildJoint(JointEntry& j, BodyEntry& a, BodyEntry* b) {
  const Joint& joint = *j.joint;
  const JointLimits limits = joint.limits();
  // The rest frames are relative to the objects; Bullet's are relative to the centres of mass.
  btTransform frameA(toBt(joint.restRotationA_), toBt(joint.restPositionA_ - a.com));
  btTransform frameB(toBt(joint.restRotationB_),
                     toBt(b ? joint.restPositionB_ - b->com : joint.restPositionB_));
  btRigidBody& bodyA = *a.body;
  // With no second body, frame B is taken in world space, so its position has no centre of mass to
  // subtract.
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  if (limits.kind == JointLimits::Kind::Hinge) {
    // Bullet turns a hinge about its frames' z axis; ours is x.
    const btMatrix3x3 zToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    // The quarter turn about y takes (0, 0, 1) to (1, 0, 0). Multiplied on the right, it makes
    // each frame's old x axis its new z.
    frameA.setBasis(frameA.getBasis() * zToX);
    frameB.setBasis(frameB.getBasis() * zToX);
    auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
    if (limits.limited) hinge->setLimit(limits.lower * kDegToRad, limits.upper * kDegToRad);
    j.constraint = std::move(hinge);
  } else {
    // Bullet's cone twists about the frames' x axis already, so these stay unturned.
    auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
    cone->setLimit(limits.swing1 * kDegToRad, limits.swing2 * kDegToRad, limits.twist * kDegToRad);
    j.constraint = std::move(cone);
  }
  // Bullet's flag disables collisions between the linked bodies, hence the negation.
  world.addConstraint(j.constraint.get(), !joint.enableCollision());
  j.inWorld = true;
  j.dirty = false;
  j.a = &a;
  j.b = b;
  j.generationA = a.generation;
  j.generationB = b ? b->generation : 0;
  // moveCentreOfMass marks joints dirty only when this count is above zero; dropConstraint takes
  // it back.
  ++a.activeJoints;
  if (b) ++b->activeJoints;
}

}  // namespace platform::detail
