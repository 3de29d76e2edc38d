#pragma once
// The game's window on SDL2: a resizable window (at least 640x480, or desktop fullscreen) with an
// OpenGL 3.3 core context (double buffered, 24-bit depth) current on the calling thread, vsync
// adaptive where the driver has it, else on, or off as asked. pumpEvents hands every SDL event to
// the SDL input backend, keeps the engine's Screen at the drawable size and tracks focus; a close
// request (the window's close button, or SDL's quit) makes it return false from then on. Runs on
// SDL's offscreen driver too (SDL_VIDEODRIVER=offscreen), with no display at all.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/input/sdl/sdl_input.h"
#include "platform/window/window.h"

namespace platform {

class SdlWindow : public Window {
 public:
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 480;

  // Throws std::runtime_error with one line: "no display: ..." when SDL's video does not start
  // or no window opens, "no OpenGL 3.3 core context: ..." when the driver has none.
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options);
  // Whether SDL's video starts with the current driver (SDL_VIDEODRIVER or SDL's choice). A
  // started video is kept running for the open() that follows.
  static bool displayAvailable();

  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  int width() const override;
  int height() const override;
  bool fullscreen() const override;
  void setFullscreen(bool on) override;
  bool pumpEvents(Engine& engine) override;
  bool focused() const override { return focused_; }
  void present() override;
  void setClipboardText(const std::string& text) override;

  // "adaptive", "on" or "off": the swap interval the driver took.
  const char* vsync() const { return vsync_; }
  SdlInput& input() { return *input_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  SdlWindow(SDL_Window* window, SDL_GLContext context, const char* vsync);
  void handle(Engine& engine, const SDL_Event& event);

  SDL_Window* window_;
  SDL_GLContext context_;
  const char* vsync_;
  std::unique_ptr<SdlInput> input_;
  bool focused_ = false;
  bool closed_ = false;
  // The Screen to size: set on the first pump and after every size change.
  Engine* sized_ = nullptr;
};

}  // namespace platform
