#pragma once
// Plays the player's side of a race for screenshots and benchmarks: reads the instruction
// panel for a second, presses OK, and hands the bike to the autopilot once the race is on (or
// `startDelay` game seconds later: the player waits on the grid). It works through the game's
// own controls, like kestrova-sim race.

#include "platform/core/handle.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace game {

class RacePilot {
 public:
  // Call once the race scene is loaded; throws std::runtime_error when it is not a race.
  explicit RacePilot(platform::Engine& engine, double startDelay = 0);
  // After every frame.
  void afterFrame();
  // The autopilot has the bike.
  bool riding() const { return riding_; }

 private:
  platform::Engine& engine_;
  platform::Handle<platform::GameObject> bike_;
  double startDelay_;
  double raceOnAt_ = -1;  // game time the race went on; negative until then
  int frames_ = 0;
  bool pressedOk_ = false;
  bool riding_ = false;
};

}  // namespace game
