/*
 * Keeps shared texts in order and logs them, in place of a real sheet.
 */
#include "platform/services/share_recorder.h"

#include "platform/core/log.h"

namespace platform {

void ShareRecorder::share(const std::string& text) {
  texts_.push_back(text);
  log::info("share: {}", text);
}

}  // namespace platform
