/*
 * Turns queued pointer and key input into calls on the controls of the shown canvases. The public
 * feeding methods only append to queue_; beforeFrame takes the queue and hands each event to
 * press, move, release or the focused field. A press stores its target in the pointer's record,
 * and later moves and the release act on that target, not on whatever lies below by then. Hit
 * tests lay the canvases out afresh, so an event sees what the handlers of the one before it
 * changed.
 */
#include "platform/ui/ui_events.h"

#include <optional>

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/render/texture_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_layout.h"

namespace platform {

namespace {

bool liveControl(const GameObject& o) {
  if (const auto* b = o.getComponent<Button>(); b && b->live()) return true;
  if (const auto* t = o.getComponent<Toggle>(); t && t->interactable && t->isActiveAndEnabled())
    return true;
  if (const auto* s = o.getComponent<Slider>(); s && s->interactable && s->isActiveAndEnabled())
    return true;
  if (const auto* f = o.getComponent<InputField>(); f && f->live()) return true;
  return false;
}

bool blocks(const GameObject& o) {
  // An image stops the pointer by its component state alone; its pixels are not looked at, so
  // transparent parts block as well.
  const auto* image = o.getComponent<Image>();
  return image && image->raycastTarget && image->isActiveAndEnabled();
}

// Every element of the shown canvases, in drawing order.
std::vector<UiElement> elements(Engine& engine) {
  std::vector<UiElement> out;
  const Vec3 screen = Screen::of(engine).size();
  TextureLibrary* pictures = engine.module<TextureLibrary>();
  for (Canvas* c : shownCanvases(engine))
    forEachElement(*c, screen, pictures, [&](const UiElement& e) {
      // Elements that neither act nor block are left out here, which is what lets a pointer fall
      // through them to something lower.
      if (liveControl(*e.object) || blocks(*e.object)) out.push_back(e);
    });
  return out;
}

// The topmost live control or pointer-stopping image under the point.
std::optional<UiElement> topmost(Engine& engine, Vec3 at) {
  std::vector<UiElement> all = elements(engine);
  // The list is in drawing order, so the first match from the back is the one drawn last, on top.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->contains(at)) return *it;
  return std::nullopt;
}

GameObject* controlAt(Engine& engine, Vec3 at) {
  std::optional<UiElement> hit = topmost(engine, at);
  // A blocking image on top gives null even when a live control lies under it.
  return hit && liveControl(*hit->object) ? hit->object : nullptr;
}

// Where along the slider's bar the point lies, 0 at its start.
void slideAlong(Engine& engine, Slider& slider, Vec3 at) {
  for (const UiElement& e : elements(engine)) {
    if (e.object != &slider.gameObject()) continue;
    Vec3 p;
    // The point is taken back into the element's own space, where the rect is upright; a transform
    // that cannot be undone or a rect without area leaves the slider as it is.
    if (!e.toScreen.unapply(at, p) || e.rect.width <= 0 || e.rect.height <= 0) return;
    using D = Slider::Direction;
    float t = 0;
    switch (slider.direction) {
      case D::LeftToRight:
        t = (p.x - e.rect.x) / e.rect.width;
        break;
      case D::RightToLeft:
        // For a bar starting at 100 and 200 wide, a point at 150 gives 1 - 50 / 200 = 0.75.
        t = 1 - (p.x - e.rect.x) / e.rect.width;
        break;
      case D::BottomToTop:
        t = (p.y - e.rect.y) / e.rect.height;
        break;
      case D::TopToBottom:
        t = 1 - (p.y - e.rect.y) / e.rect.height;
        break;
    }
    // A held pointer may run past either end of the bar; the value then stays at that end.
    slider.slideTo(mathf::clamp01(t));
    return;
  }
}

// Typed text is one line: control characters (a pasted newline, escape codes) are dropped.
std::string printable(const std::string& s) {
  std::string out;
  // Bytes from 0x80 up are kept, so multi-byte UTF-8 characters pass whole. The cast matters where
  // char is signed: those bytes would compare as negative and be dropped.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
  return out;
}

}  // namespace

UiEvents& UiEvents::of(Engine& engine) {
  if (auto* e = engine.module<UiEvents>()) return *e;
  return engine.addModule(std::make_unique<UiEvents>());
}

void UiEvents::pointerMoved(int id, Vec3 screen) {
  queue_.push_back({Kind::Move, id, screen, {}});
}
void UiEvents::pointerDown(int id, Vec3 screen) {
  queue_.push_back({Kind::Down, id, screen, {}});
}
void UiEvents::pointerUp(int id, Vec3 screen) {
  queue_.push_back({Kind::Up, id, screen, {}});
}
void UiEvents::textTyped(const std::string& utf8) {
  queue_.push_back({Kind::Text, 0, {}, utf8});
}
void UiEvents::backspace() {
  queue_.push_back({Kind::Backspace, 0, {}, {}});
}
void UiEvents::submit() {
  queue_.push_back({Kind::Submit, 0, {}, {}});
}

bool UiEvents::wantsText() const {
  const InputField* f = focused_.get();
  return f && f->live();
}

bool UiEvents::pointerOverControl(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.overControl;
}

const GameObject* UiEvents::hoveredObject() const {
  return hovered_.get();
}
const InputField* UiEvents::focusedField() const {
  const InputField* f = focused_.get();
  return f && f->live() ? f : nullptr;
}

void UiEvents::beforeFrame(Engine& engine) {
  // A field that was hidden or disabled loses the focus without onEndEdit; only a submit or a
  // press elsewhere ends the edit.
  if (const InputField* f = focused_.get(); f && !f->live()) dropFocus(false);
  std::vector<Event> events;
  // The queue is emptied before anything is applied, so input queued by a handler waits for the
  // next frame instead of changing the list being walked.
  events.swap(queue_);
  for (size_t i = 0; i < events.size(); ++i) {
    // Of several moves of one pointer in a row only the last one matters.
    if (events[i].kind == Kind::Move && i + 1 < events.size() && events[i + 1].kind == Kind::Move &&
        events[i + 1].id == events[i].id)
      continue;
    apply(engine, events[i]);
  }
  // What is under a resting mouse changes when panels come and go.
  if (auto it = pointers_.find(0); it != pointers_.end())
    hovered_ = controlAt(engine, it->second.at);
}

void UiEvents::beforeSceneUnload(Engine&) {
  queue_.clear();
  // Positions and the down state survive the unload; without a target, the release of a pointer
  // held across it does nothing.
  for (auto& [id, p] : pointers_) p.target = nullptr;
  hovered_ = nullptr;
  focused_ = nullptr;
}

void UiEvents::apply(Engine& engine, const Event& e) {
  InputField* field = focused_.get();
  switch (e.kind) {
    case Kind::Move:
      move(engine, e.id, e.at);
      break;
    case Kind::Down:
      press(engine, e.id, e.at);
      break;
    case Kind::Up:
      release(engine, e.id, e.at);
      break;
    case Kind::Text:
      if (field && field->live()) field->appendText(printable(e.text));
      break;
    case Kind::Backspace:
      if (field && field->live()) field->backspace();
      break;
    case Kind::Submit:
      if (field) dropFocus(true);
      break;
  }
}

void UiEvents::dropFocus(bool endEdit) {
  InputField* f = focused_.get();
  // Focus is cleared before endEdit runs the bindings, so a handler that asks for the focused
  // field already gets none.
  focused_ = nullptr;
  if (f && endEdit) f->endEdit();
}

void UiEvents::press(Engine& engine, int id, Vec3 at) {
  // Fingers get new ids for every touch: forget the lifted ones so the map stays small.
  for (auto it = pointers_.begin(); it != pointers_.end();)
    it = it->first != 0 && it->first != id && !it->second.down ? pointers_.erase(it) : ++it;
  Pointer& p = pointers_[id];
  p.at = at;
  p.down = true;
  std::optional<UiElement> hit = topmost(engine, at);
  // Also true for an image that merely blocks, which leaves target null. The flag outlives the
  // release, until the next press of this pointer or until its record is forgotten.
  p.overControl = hit.has_value();
  GameObject* target = hit && liveControl(*hit->object) ? hit->object : nullptr;
  p.target = target;
  // Pressing the focused field again keeps its focus; a press on empty space, a blocking image or
  // another control ends the edit.
  if (focused_.get() && (!target || &focused_.get()->gameObject() != target)) dropFocus(true);
  if (!target) return;
  if (auto* b = target->getComponent<Button>(); b && b->live())
    b->pointerDown();
  else if (auto* s = target->getComponent<Slider>())
    slideAlong(engine, *s, at);
}

void UiEvents::move(Engine& engine, int id, Vec3 at) {
  Pointer& p = pointers_[id];
  p.at = at;
  if (id == 0) hovered_ = controlAt(engine, at);
  // A pointer that is not held has nothing to drag, so its move only updates the position and, for
  // the mouse, the hover.
  GameObject* target = p.down ? p.target.get() : nullptr;
  if (!target) return;
  if (auto* b = target->getComponent<Button>()) {
    // Sliding a finger off a held control lets go of it, as lifting it would.
    if (controlAt(engine, at) != target) {
      // With the target gone, sliding back onto the button does not take it up again, and the
      // later release neither repeats pointerUp nor clicks. Toggles and input fields keep their
      // target, as only the place of release counts for them.
      p.target = nullptr;
      b->pointerUp();
    }
  } else if (auto* s = target->getComponent<Slider>()) {
    slideAlong(engine, *s, at);
  }
}

void UiEvents::release(Engine& engine, int id, Vec3 at) {
  Pointer& p = pointers_[id];
  p.at = at;
  p.down = false;
  GameObject* target = p.target.get();
  p.target = nullptr;
  if (!target) return;
  // Decided before pointerUp, whose effects could move or hide the button and so lose the click.
  const bool over = controlAt(engine, at) == target;
  if (auto* b = target->getComponent<Button>()) {
    b->pointerUp();
    if (over) b->click();
  } else if (auto* t = target->getComponent<Toggle>()) {
    if (over) t->click();
  } else if (auto* s = target->getComponent<Slider>()) {
    slideAlong(engine, *s, at);
  } else if (auto* f = target->getComponent<InputField>()) {
    // Focus is given on release, not on press, so sliding off the field before lifting leaves it
    // unfocused.
    if (over && f->live()) focused_ = f;
  }
}

}  // namespace platform
