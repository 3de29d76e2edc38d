/*
 * Starts a countdown whenever onShown runs before the bindings have fired; of several that
 * overlap, the first to end fires them.
 */
#include "platform/core/timed_binding.h"

namespace platform {

void TimedBinding::reflect(TypeBuilder<TimedBinding>& t) {
  t.field("delay", &TimedBinding::delay)
      .field("realTime", &TimedBinding::realTime)
      .field("onElapsed", &TimedBinding::onElapsed);
}

void TimedBinding::onShown() {
  if (!fired_) startRoutine(countDown());
}

Routine TimedBinding::countDown() {
  if (realTime)
    co_await WaitRealSeconds{delay};
  else
    co_await WaitSeconds{delay};
  if (fired_) co_return;
  // Set before firing, so a binding that shows the object again starts no new countdown.
  fired_ = true;
  fireAll(onElapsed);
}

}  // namespace platform
