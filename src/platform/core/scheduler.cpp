/*
 * Runs delayed calls and resumes waiting routines for components. start runs a routine to its
 * first wait through step, and arm notes when that wait ends; resumeRoutines tests this and steps
 * again. Called code may add or stop entries in the middle of a pass, so seq_ holds new calls back
 * and resuming_ keeps routine entries in place. The scheduler owns the frames of the routines it
 * was given and destroys them.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {

// After this returns the coroutine reaches its final suspend point, so step finds it done and
// destroys its frame; the exception does not leave resume.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("routine stopped by an exception: {}", e.what());
  } catch (...) {
    log::error("routine stopped by an unknown exception");
  }
}

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::invoke(Component& target, std::string_view method, float delay, float repeatRate) {
  const OpInfo* op = target.type().op(method);
  // runDueInvokes passes an empty Value, so an operation that takes an argument is refused here.
  if (!op || op->arg != ArgKind::None) {
    log::error("cannot call \"{}\" on {} of \"{}\": no such operation without arguments", method,
               target.type().name(), target.gameObject().name());
    return;
  }
  invokes_.push_back(
      {Handle<Component>(target), std::string(method), time_.time() + delay, repeatRate, seq_++});
}

void Scheduler::cancel(const Component& target) {
  std::erase_if(invokes_, [&](const Invoke& i) { return i.target.id() == target.handleId(); });
}

void Scheduler::cancel(const Component& target, std::string_view method) {
  std::erase_if(invokes_, [&](const Invoke& i) {
    return i.target.id() == target.handleId() && i.method == method;
  });
}

bool Scheduler::isInvoking(const Component& target, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return i.target.id() == target.handleId() && i.method == method;
  });
}

void Scheduler::runDueInvokes() {
  double now = time_.time();
  // Calls made by a due call wait for the next frame even if already due.
  uint64_t limit = seq_;
  // With now at 5, calls due at 4 and 4.5 run in that order; equal due times run in the order they
  // were added.
  for (;;) {
    auto it = invokes_.end();
    for (auto i = invokes_.begin(); i != invokes_.end(); ++i) {
      if (i->seq >= limit || i->due > now) continue;
      if (it == invokes_.end() || i->due < it->due || (i->due == it->due && i->seq < it->seq))
        it = i;
    }
    if (it == invokes_.end()) break;
    // Taken out of the list first: the operation may add or cancel calls, which would invalidate
    // the iterator.
    Invoke call = std::move(*it);
    invokes_.erase(it);
    Component* c = call.target.get();
    if (!c) continue;
    // Queued again before the call, so the operation can cancel its own repetition. The next due
    // time counts from the last one, not from now: due 2.0 with repeat 0.5, run at 2.3, comes next
    // at 2.5. A repeat of 0 is raised to 0.001; a negative one means no repeat.
    if (call.repeat >= 0) {
      invokes_.push_back(
          {call.target, call.method, call.due + std::max(call.repeat, 1e-3f), call.repeat, seq_++});
    }
    if (const OpInfo* op = c->type().op(call.method)) op->call(*c, Value());
  }
}

void Scheduler::start(Component& owner, Routine routine) {
  // release hands over the frame, so every path from here has to store the handle or destroy it.
  Running r{Handle<Component>(owner), owner.handleId(), routine.release()};
  if (!r.handle) return;
  if (!owner.gameObject().activeInHierarchy()) {
    log::warn("routine not started: \"{}\" is inactive", owner.gameObject().name());
    r.handle.destroy();
    return;
  }
  if (!step(r)) return;
  routines_.push_back(r);
}

void Scheduler::arm(Running& r) {
  auto& p = r.handle.promise();
  if (p.kind == WaitKind::GameSeconds) r.due = time_.time() + p.seconds;
  if (p.kind == WaitKind::RealSeconds) r.due = time_.realtimeSinceStartup() + p.seconds;
  // Armed in frame 10, a NextFrame wait is over from frame 11 on.
  r.frame = time_.frameCount();
}

bool Scheduler::step(Running& r) {
  // A routine may start another, which steps inside this one; the outer values are put back
  // afterwards so that current_ names the outer routine again.
  Routine::Handle outer = current_;
  bool outerStopped = currentStopped_;
  current_ = r.handle;
  currentStopped_ = false;
  r.handle.resume();
  bool stopped = currentStopped_;
  current_ = outer;
  currentStopped_ = outerStopped;
  if (stopped || r.handle.done()) {
    r.handle.destroy();
    return false;
  }
  arm(r);
  return true;
}

void Scheduler::stopRoutines(const Component& owner) {
  {
    auto* list = &routines_;
    for (Running& r : *list) {
      if (r.ownerId != owner.handleId() || !r.handle) continue;
      // A routine stopping itself is still running: its frame goes once it suspends.
      if (r.handle == current_)
        currentStopped_ = true;
      else
        r.handle.destroy();
      r.handle = {};
    }
    // During resumeRoutines the emptied entries stay, as it still indexes the list; it erases them
    // at its end.
    if (!resuming_) std::erase_if(*list, [](const Running& r) { return !r.handle; });
  }
}

size_t Scheduler::runningRoutines() const {
  size_t n = 0;
  for (const Running& r : routines_) n += r.handle ? 1 : 0;
  return n;
}

void Scheduler::resumeRoutines() {
  resuming_ = true;
  // Routines started during this pass wait for the next one.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].handle) continue;
    Component* owner = routines_[i].owner.get();
    // An inactive owner ends the routine for good; activating it again does not resume it.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      routines_[i].handle.destroy();
      routines_[i].handle = {};
      continue;
    }
    auto& p = routines_[i].handle.promise();
    bool ready = false;
    switch (p.kind) {
      case WaitKind::GameSeconds:
        ready = time_.time() >= routines_[i].due;
        break;
      case WaitKind::RealSeconds:
        ready = time_.realtimeSinceStartup() >= routines_[i].due;
        break;
      case WaitKind::NextFrame:
        ready = time_.frameCount() > routines_[i].frame;
        break;
      case WaitKind::Until:
        // A WaitUntil with an empty condition counts as met.
        ready = !p.condition || p.condition();
        break;
      case WaitKind::None:
        ready = true;
        break;
    }
    if (!ready) continue;
    // A copy, because a routine started inside the step can make routines_ reallocate and leave a
    // reference dangling.
    Running r = routines_[i];
    bool alive = step(r);
    // Entries are only marked, never erased, while resuming, so index i is still this routine.
    if (!routines_[i].handle) continue;  // stopped during its own step; step destroyed it
    if (alive)
      routines_[i] = r;
    else
      routines_[i].handle = {};
  }
  std::erase_if(routines_, [](const Running& r) { return !r.handle; });
  resuming_ = false;
}

void Scheduler::clear() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  invokes_.clear();
}

}  // namespace platform
