#pragma once
// The window and the renderer of one engine: opened together, plugged into the engine's frame
// (the renderer draws in the draw step), closed together.

#include <memory>

#include "platform/window/window.h"

namespace platform {
class Engine;
class GlRenderer;
}  // namespace platform

namespace game {

class FrontEnd {
 public:
  // Throws std::runtime_error with one line when there is no display or no usable GL.
  FrontEnd(platform::Engine& engine, const platform::WindowOptions& options);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  platform::Window& window() { return *window_; }
  platform::GlRenderer& renderer() { return *renderer_; }

  // Frames run without drawing while off (a screenshot's race up to shortly before its picture).
  void setDrawing(bool on);

  // False once the window was asked to close.
  bool pumpEvents();
  void present();

 private:
  struct DrawHook;

  platform::Engine& engine_;
  // The renderer goes before the window: its GL objects need the window's context.
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::GlRenderer> renderer_;
  // The engine's module that draws through the renderer while this front end lives.
  DrawHook* hook_ = nullptr;
};

// Whether a window can be opened here (a display, or SDL's offscreen driver).
bool displayAvailable();
// Screenshots and benchmarks draw without any display.
void useOffscreenDriver();
// Their window: the asked size or 1280x720, no vsync (they draw as fast as they can).
platform::WindowOptions offscreenWindow(int width, int height);

}  // namespace game
