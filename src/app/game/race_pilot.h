#pragma once
// Plays the player's side of a race for screenshots and benchmarks: reads the instruction
// panel for a second, presses OK, and hands the bike to the autopilot once the race is on. It
// works through the game's own controls, like kestrova-sim race.

#include "platform/core/handle.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace game {

class RacePilot {
 public:
  // Call once the race scene is loaded; throws std::runtime_error when it is not a race.
  explicit RacePilot(platform::Engine& engine);
  // After every frame.
  void afterFrame();
  bool riding() const { return riding_; }

 private:
  platform::Engine& engine_;
  platform::Handle<platform::GameObject> bike_;
  int frames_ = 0;
  bool pressedOk_ = false;
  bool riding_ = false;
};

}  // namespace game
