/*
 * Records each shared text and then passes it to the current sheet, which is a recorder until
 * setSheet installs another.
 */
#include "platform/services/share.h"

#include "platform/services/share_recorder.h"

namespace platform {

Share& Share::of(Engine& engine) {
  if (Share* s = engine.module<Share>()) return *s;
  return engine.addModule(std::make_unique<Share>());
}

Share::Share() : sheet_(std::make_unique<ShareRecorder>()) {}
Share::~Share() = default;

void Share::share(const std::string& text) {
  shared_.push_back(text);
  sheet_->share(text);
}

void Share::setSheet(std::unique_ptr<ShareSheet> sheet) {
  // Falling back to a recorder keeps sheet_ non-null, which share() relies on.
  sheet_ = sheet ? std::move(sheet) : std::make_unique<ShareRecorder>();
}

}  // namespace platform
