/*
 * Turns keys, pad buttons and pad axes into named actions that hold or tap on-screen buttons, set
 * keys in Input or tilt the acceleration. Device events store the raw state and call changed,
 * which works out which actions are held and passes key actions on at once. Buttons and tilt wait
 * for beforeFrame, with latches and tap counts carrying short presses over to it. states_ runs
 * parallel to config_.actions, so configure replaces both together.
 */
#include "platform/input/control_map.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"

namespace platform {

namespace {

// The position in the table is the enum value, so the order must follow PadButton; the assert
// below checks only the length.
constexpr const char* kPadButtons[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "left stick",
                                       "right stick",
                                       "left shoulder",
                                       "right shoulder",
                                       "dpad up",
                                       "dpad down",
                                       "dpad left",
                                       "dpad right"};
static_assert(std::size(kPadButtons) == static_cast<size_t>(PadButton::Count));

constexpr const char* kPadAxes[] = {"left x",  "left y",       "right x",
                                    "right y", "left trigger", "right trigger"};
static_assert(std::size(kPadAxes) == static_cast<size_t>(PadAxis::Count));

// The match is exact, including case and spaces; an unknown name gives no value.
template <class E, size_t N>
std::optional<E> named(const char* const (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

bool live(const Button& b) {
  return b.interactable && b.isActiveAndEnabled();
}

size_t at(auto e) {
  return static_cast<size_t>(e);
}

}  // namespace

std::optional<PadButton> padButtonNamed(std::string_view name) {
  return named<PadButton>(kPadButtons, name);
}
const char* padButtonName(PadButton button) {
  return kPadButtons[at(button)];
}
std::optional<PadAxis> padAxisNamed(std::string_view name) {
  return named<PadAxis>(kPadAxes, name);
}
const char* padAxisName(PadAxis axis) {
  return kPadAxes[at(axis)];
}

// The module is made on first use and handed to the engine, so callers need no setup step.
ControlMap& ControlMap::of(Engine& engine) {
  if (auto* m = engine.module<ControlMap>()) return *m;
  return engine.addModule(std::make_unique<ControlMap>());
}

void ControlMap::configure(Engine& engine, ControlMapConfig config) {
  // The old actions are undone while config_ and states_ still belong together: buttons are let
  // go, forwarded keys released and the tilt set flat. Otherwise a button or key could stay down
  // with no action left to release it.
  for (size_t i = 0; i < states_.size(); ++i) {
    release(states_[i]);
    if (config_.actions[i].kind == ControlAction::Kind::Key && states_[i].held)
      Input::of(engine).setKey(config_.actions[i].key, false);
  }
  if (tiltWritten_) Input::of(engine).setAcceleration({0, 0, -1});
  tiltWritten_ = false;
  // Keys start afresh, so one that is still down counts again only from its next down event. Pad
  // state is kept.
  keys_ = {};
  config_ = std::move(config);
  states_.assign(config_.actions.size(), ActionState{});
  // One cached handle for each button path; object() indexes found by the same number.
  for (size_t i = 0; i < states_.size(); ++i)
    states_[i].found.resize(config_.actions[i].buttons.size());
  // Pads already pushed hold the new actions at once.
  changed(engine);
}

// Returns whether the key was used here. A press is taken only if a bound action sets a key or has
// a button that exists, and a release only if its press was taken, so the two stay paired.
bool ControlMap::key(Engine& engine, Key key, bool down) {
  bool& held = keys_[at(key)];
  if (!down) {
    if (!held) return false;
    held = false;
    changed(engine);
    return true;
  }
  if (held) return true;  // a repeat
  bool wanted = false;
  for (size_t i = 0; i < config_.actions.size() && !wanted; ++i) {
    const ControlAction& a = config_.actions[i];
    bool bound = std::any_of(a.sources.begin(), a.sources.end(), [&](const ControlSource& s) {
      return s.kind == ControlSource::Kind::Key && s.key == key;
    });
    wanted = bound && (a.kind == ControlAction::Kind::Key || anyButtonExists(engine, i));
  }
  if (!wanted) return false;
  held = true;
  changed(engine);
  return true;
}

void ControlMap::padButton(Engine& engine, int pad, PadButton button, bool down) {
  pads_[pad].buttons[at(button)] = down;
  changed(engine);
}

void ControlMap::padAxis(Engine& engine, int pad, PadAxis axis, float value) {
  // Triggers are limited to 0..1 and sticks to -1..1.
  const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
  pads_[pad].axes[at(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
  changed(engine);
}

// Dropping the pad's state releases the actions that only this pad was holding.
void ControlMap::padRemoved(Engine& engine, int pad) {
  pads_.erase(pad);
  changed(engine);
}

bool ControlMap::held(std::string_view action) const {
  for (size_t i = 0; i < config_.actions.size(); ++i)
    if (config_.actions[i].name == action) return states_[i].held;
  return false;
}

bool ControlMap::tiltMode(Engine& engine) const {
  return config_.tilt && engine.store().getInt(config_.tilt->setting) == config_.tilt->value;
}

bool ControlMap::sourceHeld(const ControlSource& s) const {
  switch (s.kind) {
    case ControlSource::Kind::Key:
      return keys_[at(s.key)];
    case ControlSource::Kind::PadButton:
      return std::any_of(pads_.begin(), pads_.end(),
                         [&](const auto& p) { return p.second.buttons[at(s.button)]; });
    case ControlSource::Kind::PadAxis:
      return std::any_of(pads_.begin(), pads_.end(), [&](const auto& p) {
        // The direction flips the axis before the test: with direction -1 and threshold 0.5, a
        // stick at -0.7 counts as 0.7 and is held.
        return p.second.axes[at(s.axis)] * static_cast<float>(s.direction) >= s.threshold;
      });
  }
  return false;
}

// How far a source is pushed, 0..1: keys and buttons all the way, axes beyond the dead zone.
float ControlMap::sourceAmount(const ControlSource& s, float deadZone) const {
  if (s.kind != ControlSource::Kind::PadAxis) return sourceHeld(s) ? 1.0f : 0.0f;
  float most = 0;
  for (const auto& [id, pad] : pads_) {
    float v = pad.axes[at(s.axis)] * static_cast<float>(s.direction);
    // The range beyond the dead zone is stretched back to 0..1, so the amount grows from 0 without
    // a jump. With a dead zone of 0.2, a push of 0.6 gives 0.4 / 0.8 = 0.5. The strongest pad
    // wins.
    if (v > deadZone) most = std::max(most, std::min(1.0f, (v - deadZone) / (1 - deadZone)));
  }
  return most;
}

// Acts only when an action as a whole changes: a second source pressed while the first is held
// makes no new press, and the action ends when the last one is let go.
void ControlMap::changed(Engine& engine) {
  for (size_t i = 0; i < config_.actions.size(); ++i) {
    const ControlAction& a = config_.actions[i];
    ActionState& st = states_[i];
    bool now = std::any_of(a.sources.begin(), a.sources.end(),
                           [&](const ControlSource& s) { return sourceHeld(s); });
    if (now == st.held) continue;
    st.held = now;
    if (now) {
      // The latch outlives the release, so a press that begins and ends between two frames still
      // reaches beforeFrame. Taps are counted, so three quick presses give three taps.
      st.latched = true;
      if (a.kind == ControlAction::Kind::Tap) ++st.taps;
    }
    // Input makes its own edges at the start of the frame.
    if (a.kind == ControlAction::Kind::Key) Input::of(engine).setKey(a.key, now);
  }
}

// The handle is empty until the object is found and again once it is destroyed, so a button that
// appears later or is rebuilt is picked up by a new path lookup.
GameObject* ControlMap::object(Engine& engine, size_t action, size_t button) {
  Handle<GameObject>& h = states_[action].found[button];
  if (GameObject* o = h.get()) return o;
  GameObject* o = engine.world().findPath(config_.actions[action].buttons[button]);
  h = o;
  return o;
}

// Counts inactive and disabled buttons too, unlike firstLive.
bool ControlMap::anyButtonExists(Engine& engine, size_t action) {
  for (size_t b = 0; b < config_.actions[action].buttons.size(); ++b)
    if (GameObject* o = object(engine, action, b); o && o->getComponent<Button>()) return true;
  return false;
}

// The order of the configured paths is the priority: the first usable button wins.
Button* ControlMap::firstLive(Engine& engine, size_t action) {
  for (size_t b = 0; b < config_.actions[action].buttons.size(); ++b)
    if (GameObject* o = object(engine, action, b))
      if (Button* button = o->getComponent<Button>(); button && live(*button)) return button;
  return nullptr;
}

// The handle gives null if the button was destroyed meanwhile, and then only the record is
// cleared.
void ControlMap::release(ActionState& state) {
  if (Button* b = state.pressing.get()) b->pointerUp();
  state.pressing = nullptr;
}

// Needs config_.tilt to be set. Each action adds its weight times its strongest source, so
// opposite actions cancel: weight -1 pushed 0.25 and weight 1 pushed fully give 0.75.
float ControlMap::tiltAmount() const {
  float x = 0;
  for (const ControlAction& a : config_.actions) {
    if (a.tilt == 0) continue;
    float most = 0;
    for (const ControlSource& s : a.sources)
      most = std::max(most, sourceAmount(s, config_.tilt->deadZone));
    x += a.tilt * most;
  }
  return std::clamp(x, -1.0f, 1.0f);
}

void ControlMap::beforeFrame(Engine& engine) {
  // Tilt only where the steering buttons are (the race), and only while something tilts or a
  // tilt was written and must be put back to flat.
  bool tilting = false;
  float tilt = 0;
  if (config_.tilt) {
    tilt = tiltAmount();
    bool steering = false;
    // Steering can be active with a sum of 0, as when left and right are both held. It still
    // counts, so the steering buttons are not pressed in tilt mode.
    for (size_t i = 0; i < config_.actions.size(); ++i)
      steering |= config_.actions[i].tilt != 0 && (states_[i].held || states_[i].latched);
    if ((tilt != 0 || steering || tiltWritten_) && tiltMode(engine))
      for (size_t i = 0; i < config_.actions.size() && !tilting; ++i)
        tilting = config_.actions[i].tilt != 0 && anyButtonExists(engine, i);
  }

  for (size_t i = 0; i < config_.actions.size(); ++i) {
    const ControlAction& a = config_.actions[i];
    ActionState& st = states_[i];
    const bool wanted = st.held || st.latched;
    // The latch is used up here, so a short press lasts one frame and is let go in the next.
    st.latched = false;
    if (a.kind == ControlAction::Kind::Key) continue;
    if (a.kind == ControlAction::Kind::Tap) {
      // The button is looked up again for each tap, because a tap may hide it or bring up another.
      // Taps that find no usable button are dropped.
      for (; st.taps > 0; --st.taps)
        if (Button* b = firstLive(engine, i)) b->tap();
      continue;
    }
    // Held: steering goes to the tilt instead while tilt mode is on.
    const bool press = wanted && !(tilting && a.tilt != 0);
    Button* cur = st.pressing.get();
    // Let go on release, when the button went away, or when something else released it.
    if (cur && (!press || !live(*cur) || !cur->pressed())) release(st);
    // A release just above can be followed by a new press in the same frame, if another usable
    // button takes over. A button already pressed by something else is left alone, and pressing is
    // recorded only if the button accepted the press.
    if (press && !st.pressing.get())
      if (Button* b = firstLive(engine, i); b && !b->pressed()) {
        b->pointerDown();
        if (b->pressed()) st.pressing = b;
      }
  }

  if (tilting) {
    const float x = tilt * config_.tilt->range;
    // Keeps the vector at length 1 as it leans: x 0.6 gives z -0.8. The lower limit of 0 keeps the
    // square root valid if x goes beyond 1.
    Input::of(engine).setAcceleration({x, 0, -std::sqrt(std::max(0.0f, 1 - x * x))});
    // With a tilt of 0 the vector just written is already flat, so there is nothing to put back
    // later.
    tiltWritten_ = tilt != 0;
  } else if (tiltWritten_) {
    Input::of(engine).setAcceleration({0, 0, -1});
    tiltWritten_ = false;
  }
}

}  // namespace platform
