#pragma once
// Pointers (mouse, fingers) and typed text reaching the shown canvases: the UI's event system.
// A front end feeds it in screen pixels (origin bottom-left, y up); the topmost shown, live
// control under a pointer takes it (higher canvas sortingOrder first, then later siblings over
// earlier ones). Headless runs and tests feed it the same way.

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace platform {

class UiEvents : public EngineModule {
 public:
  static UiEvents& of(Engine& engine);

  // id 0 is the mouse; fingers have their own ids.
  void pointerMoved(int id, Vec3 screen);
  void pointerDown(int id, Vec3 screen);
  void pointerUp(int id, Vec3 screen);
  // Typed text for the focused InputField (UTF-8); backspace and return as keys.
  void textTyped(const std::string& utf8);
  void backspace();
  void submit();
  // Whether a focused InputField wants typed text (a front end starts its text input then).
  bool wantsText() const;
  // Whether the last pointerDown landed on a control (the world below never sees it).
  bool pointerOverControl(int id) const;
};

}  // namespace platform
