/*
 * Turns the raw key state a backend writes into the key, button and axis readings of one frame.
 * beforeFrame is where the readable keys move on: it keeps the last frame's keys for edges, folds
 * in the pending ones, then eases both axes towards them, so two reads within a frame agree. A
 * forced axis value hides the smoothed one without stopping it.
 */
#include "platform/input/input.h"

#include <cmath>
#include <string>

namespace platform {

namespace {
// Indexed by Key's value, so a new key needs its name at the same position as in the enum. The
// assert below checks the count, not the order.
constexpr const char* kNames[] = {
    "left",      "right",      "up",          "down",     "a",         "d",      "w",      "s",
    "space",     "left shift", "right shift", "page up",  "page down", "escape", "return", "g",
    "r",         "e",          "c",           "b",        "f",         "h",      "i",      "j",
    "k",         "l",          "m",           "n",        "o",         "p",      "q",      "t",
    "u",         "v",          "x",           "y",        "z",         "0",      "1",      "2",
    "3",         "4",          "5",           "6",        "7",         "8",      "9",      "tab",
    "backspace", "left ctrl",  "right ctrl",  "left alt", "right alt", "f1",     "f2",     "f3",
    "f4",        "f5",         "f6",          "f7",       "f8",        "f9",     "f10",    "f11",
    "f12"};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));
constexpr float kSensitivity = 3.0f;  // axis units per second towards the keys
constexpr float kGravity = 3.0f;      // back to rest when released
}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

const char* keyName(Key key) {
  return kNames[static_cast<size_t>(key)];
}

Input& Input::of(Engine& engine) {
  if (Input* in = engine.module<Input>()) return *in;
  return engine.addModule(std::make_unique<Input>());
}

Input::Axis* Input::axis(std::string_view name) {
  if (name == "Horizontal") return &horizontal_;
  if (name == "Vertical") return &vertical_;
  return nullptr;
}

const Input::Axis* Input::axis(std::string_view name) const {
  return const_cast<Input*>(this)->axis(name);
}

// Opposite keys cancel: with left and right both held the target is 1 - 1 = 0, and the axis eases
// back to rest.
float Input::keyTarget(std::string_view name) const {
  auto held = [&](Key a, Key b) { return getKey(a) || getKey(b); };
  if (name == "Horizontal")
    return (held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) -
           (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f);
  if (name == "Vertical")
    return (held(Key::UpArrow, Key::W) ? 1.0f : 0.0f) -
           (held(Key::DownArrow, Key::S) ? 1.0f : 0.0f);
  return 0;
}

float Input::getAxis(std::string_view name) const {
  const Axis* a = axis(name);
  if (!a) return 0;
  return a->forced ? *a->forced : a->value;
}

float Input::getAxisRaw(std::string_view name) const {
  const Axis* a = axis(name);
  if (!a) return 0;
  return a->forced ? *a->forced : keyTarget(name);
}

bool Input::getButton(std::string_view name) const {
  return name == "Jump" && getKey(Key::Space);
}

bool Input::getButtonDown(std::string_view name) const {
  return name == "Jump" && getKeyDown(Key::Space);
}

// The value is clamped to -1..1; an unknown name is ignored.
void Input::overrideAxis(std::string_view name, std::optional<float> value) {
  if (Axis* a = axis(name))
    a->forced = value ? std::optional<float>(mathf::clamp(*value, -1, 1)) : std::nullopt;
}

void Input::beforeFrame(Engine& engine) {
  // The old state must be saved before now_ is overwritten, or getKeyDown and getKeyUp would see
  // no change. tapped_ is cleared once used, so a short tap lasts one frame.
  before_ = now_;
  for (size_t k = 0; k < kKeys; ++k) now_[k] = pending_[k] || tapped_[k];
  tapped_ = {};
  float dt = engine.time().unscaledDeltaTime();
  for (auto* name : {"Horizontal", "Vertical"}) {
    Axis& a = *axis(name);
    float target = keyTarget(name);
    if (target != 0 && a.value != 0 && mathf::sign(target) != mathf::sign(a.value)) a.value = 0;
    float rate = target == 0 ? kGravity : kSensitivity;
    // At 60 frames a second a step is 3 / 60 = 0.05, so a held key takes 20 frames to reach 1.
    a.value = mathf::moveTowards(a.value, target, rate * dt);
  }
}

}  // namespace platform
