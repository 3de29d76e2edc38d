#pragma once
// The headless window: a fixed size given at start, never closed, always focused, nothing shown.
// pumpEvents keeps the engine's Screen at that size; the clipboard text is only remembered.

#include <string>

#include "platform/window/window.h"

namespace platform {

class NullWindow : public Window {
 public:
  explicit NullWindow(const WindowOptions& options = {});

  int width() const override { return width_; }
  int height() const override { return height_; }
  bool fullscreen() const override { return fullscreen_; }
  void setFullscreen(bool on) override { fullscreen_ = on; }
  bool pumpEvents(Engine& engine) override;
  bool focused() const override { return true; }
  void present() override {}
  void setClipboardText(const std::string& text) override { clipboard_ = text; }

  const std::string& clipboardText() const { return clipboard_; }

 private:
  int width_;
  int height_;
  bool fullscreen_;
  std::string clipboard_;
};

}  // namespace platform
