#pragma once
// The game and real clocks. Game time advances by real time × scale; physics runs in fixed steps
// of game time from an accumulator.

#include <cstdint>

namespace platform {

class Time {
 public:
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

  // Inside a physics step this is the step length, as components expect.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  int maxStepsPerFrame() const { return maxStepsPerFrame_; }
  void setMaxStepsPerFrame(int n) { maxStepsPerFrame_ = n; }

  // Game seconds since start (the fixed-step clock inside a physics step).
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double realtimeSinceStartup() const { return realTime_; }
  double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Engine side.
  void beginFrame(float realDt);
  // Number of fixed steps this frame owes.
  int takeFixedSteps();
  void setInFixedStep(bool in) { inFixedStep_ = in; }
  void advanceFixedClock() { fixedTime_ += fixedDeltaTime_; }
  void markLevelLoad() { levelLoadTime_ = time_; }

 private:
  float timeScale_ = 1.0f;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  int maxStepsPerFrame_ = 4;
  double time_ = 0;
  double fixedTime_ = 0;
  double realTime_ = 0;
  double levelLoadTime_ = 0;
  double accumulator_ = 0;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace platform
