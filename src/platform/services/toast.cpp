/*
 * Records each toast's text and then passes it with its duration to the current display, which is
 * a recorder until setDisplay installs another.
 */
#include "platform/services/toast.h"

#include "platform/services/toast_recorder.h"

namespace platform {

Toast& Toast::of(Engine& engine) {
  if (Toast* t = engine.module<Toast>()) return *t;
  return engine.addModule(std::make_unique<Toast>());
}

Toast::Toast() : display_(std::make_unique<ToastRecorder>()) {}
Toast::~Toast() = default;

void Toast::show(const std::string& text, double seconds) {
  shown_.push_back(text);
  display_->show(text, seconds);
}

void Toast::setDisplay(std::unique_ptr<ToastDisplay> display) {
  // Falling back to a recorder keeps display_ non-null, which show() relies on.
  display_ = display ? std::move(display) : std::make_unique<ToastRecorder>();
}

}  // namespace platform
