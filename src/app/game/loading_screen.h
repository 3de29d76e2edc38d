#pragma once
// What the window shows while a scene loads: the step being done and a bar fed by the load's
// own progress reports. It keeps the window answering (events are pumped between steps).

#include <chrono>
#include <string>

namespace game {

class FrontEnd;

class LoadingScreen {
 public:
  // Listens to the engine's load progress until destroyed.
  explicit LoadingScreen(FrontEnd& frontEnd);
  ~LoadingScreen();
  LoadingScreen(const LoadingScreen&) = delete;
  LoadingScreen& operator=(const LoadingScreen&) = delete;

  // The window was asked to close while loading.
  bool closeRequested() const { return closeRequested_; }
  float fraction() const { return fraction_; }
  int drawnFrames() const { return drawn_; }

 private:
  void report(float fraction, std::string_view step);
  void draw();

  FrontEnd& frontEnd_;
  float fraction_ = 0;
  std::string step_;
  bool closeRequested_ = false;
  int drawn_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace game
