/*
 * Holds the single listener in a function-local static, built on first use, and forwards reports
 * to it when one is set.
 */
#include "platform/core/load_progress.h"

#include <utility>

namespace platform {

namespace {
LoadProgress::Listener& listener() {
  static LoadProgress::Listener l;
  return l;
}
}  // namespace

void LoadProgress::setListener(Listener l) {
  listener() = std::move(l);
}

void LoadProgress::report(float fraction, std::string_view step) {
  if (listener()) listener()(fraction, step);
}

}  // namespace platform
