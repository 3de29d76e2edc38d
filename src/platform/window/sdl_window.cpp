/*
 * Opens the SDL window with its OpenGL context and turns SDL's events into a close flag, a focus
 * flag and a Screen size. SDL counts the starts of its video, so starts and stops have to pair up:
 * displayAvailable() may leave one start running until open() replaces it, and the destructor or a
 * failed open() gives back the window's own. A pump drains the event queue first, then sizes the
 * Screen if that is due, then updates the input, which therefore runs against the current size.
 */
#include "platform/window/sdl_window.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/screen.h"

namespace platform {

namespace {

// Undoes one start of SDL's video, and SDL itself once nothing of it runs.
void quitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL_WasInit(0) returns the mask of all running subsystems, so a subsystem started elsewhere,
  // such as audio, keeps SDL itself alive.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

// Tries the intervals in order of preference and needs a current context. With -1 a late frame is
// swapped at once instead of waiting for the next refresh; a driver without it returns an error,
// and 1 is tried next. If both fail the result is "off", even though vsync was asked for.
const char* setVsync(bool on) {
  if (on) {
    if (SDL_GL_SetSwapInterval(-1) == 0) return "adaptive";
    if (SDL_GL_SetSwapInterval(1) == 0) return "on";
  }
  SDL_GL_SetSwapInterval(0);
  return "off";
}

// Video that displayAvailable() started and left running for the next open(): an X server may
// reset when its last client leaves (Xvfb does) and refuse the open that follows for a moment.
bool heldVideo = false;

}  // namespace

bool SdlWindow::displayAvailable() {
  // Video that already runs is used as it is: no further start is taken, so there is none to hold.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Nothing to find a display with: probing would only print the display libraries' errors.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") &&
      !SDL_getenv("XDG_RUNTIME_DIR"))
    return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to drivers that draw nowhere; a player would get a window
  // nobody sees. Those count only when they were asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool nowhere =
      driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                 SDL_strcmp(driver, "evdev") == 0);
  // With SDL_VIDEODRIVER=offscreen the offscreen driver passes; when SDL picked the same driver by
  // itself, the start is undone and the answer is no.
  if (nowhere && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  heldVideo = true;
  return true;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) heldVideo = false;  // SDL_Quit ended it meanwhile
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("no display: ") + SDL_GetError());
  // The window's start comes before the held one is dropped, so the count goes 1, 2, 1 and the
  // video never stops in between.
  if (heldVideo) {
    heldVideo = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window's own start keeps it running
  }

  // These have to be set before the window is created, because SDL picks the window's pixel format
  // from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, std::max(options.width, kMinWidth),
                                        std::max(options.height, kMinHeight), flags);
  if (!window) {
    // The error text is copied before the cleanup, since later SDL calls can overwrite it.
    std::string why = SDL_GetError();
    quitVideo();
    throw std::runtime_error("no display: the window did not open: " + why);
  }
  SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);

  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    std::string why = SDL_GetError();
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    quitVideo();
    throw std::runtime_error("no OpenGL 3.3 core context: " + why);
  }
  const char* vsync = setVsync(options.vsync);
  log::info("window: {}x{} on {}, vsync {}", std::max(options.width, kMinWidth),
            std::max(options.height, kMinHeight), SDL_GetCurrentVideoDriver(), vsync);
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, context, vsync));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_GLContext context, const char* vsync)
    : window_(window), context_(context), vsync_(vsync), input_(std::make_unique<SdlInput>()) {
  // The window may have gained focus while opening, so the flag starts from its present state
  // instead of waiting for an event.
  focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

SdlWindow::~SdlWindow() {
  // Members are destroyed only after this body, so the input is released by hand while SDL's video
  // still runs. The context goes before its window.
  input_.reset();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  quitVideo();
}

int SdlWindow::width() const {
  int w = 0, h = 0;
  // Pixels, not window units: on a high-DPI display the two differ.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

bool SdlWindow::fullscreen() const {
  // The desktop flag contains the plain fullscreen bit as well, so the whole mask has to match; a
  // nonzero test would also accept exclusive fullscreen.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log::warn("fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
  sized_ = nullptr;
}

bool SdlWindow::pumpEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(engine, e);
  // Holds after a size change, after a fullscreen switch, and when a different engine pumps this
  // window, whose Screen has not been sized yet.
  if (sized_ != &engine) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Screen::of(engine).setSize(static_cast<float>(w), static_cast<float>(h));
    sized_ = &engine;
  }
  input_->update(engine);
  return !closed_;
}

void SdlWindow::handle(Engine& engine, const SDL_Event& e) {
  if (e.type == SDL_QUIT) closed_ = true;
  // Window events carry the ID of their window; those of other windows must not close or resize
  // this one.
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Only marks the size as stale, so several changes in one pump cost a single Screen
        // update.
        sized_ = nullptr;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
      default:
        break;
    }
  }
  // The input also gets the events handled above.
  input_->handle(engine, e);
}

void SdlWindow::present() {
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::setClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) log::warn("clipboard: {}", SDL_GetError());
}

}  // namespace platform
