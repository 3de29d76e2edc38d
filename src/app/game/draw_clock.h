#pragma once
// Times the draw step of an engine's frame: one module goes just before the renderer, one just
// after, so the rest of the frame is the game's own work.

#include <chrono>

#include "platform/core/engine.h"

namespace game {

class DrawClock {
 public:
  // Adds the opening module now; call closeAfterRenderer() once the renderer is added.
  explicit DrawClock(platform::Engine& engine);
  void closeAfterRenderer(platform::Engine& engine);
  // Seconds spent drawing in the last frame.
  double lastDraw() const { return last_; }

 private:
  struct Open : platform::EngineModule {
    DrawClock* clock;
    explicit Open(DrawClock* c) : clock(c) {}
    void draw(platform::Engine&) override { clock->start_ = std::chrono::steady_clock::now(); }
  };
  struct Close : platform::EngineModule {
    DrawClock* clock;
    explicit Close(DrawClock* c) : clock(c) {}
    void draw(platform::Engine&) override {
      clock->last_ =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - clock->start_).count();
    }
  };
  std::chrono::steady_clock::time_point start_{};
  double last_ = 0;
};

}  // namespace game
