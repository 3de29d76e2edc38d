#pragma once
// Pointers (mouse, fingers) and typed text reaching the shown canvases: the UI's event system.
// A front end feeds it in screen pixels (origin bottom-left, y up); the topmost shown, live
// control under a pointer takes it (higher canvas sortingOrder first, then later siblings over
// earlier ones). Headless runs and tests feed it the same way.
//
// What arrives is queued and applied at the start of the next frame (beforeFrame), so presses
// land in the frame's input phase. Hidden and non-interactable controls take nothing (a pointer
// goes through them); an Image with raycastTarget stops pointers without acting. On a Button a
// press calls pointerDown; the release calls pointerUp and then click when the pointer is still
// over it; a pointer that leaves a held button releases it (no click). A Toggle flips on a
// click, a Slider follows a pressed pointer along its rect, an InputField takes the focus on a
// click and loses it (ending the edit) on a press anywhere else or on submit.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class GameObject;
class InputField;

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

  // For drawing: the live control under the mouse, and the field being typed into.
  const GameObject* hoveredObject() const;
  const InputField* focusedField() const;

  void beforeFrame(Engine& engine) override;
  void beforeSceneUnload(Engine& engine) override;

 private:
  enum class Kind { Move, Down, Up, Text, Backspace, Submit };
  struct Event {
    Kind kind;
    int id = 0;
    Vec3 at;
    std::string text;
  };
  struct Pointer {
    Vec3 at;
    bool down = false;
    bool overControl = false;
    Handle<GameObject> target;  // the control the press landed on
  };
  void apply(Engine& engine, const Event& e);
  void press(Engine& engine, int id, Vec3 at);
  void move(Engine& engine, int id, Vec3 at);
  void release(Engine& engine, int id, Vec3 at);
  void dropFocus(bool endEdit);

  std::vector<Event> queue_;
  std::map<int, Pointer> pointers_;
  Handle<GameObject> hovered_;
  Handle<InputField> focused_;
};

}  // namespace platform
