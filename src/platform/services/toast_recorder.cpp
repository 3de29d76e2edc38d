/*
 * Keeps toasts with their durations in order and logs the text, in place of drawing.
 */
#include "platform/services/toast_recorder.h"

#include "platform/core/log.h"

namespace platform {

void ToastRecorder::show(const std::string& text, double seconds) {
  shown_.push_back({text, seconds});
  log::info("toast: {}", text);
}

}  // namespace platform
