#include "platform/ui/ui_events.h"

// Placeholder until the UI backend lands: pointers reach nothing.
namespace platform {

UiEvents& UiEvents::of(Engine& engine) {
  if (auto* e = engine.module<UiEvents>()) return *e;
  return engine.addModule(std::make_unique<UiEvents>());
}

void UiEvents::pointerMoved(int, Vec3) {}
void UiEvents::pointerDown(int, Vec3) {}
void UiEvents::pointerUp(int, Vec3) {}
void UiEvents::textTyped(const std::string&) {}
void UiEvents::backspace() {}
void UiEvents::submit() {}
bool UiEvents::wantsText() const {
  return false;
}
bool UiEvents::pointerOverControl(int) const {
  return false;
}

}  // namespace platform
