/*
 * Passes a component's calls on to its owner, and its timers and routines to the scheduler of the
 * owner's world. A world may have no scheduler: requests are then dropped silently and isInvoking
 * answers false. The owner is used unchecked, so a component must be attached before these calls.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scheduler.h"
#include "platform/core/world.h"

namespace platform {

Transform& Component::transform() const {
  return owner_->transform();
}
const std::string& Component::name() const {
  return owner_->name();
}
bool Component::compareTag(std::string_view tag) const {
  return owner_->compareTag(tag);
}

void Component::setEnabled(bool enabled) {
  // Setting the same value again does not reach the world.
  if (enabled_ == enabled) return;
  // Stored before the world is told, so that enabled_ already holds the new value during that
  // call.
  enabled_ = enabled;
  owner_->world().applyComponentState(*this);
}

namespace {
Scheduler* schedulerOf(const Component& c) {
  return c.gameObject().world().scheduler();
}
}  // namespace

void Component::invoke(std::string_view method, float delay) {
  if (Scheduler* s = schedulerOf(*this)) s->invoke(*this, method, delay);
}
void Component::invokeRepeating(std::string_view method, float delay, float rate) {
  // The extra rate argument is the only difference from invoke.
  if (Scheduler* s = schedulerOf(*this)) s->invoke(*this, method, delay, rate);
}
void Component::cancelInvoke() {
  if (Scheduler* s = schedulerOf(*this)) s->cancel(*this);
}
void Component::cancelInvoke(std::string_view method) {
  if (Scheduler* s = schedulerOf(*this)) s->cancel(*this, method);
}
bool Component::isInvoking(std::string_view method) const {
  Scheduler* s = schedulerOf(*this);
  return s && s->isInvoking(*this, method);
}
void Component::startRoutine(Routine routine) {
  if (Scheduler* s = schedulerOf(*this)) s->start(*this, std::move(routine));
}
void Component::stopAllRoutines() {
  if (Scheduler* s = schedulerOf(*this)) s->stopRoutines(*this);
}

}  // namespace platform
