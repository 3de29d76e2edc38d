#pragma once
// SDL's keyboard, mouse, touch, text and game controllers into the engine. Keys (by position on
// a US layout) go to the ControlMap first and, when it does not take them, to Input; Escape is
// the back key. Mouse and fingers go to the UI's pointers in screen pixels with y up (mouse id 0,
// fingers from 1); typed text, Backspace and Return go to the UI while it wants text, and SDL's
// text input runs only then. Game controllers (SDL's GameController API) are opened when present
// at start and when plugged in later; their buttons and axes go to the ControlMap. Headless runs
// have no events to read: their window is NullWindow, and scenarios write Input and press the
// controls themselves.

#include <SDL.h>

#include <map>
#include <string>
#include <utility>

#include "platform/core/math.h"

namespace platform {

class Engine;

// Where pointers and text go: the engine's UiEvents unless a test puts its own.
class UiSink {
 public:
  virtual ~UiSink() = default;
  virtual void pointerMoved(int id, Vec3 screen) = 0;
  virtual void pointerDown(int id, Vec3 screen) = 0;
  virtual void pointerUp(int id, Vec3 screen) = 0;
  virtual void textTyped(const std::string& utf8) = 0;
  virtual void backspace() = 0;
  virtual void submit() = 0;
  virtual bool wantsText() const = 0;
};

class SdlInput {
 public:
  // Starts SDL's game-controller subsystem (a failure is logged: no gamepads, the rest works)
  // and opens every controller present.
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void handle(Engine& engine, const SDL_Event& event);
  // Once a frame, after the events: starts or stops SDL's text input as the UI wants text.
  void update(Engine& engine);

  // nullptr: the engine's UiEvents. The sink must outlive its use here.
  void setUiSink(UiSink* sink) { sink_ = sink; }
  size_t controllerCount() const { return controllers_.size(); }

 private:
  void key(Engine& engine, const SDL_KeyboardEvent& e);
  void mouse(Engine& engine, const SDL_Event& e);
  void finger(Engine& engine, const SDL_TouchFingerEvent& e);
  void openController(int deviceIndex);
  void closeController(Engine& engine, SDL_JoystickID id);
  // A window point (SDL: origin top-left, in window units) in screen pixels, y up.
  Vec3 screenPoint(Engine& engine, Uint32 windowId, float x, float y) const;
  bool wantsText(Engine& engine) const;

  UiSink* sink_ = nullptr;
  bool controllersReady_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  // Fingers by touch device and SDL finger, as the small ids the UI sees.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
};

}  // namespace platform
