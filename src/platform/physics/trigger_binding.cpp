/*
 * Checks the entering collider's object against the tag, if one is set, and then fires the onEnter
 * bindings in one call.
 */
#include "platform/physics/trigger_binding.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace platform {

void TriggerBinding::reflect(TypeBuilder<TriggerBinding>& t) {
  t.field("tag", &TriggerBinding::tag).field("onEnter", &TriggerBinding::onEnter);
}

void TriggerBinding::onTriggerEnter(Collider& other) {
  if (!tag.empty() && !other.gameObject().compareTag(tag)) return;
  fireAll(onEnter);
}

}  // namespace platform
