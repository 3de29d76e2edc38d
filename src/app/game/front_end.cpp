/*
 * Opens an SDL window and a GL renderer for one engine and ties them to its frame through
 * DrawHook, a module the engine owns. The hook's renderer pointer is the switch: while it is null,
 * frames run without drawing.
 */
#include "app/game/front_end.h"

#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/screen.h"
#include "platform/window/sdl_window.h"

namespace game {

// The engine keeps its modules to the end; the renderer must go with the window, earlier.
struct FrontEnd::DrawHook : platform::EngineModule {
  platform::GlRenderer* renderer = nullptr;
  void draw(platform::Engine& engine) override {
    if (renderer) renderer->draw(engine);
  }
};

FrontEnd::FrontEnd(platform::Engine& engine, const platform::WindowOptions& options)
    : engine_(engine) {
  window_ = platform::SdlWindow::open(options);
  platform::Screen::of(engine).setSize(static_cast<float>(window_->width()),
                                       static_cast<float>(window_->height()));
  renderer_ = platform::GlRenderer::create();
  hook_ = &engine.addModule(std::make_unique<DrawHook>());
  hook_->renderer = renderer_.get();
}

void FrontEnd::setDrawing(bool on) {
  hook_->renderer = on ? renderer_.get() : nullptr;
}

FrontEnd::~FrontEnd() {
  // The hook stays in the engine after this object, so a later frame must find null, not a pointer
  // to a destroyed renderer.
  hook_->renderer = nullptr;
}

bool FrontEnd::pumpEvents() {
  return window_->pumpEvents(engine_);
}

void FrontEnd::present() {
  window_->present();
}

bool displayAvailable() {
  return platform::SdlWindow::displayAvailable();
}

void useOffscreenDriver() {
  // The 1 replaces a value already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

platform::WindowOptions offscreenWindow(int width, int height) {
  platform::WindowOptions w;
  // Zero or less on one side defaults that side alone: 800 and 0 give 800x720.
  w.width = width > 0 ? width : 1280;
  w.height = height > 0 ? height : 720;
  w.vsync = false;
  return w;
}

}  // namespace game
