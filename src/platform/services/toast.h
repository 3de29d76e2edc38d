#pragma once
// Short messages shown over the game for a moment (about two seconds): the device's toast. The
// game asks; a display shows them. Headless runs keep a record (ToastRecorder, the default); the
// windowed game installs a display that draws the text on screen through setDisplay.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

// Shows one toast for `seconds` of real time. Implemented by a front end.
class ToastDisplay {
 public:
  virtual ~ToastDisplay() = default;
  virtual void show(const std::string& text, double seconds) = 0;
};

class Toast : public EngineModule {
 public:
  // A short toast.
  static constexpr double kShort = 2.0;

  static Toast& of(Engine& engine);
  Toast();
  ~Toast() override;

  void show(const std::string& text, double seconds = kShort);
  // Null puts the headless recorder back.
  void setDisplay(std::unique_ptr<ToastDisplay> display);
  // Every text asked for in this run, in order, whatever display took it.
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::unique_ptr<ToastDisplay> display_;
  std::vector<std::string> shown_;
};

}  // namespace platform
