/*
 * Sorts collision objects into bounding-volume trees, or a plain list for moving triggers, and
 * rebalances the trees once they are filled.
 */
#include "platform/physics/detail/ray_targets.h"

namespace platform::detail {

void RayTargets::clear() {
  moving_.clear();
  solids_.clear();
  staticTriggers_.clear();
  movingTriggers_.clear();
  fixedSolids_ = false;
}

void RayTargets::addTrigger(btCollisionObject& object, bool moving) {
  if (moving)
    movingTriggers_.push_back(&object);
  else
    insert(staticTriggers_, object);
}

void RayTargets::insert(btDbvt& tree, btCollisionObject& object) {
  auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
  // The bounds come from the broadphase leaf, so an object without one is left out.
  if (proxy && proxy->leaf) tree.insert(proxy->leaf->volume, &object);
}

void RayTargets::finish() {
  solids_.optimizeTopDown();
  staticTriggers_.optimizeTopDown();
  stale_ = false;
}

}  // namespace platform::detail
