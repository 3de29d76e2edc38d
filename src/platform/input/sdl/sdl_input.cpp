/*
 * Routes SDL events to the engine's input consumers. handle picks a path by event type: keys go
 * through text editing, then the ControlMap, then Input; mouse and fingers become UI pointers; pad
 * events reach the ControlMap only for pads that openController has opened. Everything meant for
 * the UI passes through toUi, which picks the test's sink or the engine's UiEvents. Open pads are
 * kept by SDL instance id and fingers by device and finger id, each until it goes away. update
 * compares the UI's wish for text with SDL's own state after the events are handled.
 */
#include "platform/input/sdl/sdl_input.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/control_map.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/ui/ui_events.h"

namespace platform {

namespace {

// The engine's UI as a sink.
class EngineUi final : public UiSink {
 public:
  explicit EngineUi(UiEvents& ui) : ui_(ui) {}
  void pointerMoved(int id, Vec3 p) override { ui_.pointerMoved(id, p); }
  void pointerDown(int id, Vec3 p) override { ui_.pointerDown(id, p); }
  void pointerUp(int id, Vec3 p) override { ui_.pointerUp(id, p); }
  void textTyped(const std::string& utf8) override { ui_.textTyped(utf8); }
  void backspace() override { ui_.backspace(); }
  void submit() override { ui_.submit(); }
  bool wantsText() const override { return ui_.wantsText(); }

 private:
  UiEvents& ui_;
};

// Without a sink of its own, the call gets an EngineUi that lives on the stack for this one call,
// so f must not keep the reference it is given.
template <class F>
void toUi(UiSink* sink, Engine& engine, F&& f) {
  if (sink) return f(*sink);
  EngineUi ui(UiEvents::of(engine));
  f(ui);
}

// Maps by scancode, the key's position, not by the character it types. The tables are needed
// because Key does not list letters in alphabetical order: SDL_SCANCODE_C is offset 2 and gives
// kLetters[2], Key::C. Keys without a counterpart give nullopt and are dropped by the caller.
std::optional<Key> keyFor(SDL_Scancode s) {
  static constexpr Key kLetters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G,
                                     Key::H, Key::I, Key::J, Key::K, Key::L, Key::M, Key::N,
                                     Key::O, Key::P, Key::Q, Key::R, Key::S, Key::T, Key::U,
                                     Key::V, Key::W, Key::X, Key::Y, Key::Z};
  // SDL numbers the top row 1..9 then 0.
  static constexpr Key kDigits[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4,
                                    Key::Digit5, Key::Digit6, Key::Digit7, Key::Digit8,
                                    Key::Digit9, Key::Digit0};
  static constexpr Key kFunction[] = {Key::F1, Key::F2, Key::F3, Key::F4,  Key::F5,  Key::F6,
                                      Key::F7, Key::F8, Key::F9, Key::F10, Key::F11, Key::F12};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return kDigits[s - SDL_SCANCODE_1];
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return kFunction[s - SDL_SCANCODE_F1];
  // AC_BACK is Android's back key.
  static constexpr std::pair<SDL_Scancode, Key> kOthers[] = {
      {SDL_SCANCODE_LEFT, Key::LeftArrow},      {SDL_SCANCODE_RIGHT, Key::RightArrow},
      {SDL_SCANCODE_UP, Key::UpArrow},          {SDL_SCANCODE_DOWN, Key::DownArrow},
      {SDL_SCANCODE_SPACE, Key::Space},         {SDL_SCANCODE_LSHIFT, Key::LeftShift},
      {SDL_SCANCODE_RSHIFT, Key::RightShift},   {SDL_SCANCODE_PAGEUP, Key::PageUp},
      {SDL_SCANCODE_PAGEDOWN, Key::PageDown},   {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_AC_BACK, Key::Escape},      {SDL_SCANCODE_RETURN, Key::Return},
      {SDL_SCANCODE_KP_ENTER, Key::Return},     {SDL_SCANCODE_TAB, Key::Tab},
      {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_LCTRL, Key::LeftControl},
      {SDL_SCANCODE_RCTRL, Key::RightControl},  {SDL_SCANCODE_LALT, Key::LeftAlt},
      {SDL_SCANCODE_RALT, Key::RightAlt}};
  for (const auto& [code, key] : kOthers)
    if (code == s) return key;
  return std::nullopt;
}

// The event carries the axis as a bare number, so it is matched against the known six; another
// number gives nullopt and the motion is ignored.
std::optional<PadAxis> axisFor(Uint8 a) {
  static constexpr std::pair<int, PadAxis> kAxes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
      {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
      {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
      {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger}};
  for (const auto& [code, axis] : kAxes)
    if (code == a) return axis;
  return std::nullopt;
}

// SDL's first fifteen controller buttons are ours, in the same order.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(PadButton::A));
// handle casts SDL's button number straight to PadButton, so the two enums must stay aligned. The
// first, a middle and the last value are checked.
static_assert(SDL_CONTROLLER_BUTTON_START == static_cast<int>(PadButton::Start));
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(PadButton::DpadRight));

}  // namespace

// When the subsystem fails to start, controllersReady_ stays false; openController then does
// nothing and the destructor has no subsystem to quit.
SdlInput::SdlInput() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::warn("no gamepads: {}", SDL_GetError());
    return;
  }
  controllersReady_ = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
}

SdlInput::~SdlInput() {
  // Pads are closed while their subsystem still runs; quitting it first would leave these handles
  // pointing at freed devices.
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
  controllers_.clear();
  if (!controllersReady_) return;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // A mask of 0 asks SDL for all running subsystems. SDL as a whole is shut down only when none is
  // left, so a window still using video keeps it alive.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void SdlInput::handle(Engine& engine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(engine, e.key);
      break;
    case SDL_TEXTINPUT: {
      std::string text = e.text.text;
      toUi(sink_, engine, [&](UiSink& ui) { ui.textTyped(text); });
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse(engine, e);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      finger(engine, e.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index; for a removed one, below, it is the
      // instance id. That is why the two functions take different arguments.
      openController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeController(engine, e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons from MISC1 on have no PadButton, and casting them would index past the pad's
      // button array. Pads that were not opened here are ignored.
      if (controllers_.count(e.cbutton.which) && e.cbutton.button < SDL_CONTROLLER_BUTTON_MISC1)
        ControlMap::of(engine).padButton(engine, e.cbutton.which,
                                         static_cast<PadButton>(e.cbutton.button),
                                         e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (auto axis = axisFor(e.caxis.axis); axis && controllers_.count(e.caxis.which)) {
        // SDL's range is -32768..32767, so the lowest value divides to slightly under -1 and needs
        // the clamp.
        float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        // SDL's stick y grows downwards; ours grows up.
        if (*axis == PadAxis::LeftY || *axis == PadAxis::RightY) v = -v;
        ControlMap::of(engine).padAxis(engine, e.caxis.which, *axis, v);
      }
      break;
    default:
      break;
  }
}

void SdlInput::update(Engine& engine) {
  const bool want = wantsText(engine);
  // SDL is called only on a change, so a field that stays focused does not restart text input each
  // frame.
  if (want == static_cast<bool>(SDL_IsTextInputActive())) return;
  if (want)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

bool SdlInput::wantsText(Engine& engine) const {
  bool want = false;
  toUi(sink_, engine, [&](UiSink& ui) { want = ui.wantsText(); });
  return want;
}

void SdlInput::key(Engine& engine, const SDL_KeyboardEvent& e) {
  const bool down = e.type == SDL_KEYDOWN;
  const SDL_Scancode code = e.keysym.scancode;
  // While a field takes text, keys edit it (repeats too) and work no controls.
  const bool typing = wantsText(engine);
  if (typing && down) {
    if (code == SDL_SCANCODE_BACKSPACE)
      toUi(sink_, engine, [](UiSink& ui) { ui.backspace(); });
    else if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)
      toUi(sink_, engine, [](UiSink& ui) { ui.submit(); });
  }
  // Placed after the editing above, so holding Backspace goes on deleting while controls and Input
  // see a single press.
  if (e.repeat) return;
  std::optional<Key> k = keyFor(code);
  if (!k) return;
  // A press made while typing skips the map and goes to Input alone. A release is offered to the
  // map even while typing: a control pressed before the field took over must still be let go.
  if (!(typing && down) && ControlMap::of(engine).key(engine, *k, down)) return;
  Input::of(engine).setKey(*k, down);
}

void SdlInput::mouse(Engine& engine, const SDL_Event& e) {
  // Touches arrive as fingers; SDL's mouse copies of them would press twice.
  if (e.type == SDL_MOUSEMOTION) {
    if (e.motion.which == SDL_TOUCH_MOUSEID) return;
    Vec3 p = screenPoint(engine, e.motion.windowID, static_cast<float>(e.motion.x),
                         static_cast<float>(e.motion.y));
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerMoved(0, p); });
    return;
  }
  // Only the left button acts as a pointer.
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
  Vec3 p = screenPoint(engine, e.button.windowID, static_cast<float>(e.button.x),
                       static_cast<float>(e.button.y));
  if (e.type == SDL_MOUSEBUTTONDOWN)
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerDown(0, p); });
  else
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerUp(0, p); });
}

void SdlInput::finger(Engine& engine, const SDL_TouchFingerEvent& e) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse's copy as a finger
  // Finger ids are unique only within one touch device, so the device is part of the key.
  const auto key = std::make_pair(e.touchId, e.fingerId);
  auto it = fingers_.find(key);
  if (e.type == SDL_FINGERDOWN && it == fingers_.end()) {
    // With ids 1 and 3 in use, the next finger gets 2. Ids start at 1 because the mouse is pointer
    // 0.
    int id = 1;  // the smallest id no finger holds
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& f) { return f.second == id; }))
      ++id;
    it = fingers_.emplace(key, id).first;
  }
  if (it == fingers_.end()) return;  // a finger that went down before we looked
  const int id = it->second;
  Vec3 size = Screen::of(engine).size();
  // Finger positions are fractions of the window with y downwards: y = 0.25 on a screen 1080 high
  // becomes 0.75 * 1080 = 810.
  Vec3 p{e.x * size.x, (1 - e.y) * size.y, 0};
  if (e.type == SDL_FINGERDOWN) {
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerDown(id, p); });
  } else if (e.type == SDL_FINGERMOTION) {
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerMoved(id, p); });
  } else {
    // The id is freed before the UI hears of the release; `it` is dead from here, which is why id
    // was copied above.
    fingers_.erase(it);
    toUi(sink_, engine, [&](UiSink& ui) { ui.pointerUp(id, p); });
  }
}

// A pixel's centre, scaled from window units to drawable pixels and flipped so y grows up.
Vec3 SdlInput::screenPoint(Engine& engine, Uint32 windowId, float x, float y) const {
  // With an 800x600 window drawn at 1600x1200, the top-left point (0, 0) becomes (0.5 * 2, 1200 -
  // 0.5 * 2) = (1, 1199). If the window is unknown or has no size, the scale stays 1.
  Vec3 size = Screen::of(engine).size();
  float sx = 1, sy = 1;
  if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = size.x / static_cast<float>(ww);
      sy = size.y / static_cast<float>(wh);
    }
  }
  return {(x + 0.5f) * sx, size.y - (y + 0.5f) * sy, 0};
}

void SdlInput::openController(int deviceIndex) {
  if (!controllersReady_ || !SDL_IsGameController(deviceIndex)) return;
  // SDL also announces the controllers present at start: open each once.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || controllers_.count(id)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    log::warn("gamepad {} did not open: {}", deviceIndex, SDL_GetError());
    return;
  }
  controllers_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  log::info("gamepad connected: {}", name ? name : "unnamed");
}

void SdlInput::closeController(Engine& engine, SDL_JoystickID id) {
  auto it = controllers_.find(id);
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(it->second);
  controllers_.erase(it);
  // The map is told last, so whatever the pad still held is released rather than staying pressed
  // for good.
  ControlMap::of(engine).padRemoved(engine, id);
  log::info("gamepad disconnected");
}

}  // namespace platform
