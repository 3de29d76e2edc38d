#include "platform/render/screen.h"

#include <algorithm>

namespace platform {

Screen& Screen::of(Engine& engine) {
  if (Screen* s = engine.module<Screen>()) return *s;
  return engine.addModule(std::make_unique<Screen>());
}

Vec3 Screen::currentSize() {
  Engine* e = Engine::currentOrNull();
  return e ? of(*e).size() : Vec3{kDefaultWidth, kDefaultHeight, 0};
}

// A zero-sized screen would divide by zero in every projection.
void Screen::setSize(float width, float height) {
  width_ = std::max(width, 1.0f);
  height_ = std::max(height, 1.0f);
}

}  // namespace platform
