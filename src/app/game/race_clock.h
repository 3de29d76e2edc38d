#pragma once
// When a race run for a picture or a benchmark has gone on long enough: at the asked game time
// after the race was loaded, or, once the game stands still (behind an end panel, at time scale
// 0), when as much real time has passed.

#include "platform/core/engine.h"

namespace game {

class RaceClock {
 public:
  RaceClock(platform::Engine& engine, double seconds)
      : engine_(engine),
        seconds_(seconds),
        gameStart_(engine.time().time()),
        realStart_(engine.time().realtimeSinceStartup()) {}

  // Within `seconds` of the end, on either clock.
  bool near(double seconds) const {
    const auto& t = engine_.time();
    if (t.time() - gameStart_ >= seconds_ - seconds) return true;
    return t.timeScale() == 0 && t.realtimeSinceStartup() - realStart_ >= seconds_ - seconds;
  }

  bool done() const {
    const auto& t = engine_.time();
    if (t.time() - gameStart_ >= seconds_) return true;
    return t.timeScale() == 0 && t.realtimeSinceStartup() - realStart_ >= seconds_;
  }

 private:
  platform::Engine& engine_;
  double seconds_;
  double gameStart_;
  double realStart_;
};

}  // namespace game
