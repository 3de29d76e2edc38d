/*
 * Clamps the requested size to at least 1x1 and writes it to the engine's Screen again on every
 * pump, which never reports a close.
 */
#include "platform/window/null_window.h"

#include <algorithm>

#include "platform/render/screen.h"

namespace platform {

NullWindow::NullWindow(const WindowOptions& options)
    : width_(std::max(options.width, 1)),
      height_(std::max(options.height, 1)),
      fullscreen_(options.fullscreen) {}

bool NullWindow::pumpEvents(Engine& engine) {
  Screen::of(engine).setSize(static_cast<float>(width_), static_cast<float>(height_));
  return true;
}

}  // namespace platform
