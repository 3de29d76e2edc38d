/*
 * Gives each live object a slot and recycles freed ones, last freed first.
 */
#include "platform/core/handle.h"

namespace platform {

HandleRegistry& HandleRegistry::instance() {
  // Never destroyed: handles held in statics may be read during shutdown.
  static HandleRegistry* registry = new HandleRegistry();
  return *registry;
}

HandleId HandleRegistry::add(Object* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[index].object = object;
  ++live_;
  return {index, slots_[index].generation};
}

void HandleRegistry::remove(HandleId id) {
  // A stale or repeated removal stops here, so a slot cannot enter the free list twice.
  if (find(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.object = nullptr;
  // If slot 5 had generation 1, its next occupant gets 2.
  ++s.generation;
  free_.push_back(id.index);
  --live_;
}

}  // namespace platform
