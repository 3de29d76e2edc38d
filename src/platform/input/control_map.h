#pragma once
// The keyboard's and gamepads' controls: each action works an on-screen Button (or an Input key)
// the way a finger would, so the game sees the same presses from every device. A backend feeds
// raw keys, pad buttons and pad axes; at the start of each frame a held action presses the first
// of its buttons that is shown and interactable (pointerDown once, pointerUp on release or when
// that button goes away), and a tap action taps it once per press. A hidden button takes nothing.
// In tilt mode (a stored setting) the steering actions tilt the device (Input::setAcceleration)
// instead of pressing their buttons.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/input/input.h"

namespace platform {

class Button;
class GameObject;

enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

// Sticks read -1..1 with x to the right and y up; triggers 0..1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// One thing that holds an action: a key, a pad button, or a pad axis pushed past a threshold in
// one direction (+1 or -1; triggers only have +1).
struct ControlSource {
  enum class Kind { Key, PadButton, PadAxis };
  Kind kind = Kind::Key;
  Key key = Key::Space;
  PadButton button = PadButton::A;
  PadAxis axis = PadAxis::LeftX;
  int direction = 1;
  float threshold = 0.5f;
};

struct ControlAction {
  enum class Kind {
    Hold,  // held while a source is held: pointerDown, then pointerUp
    Tap,   // each press: pointerDown, pointerUp, click
    Key,   // holds an Input key (the back key)
  };
  std::string name;
  Kind kind = Kind::Hold;
  // Object paths; the first one shown and interactable takes the press.
  std::vector<std::string> buttons;
  platform::Key key = platform::Key::Escape;
  std::vector<ControlSource> sources;
  // In tilt mode: the sideways tilt (-1..1, times TiltMode::range g) this action gives when fully
  // held, instead of pressing its buttons; 0 = not a steering action.
  float tilt = 0;
};

struct TiltMode {
  // Tilt mode is on while the stored int `setting` equals `value`.
  std::string setting;
  int value = 1;
  // Sideways acceleration in g of a full tilt.
  float range = 1;
  // Stick travel ignored around the centre, as a fraction.
  float deadZone = 0.1f;
};

struct ControlMapConfig {
  std::vector<ControlAction> actions;
  std::optional<TiltMode> tilt;
};

// "a", "start", "dpad up", "left shoulder", ...; nullopt when unknown.
std::optional<PadButton> padButtonNamed(std::string_view name);
const char* padButtonName(PadButton button);
// "left x", "right trigger", ...
std::optional<PadAxis> padAxisNamed(std::string_view name);
const char* padAxisName(PadAxis axis);

class ControlMap : public EngineModule {
 public:
  // The engine's control map (no actions until configured), added on first use.
  static ControlMap& of(Engine& engine);

  // Replaces the actions; whatever they held is let go first.
  void configure(Engine& engine, ControlMapConfig config);
  const ControlMapConfig& config() const { return config_; }

  // Backend side. A key that some action wants (its buttons exist in the world, or it holds an
  // Input key) is taken by the map and returns true: it must not also reach Input as a plain key,
  // or the game would see it twice. A release is taken when its press was.
  bool key(Engine& engine, Key key, bool down);
  void padButton(Engine& engine, int pad, PadButton button, bool down);
  void padAxis(Engine& engine, int pad, PadAxis axis, float value);
  // An unplugged pad lets go of everything it held.
  void padRemoved(Engine& engine, int pad);

  // Whether the action is held by any source now.
  bool held(std::string_view action) const;
  // Whether the stored setting chooses tilt steering.
  bool tiltMode(Engine& engine) const;

  void beforeFrame(Engine& engine) override;

 private:
  struct PadState {
    std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes{};
  };
  struct ActionState {
    bool held = false;
    bool latched = false;  // pressed since the last frame (a press shorter than a frame counts)
    int taps = 0;
    std::vector<Handle<GameObject>> found;  // per button path, re-found once gone
    Handle<Button> pressing;                // the button this action holds down
  };

  // Recomputes every action's held state after a source changed.
  void changed(Engine& engine);
  bool sourceHeld(const ControlSource& s) const;
  float sourceAmount(const ControlSource& s, float deadZone) const;
  GameObject* object(Engine& engine, size_t action, size_t button);
  bool anyButtonExists(Engine& engine, size_t action);
  Button* firstLive(Engine& engine, size_t action);
  static void release(ActionState& state);
  float tiltAmount() const;

  ControlMapConfig config_;
  std::vector<ActionState> states_;
  std::array<bool, static_cast<size_t>(Key::Count)> keys_{};  // keys taken by the map, held
  std::map<int, PadState> pads_;
  bool tiltWritten_ = false;
};

}  // namespace platform
