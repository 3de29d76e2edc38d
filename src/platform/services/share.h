#pragma once
// Sharing a text with other programs (the share button). The game hands over one text; a share
// sheet does what the device does with it: headless runs keep a record (ShareRecorder, the
// default), the windowed game installs its own sheet (the clipboard, say) through setSheet.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

// What the device does with a shared text. Implemented by a front end.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const std::string& text) = 0;
};

class Share : public EngineModule {
 public:
  static Share& of(Engine& engine);
  Share();
  ~Share() override;

  void share(const std::string& text);
  // Null puts the headless recorder back.
  void setSheet(std::unique_ptr<ShareSheet> sheet);
  // Every text the game shared in this run, in order, whatever sheet took it.
  const std::vector<std::string>& shared() const { return shared_; }

 private:
  std::unique_ptr<ShareSheet> sheet_;
  std::vector<std::string> shared_;
};

}  // namespace platform
