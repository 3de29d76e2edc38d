#pragma once
// The game's window and its drawing context, and the events that reach it. The SDL backend
// opens a real window (or an offscreen one on SDL's offscreen driver); the null backend has
// neither, for headless runs. Only this folder and the SDL input backend include SDL headers.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Engine;

struct WindowOptions {
  std::string title = "Kestrova";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
};

class Window {
 public:
  virtual ~Window() = default;

  // Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool fullscreen() const = 0;
  virtual void setFullscreen(bool on) = 0;
  // Handles pending events: input to the engine's Input and UiEvents, resizes to its Screen.
  // Returns false once the window was asked to close.
  virtual bool pumpEvents(Engine& engine) = 0;
  virtual bool focused() const = 0;
  // Shows what was drawn.
  virtual void present() = 0;
  // Text for the clipboard.
  virtual void setClipboardText(const std::string& text) = 0;
};

}  // namespace platform
