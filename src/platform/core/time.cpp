#include "platform/core/time.h"

namespace platform {

void Time::beginFrame(float realDt) {
  ++frameCount_;
  unscaledDeltaTime_ = realDt;
  deltaTime_ = realDt * timeScale_;
  realTime_ += realDt;
  time_ += deltaTime_;
  accumulator_ += deltaTime_;
}

int Time::takeFixedSteps() {
  if (timeScale_ <= 0) return 0;
  // A small epsilon so 0.02 of accumulated float time counts as one full step.
  int steps = 0;
  while (accumulator_ + 1e-7 >= fixedDeltaTime_ && steps < maxStepsPerFrame_) {
    accumulator_ -= fixedDeltaTime_;
    ++steps;
  }
  // A frame too long to catch up drops the rest instead of spiralling.
  if (accumulator_ >= fixedDeltaTime_) accumulator_ = 0;
  return steps;
}

}  // namespace platform
