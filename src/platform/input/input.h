#pragma once
// Keys, named buttons and axes, the back key and the device's tilt, as game code reads them.
// A backend (the window's keyboard, or a script in headless runs) writes the raw state; edges
// ("pressed this frame") and axis smoothing are worked out at the start of each frame.

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace platform {

enum class Key {
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  A,
  D,
  W,
  S,
  Space,
  LeftShift,
  RightShift,
  PageUp,
  PageDown,
  Escape,
  Return,
  G,
  R,
  E,
  C,
  // The rest of the letters, the digits and the program's keys.
  B,
  F,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  T,
  U,
  V,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Tab,
  Backspace,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

// By name ("left shift", "page up", "escape", "a", "0", "f11", ...); nullopt when unknown.
std::optional<Key> keyNamed(std::string_view name);
const char* keyName(Key key);

class Input : public EngineModule {
 public:
  // The engine's input, added on first use.
  static Input& of(Engine& engine);

  // "Horizontal" (left/right arrows, A/D) and "Vertical" (up/down arrows, W/S): smoothed
  // towards the keys at 3 units per second, snapping through zero on reversal; 0 when unknown.
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;
  // "Jump" is the space bar.
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getKey(Key key) const { return now_[index(key)]; }
  bool getKeyDown(Key key) const { return now_[index(key)] && !before_[index(key)]; }
  bool getKeyUp(Key key) const { return !now_[index(key)] && before_[index(key)]; }
  // The Android back key is Escape.
  bool backPressed() const { return getKeyDown(Key::Escape); }
  // Device acceleration in g: x to the right, y up the screen, z out of it. Flat is (0, 0, -1).
  Vec3 acceleration() const { return acceleration_; }

  // Backend side: takes effect at the start of the next frame.
  // A press and release both before the next frame still reads as held for that one frame.
  void setKey(Key key, bool down) {
    pending_[index(key)] = down;
    if (down) tapped_[index(key)] = true;
  }
  void setAcceleration(Vec3 a) { acceleration_ = a; }
  // Holds an axis at a raw value regardless of the keys (scripted riders); nullopt releases it.
  void overrideAxis(std::string_view name, std::optional<float> value);

  void beforeFrame(Engine& engine) override;

 private:
  static size_t index(Key k) { return static_cast<size_t>(k); }
  struct Axis {
    float value = 0;
    std::optional<float> forced;
  };
  Axis* axis(std::string_view name);
  const Axis* axis(std::string_view name) const;
  float keyTarget(std::string_view name) const;

  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> now_{}, before_{}, pending_{}, tapped_{};
  Axis horizontal_, vertical_;
  Vec3 acceleration_{0, 0, -1};
};

}  // namespace platform
